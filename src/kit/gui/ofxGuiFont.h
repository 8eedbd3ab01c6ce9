#pragma once
// Where the panel's font comes from. The lookup needs no window, so it runs
// (and is tested) apart from the GUI backend; the backend only reads the
// result when it builds its font atlas.
// Main thread only.

#include <string>

namespace ofkit {
struct GuiFontLookup {
    // Installed fonts are asked through fontconfig only when this is set;
    // tests clear it to see what happens on a machine without fonts.
    bool useSystemFonts = true;
};

// The path of a font file that FreeType can open for `filename`: the file in
// the data folder when it is there and readable as a font, otherwise
// fontconfig's best match for the family named by `filename` without its
// extension ("Avenir Light" for "Avenir Light.otf"). Empty when neither gives
// a usable file; then the error "loadFontFace(): couldn't find font" with the
// quoted file name is logged under "ofTrueTypeFont".
std::string findGuiFontFile(const std::string& filename, const GuiFontLookup& lookup = {});

// The font every panel of the process draws its texts with, as the last
// ofxBaseGui::loadFont asked for it.
struct GuiFontRequest {
    bool requested = false; // loadFont has been called
    std::string path;       // empty: not found, texts are left blank
    float pixelSize = 13.0f;
    bool antialiased = true;
    bool fullCharacterSet = false;
    // Bumped by every loadFont so that a running backend rebuilds its atlas.
    int generation = 0;
};

const GuiFontRequest& guiFontRequest();
void setGuiFontRequest(const GuiFontRequest& request);

// Point size at `dpi` (0: the kit's default of 96) in pixels.
float guiFontPixelSize(int pointSize, int dpi);
} // namespace ofkit
