/*
 * Orbits a camera around a target point by mouse. Each frame a listener registered at construction
 * calls update(), which copies the kit's mouse, key, time and viewport state into an Input and
 * passes it to update(const Input&). That method turns press counts and held flags into clicks and
 * drags, then rotates orientation_, pans target_ or scales distance_. begin() derives the distance
 * if it is still unset and hands the projection and model-view built from those three fields to
 * the current renderer. end() closes the camera only after a begin().
 */
#include "ofEasyCam.h"

#include "ofAppState.h"
#include "ofGraphics.h"
#include "ofUtils.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {
constexpr double kDoubleClickSeconds = 0.2;
constexpr float kPi = 3.14159265358979f;
} // namespace

ofEasyCam::ofEasyCam() {
    registerListener();
}

ofEasyCam::~ofEasyCam() {
    // The listener's lambda captures this, so it is removed before the object goes away.
    ofkit::removeFrameUpdateListener(listenerId_);
}

ofEasyCam::ofEasyCam(const ofEasyCam& other)
    : fovDegrees_(other.fovDegrees_), distance_(other.distance_), target_(other.target_),
      orientation_(other.orientation_) {
    // A copy gets its own listener bound to itself; the source's listener stays with the source.
    registerListener();
}

ofEasyCam& ofEasyCam::operator=(const ofEasyCam& other) {
    // The view is copied; the listener and the drag in progress stay ours.
    fovDegrees_ = other.fovDegrees_;
    distance_ = other.distance_;
    target_ = other.target_;
    orientation_ = other.orientation_;
    return *this;
}

void ofEasyCam::registerListener() {
    listenerId_ = ofkit::addFrameUpdateListener([this] { update(); });
}

void ofEasyCam::reset() {
    orientation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    target_ = glm::vec3(0.0f);
    distance_ = 0.0f;
}

float ofEasyCam::defaultDistance(const ofRectangle& viewport, float fovDegrees) {
    // With no usable height, 800 pixels is assumed. For example, height 800 and 60 degrees give
    // 400 / tan(30°) ≈ 692.8.
    const float h = viewport.height > 0 ? viewport.height : 800.0f;
    return (h / 2.0f) / std::tan(glm::radians(fovDegrees / 2.0f));
}

void ofEasyCam::ensureDistance(const ofRectangle& viewport) {
    // The distance is derived only while distance_ is still 0 and the viewport has a height, so a
    // zoomed distance is never overwritten.
    if (distance_ <= 0.0f && viewport.height > 0) {
        distance_ = defaultDistance(viewport, fovDegrees_);
    }
}

glm::vec3 ofEasyCam::getPosition() const {
    // Before any viewport has been seen, the 800-pixel fallback distance is used.
    const float dist = distance_ > 0 ? distance_ : defaultDistance({}, fovDegrees_);
    // orientation_ maps camera to world, so the camera sits on its own +z axis, dist away from the
    // target.
    return target_ + orientation_ * glm::vec3(0.0f, 0.0f, dist);
}

glm::mat4 ofEasyCam::getProjectionMatrix(const ofRectangle& viewport) const {
    const float aspect = viewport.height > 0 ? viewport.width / viewport.height : 1.0f;
    const float dist = distance_ > 0 ? distance_ : defaultDistance(viewport, fovDegrees_);
    // Wide enough for a long mesh seen end-on, narrow enough that a 24-bit
    // depth buffer still separates neighbouring rows.
    return glm::perspective(glm::radians(fovDegrees_), aspect, dist / 100.0f, dist * 100.0f);
}

glm::mat4 ofEasyCam::getModelViewMatrix() const {
    // The conjugate of a unit quaternion is its inverse, which turns world axes into camera axes.
    // glm::translate post-multiplies, so points are shifted by -position first and then rotated.
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(orientation_));
    return glm::translate(rotation, -getPosition());
}

void ofEasyCam::begin(const ofRectangle& viewport) {
    ensureDistance(viewport);
    ofGetCurrentRenderer().beginCamera(getProjectionMatrix(viewport), getModelViewMatrix(),
                                       viewport);
    began_ = true;
}

void ofEasyCam::end() {
    // An end() without a matching begin() does nothing.
    if (began_) {
        ofGetCurrentRenderer().endCamera();
        began_ = false;
    }
}

