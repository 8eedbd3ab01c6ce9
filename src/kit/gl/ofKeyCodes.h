#pragma once
// Translation of GLFW key codes into the kit's key codes (ofBaseApp.h ofKey).
// Printable keys reach the application through the character callback as
// Unicode code points, so the key callback only reports the keys that type
// nothing. Pure functions; any thread.

namespace ofkit {
// The kit code for a key that types no character (Escape, Return and keypad
// Enter, Tab, Backspace, Delete, arrows, F1-F12, paging keys, modifiers),
// or -1 for a printable key or one the kit does not know.
int specialKeyFromGlfw(int glfwKey);

// The code under which a held key is kept in AppState::keysHeld: the
// lower-case character for letters, the character for digits, space and
// punctuation of the US layout, the kit code for special keys; -1 otherwise.
int heldKeyFromGlfw(int glfwKey);
} // namespace ofkit
