#pragma once
// The orbiting mouse camera. It looks at a target (the origin by default)
// from a distance; a left drag rotates it about the target, a right drag
// moves it nearer (drag up) or farther (drag down), a middle drag (or a left
// drag with 'm' held) pans, and a double click within 200 ms resets the view.
// A drag rotates the scene the way the mouse moves, as if grabbing it.
// Defaults: 60 degree vertical field of view, and a distance at which one
// unit at the target covers one pixel of the viewport's height.
// It follows the mouse from ofkit::appState() once per frame, after the
// application's update (a frame listener registered for its lifetime), so a
// drag that starts anywhere in the window moves it, over the panel as well.
// Main thread only.

#include "ofRectangle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>

class ofEasyCam {
public:
    ofEasyCam();
    ~ofEasyCam();
    ofEasyCam(const ofEasyCam& other);
    ofEasyCam& operator=(const ofEasyCam& other);

    // Draws through the camera over `viewport` until end().
    void begin(const ofRectangle& viewport);
    void end();

    // Once per frame, after the application's update: follows the mouse
    // from the kit's input state over the whole window.
    void update();

    // What one frame's update reads; window pixels, y down.
    struct Input {
        float mouseX = 0.0f;
        float mouseY = 0.0f;
        std::array<bool, 3> buttons{}; // left, right, middle held
        std::array<int, 3> presses{};  // presses so far per button
        bool panKeyHeld = false;       // 'm'
        double timeSeconds = 0.0;
        ofRectangle viewport;
    };
    void update(const Input& input);

    // Back to the defaults: target the origin, no rotation, the default
    // distance (derived again from the next viewport).
    void reset();

    glm::mat4 getProjectionMatrix(const ofRectangle& viewport) const;
    glm::mat4 getModelViewMatrix() const;

    // 0 until a viewport has been seen after construction or reset.
    float getDistance() const { return distance_; }
    glm::vec3 getTarget() const { return target_; }
    glm::vec3 getPosition() const;
    glm::quat getOrientation() const { return orientation_; }
    float getFov() const { return fovDegrees_; }

    // The distance at which one unit at the target is one pixel high.
    static float defaultDistance(const ofRectangle& viewport, float fovDegrees);

private:
    void ensureDistance(const ofRectangle& viewport);
    void registerListener();

    float fovDegrees_ = 60.0f;
    float distance_ = 0.0f; // 0: derived from the viewport when next seen
    glm::vec3 target_{0.0f};
    glm::quat orientation_{1.0f, 0.0f, 0.0f, 0.0f}; // camera to world
    bool began_ = false;

    // Mouse following.
    int listenerId_ = 0;
    std::array<bool, 3> held_{};
    std::array<int, 3> presses_{};
    bool pressesSeen_ = false;
    int dragButton_ = -1;
    float lastX_ = 0.0f;
    float lastY_ = 0.0f;
    double lastLeftPress_ = -1.0;
};
