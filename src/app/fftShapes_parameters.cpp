// The mesh builder's parameter tree: labels, defaults and ranges, the order
// in which the panel shows them and the settings file stores them, and the
// few setters the keys call.

#include "fftShapes.h"

#include "ofAppState.h"

void fftShapes::setup() {
    analyzer.setup();
    rowCount = 0;
    setupGUI();
}

void fftShapes::setupGUI() {
    // The groups are filled in this order, but the top group receives them in
    // another (below); only the latter shows in the panel and the file.
    soundParams.setName("Sound Params");
    soundParams.add(normalizeOverHistory.set("Normalize over history", false));
    soundParams.add(maxVolume.set("Max Volume", 80, 1, 500));
    soundParams.add(numBins.set("Num FFT Bins", 32, 8, 96));
    soundParams.add(percentageOfFFT.set("Percentage of FFT", 0.14f, 0.05f, 0.5f));
    soundParams.add(exponentCurve.set("Exponent Curve", 1.6f, 1.0f, 3.0f));
    soundParams.add(historyLength.set("Norm. Vol. History Length", 600, 5, 800));
    soundParams.add(sampleFrameSkip.set("Sample frame skip", 2, 1, 30));

    shapeControls.setName("Shape Controls");
    shapeControls.add(autoResetMesh.set("Auto reset mesh", false));
    shapeControls.add(spaceBetweenTimePoints.set("Space btwn time pts", 10, 1, 50));
    shapeControls.add(meshSpacingWidth.set("Mesh Spacing Width", 20, 1, 300));
    shapeControls.add(spikeScaleFactor.set("Spike Scale Factor", 1.0f, -3.0f, 3.0f));
    shapeControls.add(maxMeshLength.set("Max Mesh Length", 10000, 200, 15000));
    shapeControls.add(thickness.set("Thickness", 30, -100, 100));
    shapeControls.add(spinRadius.set("Spin Radius", 700.0f, 0.0f, 5000.0f));
    shapeControls.add(spinSpeed.set("Spin Speed", 1.0f, -10.0f, 10.0f));
    shapeControls.add(maxSpikeSize.set("Max Spike Size", 40, 1, 100));
    shapeControls.add(radToSpike.set("Rad To Spike", 0.008f, 0.0f, 0.1f));

    shapeSelect.setName("Select a shape");
    shapeSelect.add(shapeType.set("Select Type", 0, 0, 7));
    shapeSelect.add(shapeTypeName.set("Type", std::string()));

    // The window size is read once, here: a later resize leaves these ranges.
    const int width = ofGetWidth();
    const int height = ofGetHeight();
    camPositionControls.setName("Cam Position Controls");
    camPositionControls.add(scaleMesh.set("Scale Mesh", 0.1f, 0.01f, 0.4f));
    camPositionControls.add(meshX.set("Mesh X", 0, -width, width));
    camPositionControls.add(meshY.set("Mesh Y", 0, -height, height));
    camPositionControls.add(meshZ.set("Mesh Z", 0, -width, 4000));

    const ofColor_<unsigned char> colorMin(0.0f, 0.0f);
    const ofColor_<unsigned char> colorMax(255.0f, ofColor_<unsigned char>::limit());
    colorControls.setName("Color Controls");
    colorControls.add(
        peakColor.set("Peak Color", ofColor_<unsigned char>::red, colorMin, colorMax));
    colorControls.add(
        quietColor.set("Quiet Color", ofColor_<unsigned char>::black, colorMin, colorMax));
    colorControls.add(
        loudColor.set("Loud Color", ofColor_<unsigned char>::white, colorMin, colorMax));
    colorControls.add(
        bottomColor.set("Bottom Color", ofColor_<unsigned char>::whiteSmoke, colorMin, colorMax));

    parameters.add(showBars.set("Draw Bars", true));
    parameters.add(showDebug.set("Show Debug", true));
    parameters.add(showWireframe.set("Show Wireframe", false));
    parameters.add(pauseMesh.set("Pause Mesh", false));

    parameters.add(shapeSelect);
    parameters.add(soundParams);
    parameters.add(shapeControls);
    parameters.add(camPositionControls);
    parameters.add(colorControls);
}

ofParameterGroup fftShapes::getParameters() {
    return parameters;
}

void fftShapes::setShowDebug(bool show) {
    showDebug.set(show);
}

void fftShapes::setPauseMesh(bool pause) {
    pauseMesh.set(pause);
}

namespace {
struct ColorScheme {
    ofColor_<unsigned char> peak;
    ofColor_<unsigned char> quiet;
    ofColor_<unsigned char> loud;
};

ofColor_<unsigned char> rgb(float r, float g, float b) {
    return ofColor_<unsigned char>(r, g, b, ofColor_<unsigned char>::limit());
}
} // namespace

void fftShapes::setColorScheme(int scheme) {
    using Color = ofColor_<unsigned char>;
    // Built at the call, not at static initialisation, so the kit's named
    // colours are certain to exist already.
    const ColorScheme schemes[] = {
        {Color::red, Color::black, Color::white},
        {Color::yellow, Color::black, Color::green},
        {rgb(255, 148, 112), rgb(0, 61, 245), rgb(245, 184, 0)},
        {rgb(255, 165, 0), rgb(116, 9, 178), rgb(25, 255, 132)},
        {Color::orange, rgb(0, 0, 0), Color::orangeRed},
        {Color::white, rgb(0, 0, 0), Color::yellow},
    };
    constexpr int schemeCount = static_cast<int>(sizeof(schemes) / sizeof(schemes[0]));
    if (scheme < 0 || scheme >= schemeCount) {
        return;
    }
    const ColorScheme& chosen = schemes[scheme];
    peakColor = chosen.peak;
    quietColor = chosen.quiet;
    loudColor = chosen.loud;
}
