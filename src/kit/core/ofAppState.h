#pragma once
// What the frame loop knows about the window, the frame count and the input,
// and the window settings the application asks for. The window backend
// writes the live values and applies the requested ones; without a window
// (tests) they are plain values that tests may set.
// Main thread only.

#include <array>
#include <functional>
#include <string>

namespace ofkit {
struct AppState {
    // Live values, written by the window backend (or by tests).
    int width = 1280;
    int height = 800;
    int frameNum = 0; // completed draws; 0 during the first update
    float frameRate = 60.0f; // smoothed frames-per-second estimate
    int mouseX = 0;
    int mouseY = 0;
    std::array<bool, 3> mouseButtons{}; // left, right, middle held
    // Presses per button since start, so that a click whose press and release
    // both fall between two frames is still seen by per-frame readers.
    std::array<int, 3> mousePresses{};
    std::array<bool, 512> keysHeld{};   // by kit key code, for codes below 512

    // Requests, applied by the window backend.
    std::string windowTitle;
    bool verticalSync = false;
    int targetFrameRate = 60;
    bool smoothLighting = false;
    bool cursorShown = true;
    bool exitRequested = false;

    // The window backend's native handle (a GLFWwindow*), for the panel's
    // GUI backend; nullptr without a window.
    void* nativeWindow = nullptr;
    // Set by the window backend: drops the key presses, characters, button
    // presses, moves and scrolls that have reached the window so far, and
    // lets releases through so that nothing stays held. A modal dialog calls
    // it as it closes: whatever was typed or clicked into the frozen window
    // meanwhile must not act once the loop runs again. Empty without a window.
    std::function<void()> discardWindowInput;
};

AppState& appState();

// Per-frame listeners that the loop runs right after the application's
// update (the mouse camera follows the mouse this way). Returns an id.
int addFrameUpdateListener(std::function<void()> listener);
void removeFrameUpdateListener(int id);
void runFrameUpdateListeners();

// Interrupt, quit, hang-up and termination signals. The handler only notes
// the signal (async-signal-safe, from any thread); the frame loop ends after
// its turn, and a modal dialog that is open closes as if cancelled, so that
// the program leaves through its normal exit path.
void noteStopSignal(int signal);
// The signal noted, or 0.
int stopSignalReceived();
} // namespace ofkit

int ofGetWidth();
int ofGetHeight();
int ofGetFrameNum();
float ofGetFrameRate();
int ofGetMouseX();
int ofGetMouseY();
bool ofGetKeyPressed(int key);

void ofSetWindowTitle(const std::string& title);
void ofSetVerticalSync(bool on);
void ofSetFrameRate(int framesPerSecond);
void ofSetSmoothLighting(bool on);
void ofShowCursor();
void ofHideCursor();
// Ends the frame loop after the current turn.
void ofExit();
