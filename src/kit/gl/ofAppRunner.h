#pragma once
// Opens the window and runs the frame loop.

#include "ofBaseApp.h"

#include <memory>

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1 };

// Opens one resizable window of w x h pixels with a fixed-function OpenGL
// context; vertical sync and alpha blending on once the context is ready.
void ofSetupOpenGL(int w, int h, ofWindowMode mode);

// Takes ownership of the application, calls its setup once and runs the
// frame loop until the window closes, Escape is pressed or a termination
// signal arrives; then destroys the window. Returns 0.
int ofRunApp(std::unique_ptr<ofBaseApp> app);
