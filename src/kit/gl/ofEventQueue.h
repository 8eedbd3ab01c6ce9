#pragma once
// Input events as the window callbacks report them, held until the frame
// loop hands them to the application after the buffer swap, so that a key
// command runs between one frame's draw and the next frame's update, in the
// order the window system sent them. Keeps ofkit::appState()'s mouse and
// held-key fields current as it dispatches.
// Main thread only; the callbacks push from inside glfwPollEvents.

#include <vector>

class ofBaseApp;

namespace ofkit {
class EventQueue {
public:
    // Key codes are GLFW's (GLFW_KEY_*); a repeat counts as a press.
    void pushKey(int glfwKey, bool pressed);
    // A typed character, Unicode code point, Shift and Caps Lock applied.
    void pushChar(unsigned int codepoint);
    // Window pixels, origin top-left.
    void pushMouseMove(double x, double y);
    // Button 0 left, 1 right, 2 middle (the order of AppState::mouseButtons).
    void pushMouseButton(int button, bool pressed);
    void pushResize(int width, int height);

    bool empty() const { return events_.empty(); }

    // Calls the application's callbacks for every queued event in order and
    // empties the queue. Returns true when Escape was pressed: the window
    // should close once the handler has seen it.
    bool dispatch(ofBaseApp& app);

private:
    enum class Type { KeyDown, KeyUp, Char, MouseMove, MouseButtonDown, MouseButtonUp, Resize };
    struct Event {
        Type type;
        int a; // key, code point, button or width
        double x, y;
    };
    std::vector<Event> events_;
    double mouseX_ = 0.0, mouseY_ = 0.0;
};
} // namespace ofkit
