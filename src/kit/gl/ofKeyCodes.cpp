/*
 * Translates GLFW key codes into the kit's codes in two layers: specialKeyFromGlfw handles only
 * keys that type nothing, and heldKeyFromGlfw adds letters, digits, space and punctuation, then
 * falls back to the special mapping for every other key.
 */
#include "ofKeyCodes.h"

#include "ofBaseApp.h"

#include <GLFW/glfw3.h>

namespace ofkit {
int specialKeyFromGlfw(int glfwKey) {
    if (glfwKey >= GLFW_KEY_F1 && glfwKey <= GLFW_KEY_F12) {
        // GLFW numbers F1 to F12 consecutively, and the same offset is added to OF_KEY_F1, so
        // GLFW_KEY_F3 gives OF_KEY_F1 + 2.
        return OF_KEY_F1 + (glfwKey - GLFW_KEY_F1);
    }
    switch (glfwKey) {
    case GLFW_KEY_ESCAPE:
        return OF_KEY_ESC;
    case GLFW_KEY_ENTER:
    // Keypad Enter and the main Enter key give the same code, so the application cannot tell them
    // apart.
    case GLFW_KEY_KP_ENTER:
        return OF_KEY_RETURN;
    case GLFW_KEY_TAB:
        return OF_KEY_TAB;
    case GLFW_KEY_BACKSPACE:
        return OF_KEY_BACKSPACE;
    case GLFW_KEY_DELETE:
        return OF_KEY_DEL;
    case GLFW_KEY_LEFT:
        return OF_KEY_LEFT;
    case GLFW_KEY_UP:
        return OF_KEY_UP;
    case GLFW_KEY_RIGHT:
        return OF_KEY_RIGHT;
    case GLFW_KEY_DOWN:
        return OF_KEY_DOWN;
    case GLFW_KEY_PAGE_UP:
        return OF_KEY_PAGE_UP;
    case GLFW_KEY_PAGE_DOWN:
        return OF_KEY_PAGE_DOWN;
    case GLFW_KEY_HOME:
        return OF_KEY_HOME;
    case GLFW_KEY_END:
        return OF_KEY_END;
    case GLFW_KEY_INSERT:
        return OF_KEY_INSERT;
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
        return OF_KEY_SHIFT;
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL:
        return OF_KEY_CONTROL;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT:
        return OF_KEY_ALT;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER:
        return OF_KEY_SUPER;
    default:
        return -1;
    }
}

int heldKeyFromGlfw(int glfwKey) {
    if (glfwKey >= GLFW_KEY_A && glfwKey <= GLFW_KEY_Z) {
        // GLFW reports letters as upper-case codes; shifting onto 'a' gives the same held code
        // with or without Shift, e.g. GLFW_KEY_C gives 'a' + 2 = 'c'.
        return 'a' + (glfwKey - GLFW_KEY_A);
    }
    // GLFW names the remaining printable keys by their US-layout character.
    if (glfwKey >= GLFW_KEY_SPACE && glfwKey <= GLFW_KEY_GRAVE_ACCENT) {
        // In this range the GLFW code is already the character, so it is returned unchanged.
        return glfwKey;
    }
    // Arrows, modifiers and the other non-printing keys get their kit code here, and unknown keys
    // get -1.
    return specialKeyFromGlfw(glfwKey);
}
} // namespace ofkit