void ofEasyCam::update() {
    const auto& state = ofkit::appState();
    Input in;
    in.mouseX = float(state.mouseX);
    in.mouseY = float(state.mouseY);
    in.buttons = state.mouseButtons;
    in.presses = state.mousePresses;
    // Either case of the letter counts.
    in.panKeyHeld = ofGetKeyPressed('m') || ofGetKeyPressed('M');
    in.timeSeconds = ofGetElapsedTimef();
    in.viewport = ofGetCurrentViewport();
    update(in);
}

void ofEasyCam::update(const Input& in) {
    ensureDistance(in.viewport);
    if (!pressesSeen_) {
        // Presses before the camera existed are not clicks on it.
        presses_ = in.presses;
        pressesSeen_ = true;
    }
    for (int b = 0; b < 3; ++b) {
        const auto i = static_cast<size_t>(b);
        const int newPresses = in.presses[i] - presses_[i];
        // A press is seen either as a rise in the press counter, which catches presses released
        // within one frame, or as a button held now that was not held last frame.
        const bool pressed = newPresses > 0 || (in.buttons[i] && !held_[i]);
        if (pressed) {
            if (b == 0) {
                // Two presses within one frame, or a press within kDoubleClickSeconds of the
                // previous one, resets the view.
                const bool quickSecond =
                    newPresses >= 2 || (lastLeftPress_ >= 0.0 &&
                                        in.timeSeconds - lastLeftPress_ <= kDoubleClickSeconds);
                if (quickSecond) {
                    reset();
                    ensureDistance(in.viewport);
                    // Cleared so that a third quick click starts a new pair rather than resetting
                    // again.
                    lastLeftPress_ = -1.0;
                } else {
                    lastLeftPress_ = in.timeSeconds;
                }
            }
            // Only a button still held starts a drag. Buttons are checked 0 to 2, so the highest
            // one pressed in the same frame wins.
            if (in.buttons[i]) {
                dragButton_ = b;
                lastX_ = in.mouseX;
                lastY_ = in.mouseY;
            }
        }
        presses_[i] = in.presses[i];
        held_[i] = in.buttons[i];
    }
    if (dragButton_ < 0) {
        return;
    }
    // The drag ends as soon as its own button is released.
    if (!in.buttons[static_cast<size_t>(dragButton_)]) {
        dragButton_ = -1;
        return;
    }

    const float dx = in.mouseX - lastX_;
    const float dy = in.mouseY - lastY_;
    lastX_ = in.mouseX;
    lastY_ = in.mouseY;
    if (dx == 0.0f && dy == 0.0f) {
        return;
    }
    // Drag amounts are taken relative to the viewport, with zero sizes falling back to 1. For
    // zoom, a drag down the full height multiplies the distance by e^2 ≈ 7.4, and a drag up half
    // the height multiplies it by e^-1 ≈ 0.37.
    const float w = in.viewport.width > 0 ? in.viewport.width : 1.0f;
    const float h = in.viewport.height > 0 ? in.viewport.height : 1.0f;
    const glm::vec3 right = orientation_ * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up = orientation_ * glm::vec3(0.0f, 1.0f, 0.0f);

    // Button 2, or button 0 with the pan key, pans; plain button 0 rotates and button 1 zooms.
    const bool pan = dragButton_ == 2 || (dragButton_ == 0 && in.panKeyHeld);
    if (pan) {
        // The point under the mouse at the target's depth stays under it.
        const float unitsPerPixel =
            2.0f * distance_ * std::tan(glm::radians(fovDegrees_ / 2.0f)) / h;
        // At the default distance with an 800-pixel height and 60 degrees, unitsPerPixel is 1, so
        // a 10-pixel drag moves the target 10 units.
        target_ += (-dx * right + dy * up) * unitsPerPixel;
    } else if (dragButton_ == 0) {
        // A drag across the whole viewport turns the scene half way round.
        const glm::quat yaw = glm::angleAxis(-dx / w * kPi, up);
        const glm::quat pitch = glm::angleAxis(-dy / h * kPi, right);
        // The axes come from the current orientation, so turns follow the view. Normalizing stops
        // rounding drift from building up in the quaternion.
        orientation_ = glm::normalize(yaw * pitch * orientation_);
    } else if (dragButton_ == 1) {
        // Multiplicative, so the camera never reaches or passes the target.
        distance_ *= std::exp(2.0f * dy / h);
    }
}
