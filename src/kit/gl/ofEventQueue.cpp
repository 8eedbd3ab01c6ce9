/*
 * Collects window input as Event records while the window system is polled, then replays them to
 * an ofBaseApp in dispatch. On the way it updates appState()'s held keys, mouse position, held
 * buttons and press counts. The push methods only append, and keys, characters and buttons are
 * stamped with the last position pushMouseMove saw. Key codes go through heldKeyFromGlfw for the
 * held table and through specialKeyFromGlfw for keyPressed.
 */
#include "ofEventQueue.h"

#include "ofAppState.h"
#include "ofBaseApp.h"
#include "ofKeyCodes.h"

namespace ofkit {
namespace {
void setHeld(int code, bool held) {
    auto& keys = appState().keysHeld;
    // Negative codes and codes past the end of the table are ignored.
    if (code < 0 || code >= static_cast<int>(keys.size())) {
        return;
    }
    keys[static_cast<size_t>(code)] = held;
    // A held letter is asked for in either case ('m' or 'M' with Caps Lock).
    if (code >= 'a' && code <= 'z') {
        keys[static_cast<size_t>(code - 'a' + 'A')] = held;
    }
}

int firstHeldButton() {
    const auto& buttons = appState().mouseButtons;
    // The lowest held index wins, so with left and right both down a drag reports button 0.
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
} // namespace

void EventQueue::pushKey(int glfwKey, bool pressed) {
    // The position is the last cursor position reported, not one read at this moment.
    events_.push_back({pressed ? Type::KeyDown : Type::KeyUp, glfwKey, mouseX_, mouseY_});
}

void EventQueue::pushChar(unsigned int codepoint) {
    events_.push_back({Type::Char, static_cast<int>(codepoint), mouseX_, mouseY_});
}

void EventQueue::pushMouseMove(double x, double y) {
    mouseX_ = x;
    mouseY_ = y;
    events_.push_back({Type::MouseMove, 0, x, y});
}

void EventQueue::pushMouseButton(int button, bool pressed) {
    events_.push_back(
        {pressed ? Type::MouseButtonDown : Type::MouseButtonUp, button, mouseX_, mouseY_});
}

void EventQueue::pushResize(int width, int height) {
    // The width goes in a and the height in x, and dispatch reads them back from there.
    events_.push_back({Type::Resize, width, double(height), 0.0});
}

bool EventQueue::dispatch(ofBaseApp& app) {
    bool escape = false;
    auto& state = appState();
    // Callbacks may push more events (a dialog pumping the window system);
    // those wait for the next dispatch.
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& e : events) {
        const int x = static_cast<int>(e.x);
        const int y = static_cast<int>(e.y);
        switch (e.type) {
        case Type::KeyDown: {
            // A key without a special code is only marked held; its character reaches keyPressed
            // through the Char event.
            setHeld(heldKeyFromGlfw(e.a), true);
            const int code = specialKeyFromGlfw(e.a);
            if (code >= 0) {
                app.keyPressed(code);
                // Escape stops nothing here: the remaining events are still dispatched, and the
                // caller closes the window afterwards.
                escape = escape || code == OF_KEY_ESC;
            }
            break;
        }
        case Type::KeyUp: {
            const int code = heldKeyFromGlfw(e.a);
            setHeld(code, false);
            if (code >= 0) {
                app.keyReleased(code);
            }
            break;
        }
        case Type::Char:
            app.keyPressed(e.a);
            break;
        case Type::MouseMove: {
            state.mouseX = x;
            state.mouseY = y;
            // Buttons are read as the replay has set them so far, so a move queued before a press
            // stays a plain move.
            const int button = firstHeldButton();
            if (button >= 0) {
                app.mouseDragged(x, y, button);
            } else {
                app.mouseMoved(x, y);
            }
            break;
        }
        case Type::MouseButtonDown:
        case Type::MouseButtonUp: {
            const bool down = e.type == Type::MouseButtonDown;
            state.mouseX = x;
            state.mouseY = y;
            // An out-of-range button still reaches the app's callbacks but leaves the held table
            // and the press counts alone.
            if (e.a >= 0 && e.a < static_cast<int>(state.mouseButtons.size())) {
                state.mouseButtons[static_cast<size_t>(e.a)] = down;
                if (down) {
                    ++state.mousePresses[static_cast<size_t>(e.a)];
                }
            }
            if (down) {
                app.mousePressed(x, y, e.a);
            } else {
                app.mouseReleased(x, y, e.a);
            }
            break;
        }
        case Type::Resize:
            app.windowResized(e.a, static_cast<int>(e.x));
            break;
        }
    }
    return escape;
}
} // namespace ofkit
