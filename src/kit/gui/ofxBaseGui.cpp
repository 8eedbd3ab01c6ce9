#include "ofxGuiFont.h"
#include "ofxPanel.h"

ofxBaseGui::~ofxBaseGui() = default;

void ofxBaseGui::setName(const std::string& name) {
    parameters_.setName(name);
}

std::string ofxBaseGui::getName() const {
    return parameters_.getName();
}

void ofxBaseGui::loadFont(const std::string& filename, int fontSize, bool antialiased,
                          bool fullCharacterSet, int dpi) {
    ofkit::GuiFontRequest request;
    request.requested = true;
    // The panel switches to the requested font whether or not it was found:
    // an empty path leaves the texts blank rather than falling back silently.
    request.path = ofkit::findGuiFontFile(filename);
    request.pixelSize = ofkit::guiFontPixelSize(fontSize, dpi);
    request.antialiased = antialiased;
    request.fullCharacterSet = fullCharacterSet;
    request.generation = ofkit::guiFontRequest().generation + 1;
    ofkit::setGuiFontRequest(request);
}
