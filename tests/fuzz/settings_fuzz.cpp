// Fuzz target for the settings loader: any bytes given as "settings.xml" are
// loaded into a parameter tree laid out like the application's, written back
// and loaded again. Whatever the input, nothing may crash or read out of
// bounds, a written document must always load again, and writing what was
// written must give the same text (a save never drifts).

#include "ofColor.h"
#include "ofLog.h"
#include "ofParameter.h"
#include "ofXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The settings file's structure with one parameter of each type per group,
// names as the application's, so that seeds from real files reach values.
struct Tree {
    Tree() {
        shapeSelect.setName("Select a shape");
        shapeSelect.add(shapeType.set("Select Type", 0, 0, 7));
        shapeSelect.add(shapeTypeName.set("Type", std::string()));
        soundParams.setName("Sound Params");
        soundParams.add(normalize.set("Normalize over history", false));
        soundParams.add(maxVolume.set("Max Volume", 80, 1, 500));
        soundParams.add(percentage.set("Percentage of FFT", 0.14f, 0.05f, 0.5f));
        soundParams.add(historyLength.set("Norm. Vol. History Length", 600, 5, 800));
        colorControls.setName("Color Controls");
        colorControls.add(peakColor.set("Peak Color", ofColor::red, ofColor(0.0f, 0.0f),
                                        ofColor(255.0f, 255.0f)));
        colorControls.add(bottomColor.set("Bottom Color", ofColor::whiteSmoke, ofColor(0.0f, 0.0f),
                                          ofColor(255.0f, 255.0f)));
        top.add(drawBars.set("Draw Bars", true));
        top.add(shapeSelect);
        top.add(soundParams);
        top.add(colorControls);
        panel.setName("Parameters");
        panel.add(top);
    }
    ofParameterGroup panel, top, shapeSelect, soundParams, colorControls;
    ofParameter<bool> drawBars, normalize;
    ofParameter<int> shapeType, maxVolume, historyLength;
    ofParameter<float> percentage;
    ofParameter<std::string> shapeTypeName;
    ofParameter<ofColor> peakColor, bottomColor;
};

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s:\n%s\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ofSetLogLevel(OF_LOG_SILENT);
    const std::string input(reinterpret_cast<const char*>(data), size);
    Tree tree;

    ofXml loaded;
    loaded.loadFromBuffer(input);
    loaded.deserialize(tree.panel);
    loaded.serialize(tree.panel);
    const std::string written = loaded.toString();

    ofXml reloaded;
    if (!reloaded.loadFromBuffer(written)) {
        fail("a written document does not load", written);
    }
    reloaded.deserialize(tree.panel);
    reloaded.serialize(tree.panel);
    if (reloaded.toString() != written) {
        fail("writing a written document changed it", written);
    }
    return 0;
}
