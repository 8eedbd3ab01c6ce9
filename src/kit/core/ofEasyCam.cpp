#include "ofEasyCam.h"

#include "ofGraphics.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

ofEasyCam::ofEasyCam() = default;

void ofEasyCam::reset() {
    orientation_ = glm::mat4(1.0f);
    distance_ = 0.0f;
}

glm::mat4 ofEasyCam::getProjectionMatrix(const ofRectangle& viewport) const {
    const float aspect = viewport.height > 0 ? viewport.width / viewport.height : 1.0f;
    const float dist = distance_ > 0 ? distance_ : 400.0f;
    return glm::perspective(glm::radians(fovDegrees_), aspect, dist / 10.0f, dist * 10.0f);
}

glm::mat4 ofEasyCam::getModelViewMatrix() const {
    const float dist = distance_ > 0 ? distance_ : 400.0f;
    return glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -dist)) * orientation_;
}

void ofEasyCam::begin(const ofRectangle& viewport) {
    if (distance_ <= 0.0f && viewport.height > 0) {
        // One unit at the target is one pixel.
        distance_ = (viewport.height / 2.0f) / std::tan(glm::radians(fovDegrees_ / 2.0f));
    }
    ofGetCurrentRenderer().beginCamera(getProjectionMatrix(viewport), getModelViewMatrix(),
                                       viewport);
    began_ = true;
}

void ofEasyCam::end() {
    if (began_) {
        ofGetCurrentRenderer().endCamera();
        began_ = false;
    }
}

void ofEasyCam::update() {}
