#include "ofAppGLFWWindow.h"

#include "ofAppState.h"

#include <GL/glew.h>

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace {
// GLFW's callbacks carry no context of ours, and the window user pointer is
// left to other libraries sharing the window.
ofAppGLFWWindow* current = nullptr;

void onKey(GLFWwindow*, int key, int /*scancode*/, int action, int /*mods*/) {
    if (current && key != GLFW_KEY_UNKNOWN) {
        current->queue().pushKey(key, action != GLFW_RELEASE);
    }
}

void onChar(GLFWwindow*, unsigned int codepoint) {
    if (current) {
        current->queue().pushChar(codepoint);
    }
}

void onCursor(GLFWwindow*, double x, double y) {
    if (current) {
        current->queue().pushMouseMove(x, y);
    }
}

void onMouseButton(GLFWwindow*, int button, int action, int /*mods*/) {
    if (!current) {
        return;
    }
    int kitButton = -1;
    switch (button) {
    case GLFW_MOUSE_BUTTON_LEFT:
        kitButton = 0;
        break;
    case GLFW_MOUSE_BUTTON_RIGHT:
        kitButton = 1;
        break;
    case GLFW_MOUSE_BUTTON_MIDDLE:
        kitButton = 2;
        break;
    default:
        return;
    }
    current->queue().pushMouseButton(kitButton, action == GLFW_PRESS);
}

void onFramebufferSize(GLFWwindow*, int width, int height) {
    if (current) {
        current->queue().pushResize(width, height);
    }
}

// The callbacks in place while pending input is discarded: they forward
// releases to the callbacks installed before them and drop everything else.
struct ForwardedCallbacks {
    GLFWkeyfun key = nullptr;
    GLFWmousebuttonfun mouseButton = nullptr;
};
ForwardedCallbacks forwarded;

void keyReleaseOnly(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (action == GLFW_RELEASE && forwarded.key) {
        forwarded.key(window, key, scancode, action, mods);
    }
}

void mouseReleaseOnly(GLFWwindow* window, int button, int action, int mods) {
    if (action == GLFW_RELEASE && forwarded.mouseButton) {
        forwarded.mouseButton(window, button, action, mods);
    }
}

void onError(int code, const char* description) {
    // Reported through open()'s error text where it matters; kept quiet here
    // so that a missing display gives one clear line, not several.
    (void)code;
    (void)description;
}
} // namespace

ofAppGLFWWindow::~ofAppGLFWWindow() {
    if (window_) {
        ofkit::appState().nativeWindow = nullptr;
        ofkit::appState().discardWindowInput = nullptr;
        glfwDestroyWindow(window_);
    }
    if (glfwReady_) {
        glfwTerminate();
    }
    if (current == this) {
        current = nullptr;
    }
}

bool ofAppGLFWWindow::open(int width, int height, std::string& error) {
    glfwSetErrorCallback(onError);
    if (!glfwInit()) {
        const char* description = nullptr;
        glfwGetError(&description);
        error = std::string("cannot open a window: ") +
                (description ? description : "no display available");
        return false;
    }
    glfwReady_ = true;
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // No version hint: Mesa then hands out its newest compatibility context,
    // which keeps the fixed-function pipeline and adds buffer copies.
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    window_ = glfwCreateWindow(width, height, "", nullptr, nullptr);
    if (!window_) {
        const char* description = nullptr;
        glfwGetError(&description);
        error = std::string("cannot create a window with OpenGL: ") +
                (description ? description : "unknown reason");
        return false;
    }
    current = this;
    glfwMakeContextCurrent(window_);
    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    // GLEW reports "no GLX display" on some Mesa set-ups even though every
    // entry point it needs was found; only a missing core version is fatal.
    if (glewStatus != GLEW_OK && !GLEW_VERSION_1_5) {
        error = std::string("cannot load OpenGL functions: ") +
                reinterpret_cast<const char*>(glewGetErrorString(glewStatus));
        return false;
    }

    glfwSetKeyCallback(window_, onKey);
    glfwSetCharCallback(window_, onChar);
    glfwSetCursorPosCallback(window_, onCursor);
    glfwSetMouseButtonCallback(window_, onMouseButton);
    glfwSetFramebufferSizeCallback(window_, onFramebufferSize);

    ofkit::appState().nativeWindow = window_;
    ofkit::appState().discardWindowInput = [this] { discardPendingInput(); };
    applyRequests();
    return true;
}

void ofAppGLFWWindow::applyRequests() {
    if (!window_) {
        return;
    }
    auto& state = ofkit::appState();
    if (state.windowTitle != appliedTitle_) {
        glfwSetWindowTitle(window_, state.windowTitle.c_str());
        appliedTitle_ = state.windowTitle;
    }
    const int interval = state.verticalSync ? 1 : 0;
    if (interval != appliedSwapInterval_) {
        glfwSwapInterval(interval);
        appliedSwapInterval_ = interval;
    }
    const int cursor = state.cursorShown ? 1 : 0;
    if (cursor != appliedCursor_) {
        glfwSetInputMode(window_, GLFW_CURSOR, cursor ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
        appliedCursor_ = cursor;
    }
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    if (w > 0 && h > 0) {
        state.width = w;
        state.height = h;
    }
}

bool ofAppGLFWWindow::shouldClose() const {
    return !window_ || glfwWindowShouldClose(window_);
}

void ofAppGLFWWindow::requestClose() {
    if (window_) {
        glfwSetWindowShouldClose(window_, GLFW_TRUE);
    }
}

void ofAppGLFWWindow::swapBuffers() {
    if (window_) {
        glfwSwapBuffers(window_);
    }
}

void ofAppGLFWWindow::pollEvents() {
    glfwPollEvents();
}

void ofAppGLFWWindow::discardPendingInput() {
    if (!window_) {
        return;
    }
    // A round trip to the X server: every event it has made for us so far is
    // then in Xlib's queue, none still on its way to arrive after we stop
    // discarding.
    if (Display* display = glfwGetX11Display()) {
        XSync(display, False);
    }
    forwarded.key = glfwSetKeyCallback(window_, keyReleaseOnly);
    forwarded.mouseButton = glfwSetMouseButtonCallback(window_, mouseReleaseOnly);
    GLFWcharfun chars = glfwSetCharCallback(window_, nullptr);
    GLFWcursorposfun cursor = glfwSetCursorPosCallback(window_, nullptr);
    GLFWscrollfun scroll = glfwSetScrollCallback(window_, nullptr);
    glfwPollEvents();
    glfwSetKeyCallback(window_, forwarded.key);
    glfwSetMouseButtonCallback(window_, forwarded.mouseButton);
    glfwSetCharCallback(window_, chars);
    glfwSetCursorPosCallback(window_, cursor);
    glfwSetScrollCallback(window_, scroll);
    forwarded = {};
}
