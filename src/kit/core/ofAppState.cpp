#include "ofAppState.h"

namespace ofkit {
AppState& appState() {
    static AppState state;
    return state;
}
} // namespace ofkit

int ofGetWidth() { return ofkit::appState().width; }
int ofGetHeight() { return ofkit::appState().height; }
int ofGetFrameNum() { return ofkit::appState().frameNum; }
float ofGetFrameRate() { return ofkit::appState().frameRate; }
int ofGetMouseX() { return ofkit::appState().mouseX; }
int ofGetMouseY() { return ofkit::appState().mouseY; }
bool ofGetKeyPressed(int key) {
    const auto& keys = ofkit::appState().keysHeld;
    return key >= 0 && key < static_cast<int>(keys.size()) && keys[static_cast<size_t>(key)];
}

void ofSetWindowTitle(const std::string& title) { ofkit::appState().windowTitle = title; }
void ofSetVerticalSync(bool on) { ofkit::appState().verticalSync = on; }
void ofSetFrameRate(int framesPerSecond) { ofkit::appState().targetFrameRate = framesPerSecond; }
void ofSetSmoothLighting(bool on) { ofkit::appState().smoothLighting = on; }
void ofShowCursor() { ofkit::appState().cursorShown = true; }
void ofHideCursor() { ofkit::appState().cursorShown = false; }
void ofExit() { ofkit::appState().exitRequested = true; }
