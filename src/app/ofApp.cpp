// The application's set-up and its per-frame update and draw.

#include "ofApp.h"

#include "ofAppState.h"
#include "ofGraphics.h"
#include "ofUtils.h"

#include <cmath>

namespace {
// The frame-rate estimate truncated toward zero; an estimate that is not a
// finite int (no frame timed yet) reads 0 rather than overflowing.
int wholeFramesPerSecond(float estimate) {
    if (!(estimate > -2147483648.0f && estimate < 2147483648.0f)) {
        return 0;
    }
    return static_cast<int>(estimate);
}
} // namespace

void ofApp::setup() {
    ofSetWindowTitle("Quillarn - 's' to save - 'd' for debug");
    ofSetVerticalSync(true);
    ofSetFrameRate(60);
    ofSetSmoothLighting(true);

    shapes.setup();

    gui.setup("", "settings.xml", 10, 10);
    gui.setName("Parameters");
    ofxBaseGui::loadFont("Avenir Light.otf", 10, true, false, 0);
    gui.add(shapes.getParameters());
    // Only the one sub-group collapses; its five groups stay open, so
    // unfolding it shows every control at once.
    gui.minimizeAll();
    // Before the first frame, so the first update already uses these values.
    gui.loadFromFile("settings.xml");
}

void ofApp::update() {
    shapes.update();
}

void ofApp::draw() {
    ofBackgroundGradient(ofColor(100.0f, 255.0f), ofColor::white, OF_GRADIENT_CIRCULAR);

    ofPushMatrix();
    ofSetColor(255);
    shapes.draw();
    ofPopMatrix();

    gui.draw();

    ofSetColor(255);
    ofDrawBitmapString(ofToString(wholeFramesPerSecond(ofGetFrameRate())) + " fps",
                       static_cast<float>(ofGetWidth() - 80),
                       static_cast<float>(ofGetHeight() - 20));

    ofShowCursor();
    ofCircle(static_cast<float>(ofGetMouseX()), static_cast<float>(ofGetMouseY()), 5.0f);
}
