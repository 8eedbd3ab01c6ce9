#pragma once
// The orbiting mouse camera. It looks at a target (the origin by default)
// from a distance; a left drag rotates it about the target, a right drag
// moves it nearer or farther, a middle drag (or a left drag with 'm' held)
// pans, and a double click within 200 ms resets the view.
// Main thread only.

#include "ofRectangle.h"

#include <glm/mat4x4.hpp>

class ofEasyCam {
public:
    ofEasyCam();

    // Draws through the camera over `viewport` until end().
    void begin(const ofRectangle& viewport);
    void end();

    // Once per frame, after the application's update: follows the mouse
    // from the kit's input state.
    void update();

    void reset();

    glm::mat4 getProjectionMatrix(const ofRectangle& viewport) const;
    glm::mat4 getModelViewMatrix() const;

private:
    float fovDegrees_ = 60.0f;
    float distance_ = 0.0f; // 0: derived from the viewport at the first begin
    glm::mat4 orientation_{1.0f};
    bool began_ = false;
};
