/*
 * Keeps the one process-wide AppState, a list of per-frame listeners with increasing ids, and the
 * noted stop signal. The of* functions at the end each read or write one field of that state.
 * Listeners run in the order they were added.
 */
#include "ofAppState.h"

#include <atomic>
#include <utility>
#include <vector>

namespace ofkit {
AppState& appState() {
    // Function-local static: built on the first call, the same instance afterwards.
    static AppState state;
    return state;
}

namespace {
// Written by a signal handler on whichever thread the signal lands (the
// audio thread too), read by the main thread: a lock-free atomic is both
// signal-safe and a proper hand-over between threads.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::vector<std::pair<int, std::function<void()>>>& frameListeners() {
    static std::vector<std::pair<int, std::function<void()>>> listeners;
    return listeners;
}
// Ids start at 1 and only grow, so 0 is never handed out.
int nextFrameListenerId = 1;
} // namespace

int addFrameUpdateListener(std::function<void()> listener) {
    const int id = nextFrameListenerId++;
    frameListeners().emplace_back(id, std::move(listener));
    return id;
}

void removeFrameUpdateListener(int id) {
    auto& list = frameListeners();
    // Removes only the first entry with this id; an unknown id does nothing.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == id) {
            list.erase(it);
            return;
        }
    }
}

void runFrameUpdateListeners() {
    // The loop runs over a copy, so a listener that adds or removes listeners cannot invalidate
    // it. One removed mid-run still runs this turn; one added waits for the next.
    auto snapshot = frameListeners();
    for (auto& entry : snapshot) {
        entry.second();
    }
}

void noteStopSignal(int signal) {
    // Relaxed ordering is enough because only the number is handed over. A later signal overwrites
    // an earlier one.
    stopSignal.store(signal, std::memory_order_relaxed);
}

int stopSignalReceived() {
    return stopSignal.load(std::memory_order_relaxed);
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
    // Codes below 0 or from 512 up read as not held instead of indexing out of range.
    return key >= 0 && key < static_cast<int>(keys.size()) && keys[static_cast<size_t>(key)];
}

void ofSetWindowTitle(const std::string& title) { ofkit::appState().windowTitle = title; }
void ofSetVerticalSync(bool on) { ofkit::appState().verticalSync = on; }
void ofSetFrameRate(int framesPerSecond) { ofkit::appState().targetFrameRate = framesPerSecond; }
void ofSetSmoothLighting(bool on) { ofkit::appState().smoothLighting = on; }
void ofShowCursor() { ofkit::appState().cursorShown = true; }
void ofHideCursor() { ofkit::appState().cursorShown = false; }
void ofExit() { ofkit::appState().exitRequested = true; }
