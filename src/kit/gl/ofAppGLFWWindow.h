#pragma once
// The one GLFW window with its fixed-function (compatibility) OpenGL context.
// Its callbacks, installed once at creation and never again (the panel's GUI
// backend chains to them), queue input for the frame loop. It writes the
// window size into ofkit::appState() and applies the window requests found
// there (title, vertical sync, cursor).
// Main thread only; one window per process.

#include "ofEventQueue.h"

#include <memory>
#include <string>

struct GLFWwindow;

class ofAppGLFWWindow {
public:
    ofAppGLFWWindow() = default;
    ~ofAppGLFWWindow();
    ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
    ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;

    // Opens a resizable window of width x height pixels and makes its context
    // current. Returns false, with the reason in `error`, when there is no
    // display or no suitable OpenGL.
    bool open(int width, int height, std::string& error);

    // Once per loop turn, before drawing: title, vertical sync and cursor
    // when they were changed, and the current framebuffer size.
    void applyRequests();

    bool shouldClose() const;
    void requestClose();
    void swapBuffers();
    // Lets the window system call the callbacks, which fill queue().
    void pollEvents();
    // Takes in every event the window system holds for the window up to now
    // and drops its key presses and repeats, characters, button presses,
    // moves and scrolls before the callbacks (ours and the panel's chained
    // ones) see them; releases go through, so no key or button stays held.
    // Other events (resize, close) are delivered as usual.
    void discardPendingInput();
    ofkit::EventQueue& queue() { return queue_; }

    GLFWwindow* handle() const { return window_; }

private:
    GLFWwindow* window_ = nullptr; // destroyed by the destructor, then GLFW ends
    bool glfwReady_ = false;
    ofkit::EventQueue queue_;
    std::string appliedTitle_;
    int appliedSwapInterval_ = -1;
    int appliedCursor_ = -1;
};
