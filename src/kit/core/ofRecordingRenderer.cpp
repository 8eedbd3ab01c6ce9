/*
 * Implements a renderer that draws nothing and instead appends one recorded call per renderer
 * method, in the order the methods were called. record() stamps each call with its kind, a style
 * and the model-view matrix current at that moment. pushMatrix, popMatrix, translate and scale
 * change that matrix on one stack, and beginCamera and endCamera change it on a second stack.
 * Methods that receive no style from the caller record the global ofGetStyle() instead.
 */
#include "ofRecordingRenderer.h"

#include "ofMesh.h"

#include <glm/gtc/matrix_transform.hpp>

using Kind = ofRecordedCall::Kind;

// Copies each matching call, so the result stays valid after calls grows or is cleared.
std::vector<ofRecordedCall> ofRecordingRenderer::ofKind(Kind kind) const {
    std::vector<ofRecordedCall> out;
    for (const auto& c : calls) {
        if (c.kind == kind) {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> ofRecordingRenderer::texts() const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        if (c.kind == Kind::BitmapString || c.kind == Kind::BitmapStringHighlight) {
            out.push_back(c.text);
        }
    }
    return out;
}

// The returned reference points into calls, so it lets the caller fill kind-specific fields, but
// it is only good until the next push_back moves the vector.
ofRecordedCall& ofRecordingRenderer::record(Kind kind, const ofStyle& style) {
    ofRecordedCall call;
    call.kind = kind;
    call.style = style;
    call.modelView = current_;
    calls.push_back(std::move(call));
    return calls.back();
}

// The matrix is saved before recording, so the PushMatrix call carries the same model-view as the
// calls that follow it.
void ofRecordingRenderer::pushMatrix() {
    matrixStack_.push_back(current_);
    record(Kind::PushMatrix, ofGetStyle());
}
// A pop with nothing pushed leaves the matrix unchanged, but the PopMatrix call is still recorded.
void ofRecordingRenderer::popMatrix() {
    if (!matrixStack_.empty()) {
        current_ = matrixStack_.back();
        matrixStack_.pop_back();
    }
    record(Kind::PopMatrix, ofGetStyle());
}
void ofRecordingRenderer::translate(float x, float y, float z) {
    // Recording happens before the matrix changes, so a Translate call carries the matrix in force
    // before it. glm post-multiplies, so translate(10,0,0) then scale(2,2,2) maps local x=1 to 12.
    record(Kind::Translate, ofGetStyle()).args = {x, y, z};
    current_ = glm::translate(current_, glm::vec3(x, y, z));
}
void ofRecordingRenderer::scale(float x, float y, float z) {
    record(Kind::Scale, ofGetStyle()).args = {x, y, z};
    current_ = glm::scale(current_, glm::vec3(x, y, z));
}
void ofRecordingRenderer::setDepthTest(bool on) {
    // The flag is stored as a float, since args holds only floats.
    record(Kind::DepthTest, ofGetStyle()).args = {on ? 1.0f : 0.0f};
}
void ofRecordingRenderer::drawRect(float x, float y, float w, float h, const ofStyle& style) {
    record(Kind::Rect, style).args = {x, y, w, h};
}
void ofRecordingRenderer::drawLine(float x1, float y1, float x2, float y2, const ofStyle& style) {
    record(Kind::Line, style).args = {x1, y1, x2, y2};
}
void ofRecordingRenderer::drawCircle(float x, float y, float radius, const ofStyle& style) {
    record(Kind::Circle, style).args = {x, y, radius};
}
void ofRecordingRenderer::drawPolygon(const std::vector<ofVec3f>& vertices, bool close,
                                      const ofStyle& style) {
    auto& call = record(Kind::Polygon, style);
    call.vertices = vertices;
    call.close = close;
}
void ofRecordingRenderer::drawBitmapString(const std::string& text, float x, float y,
                                           const ofStyle& style) {
    auto& call = record(Kind::BitmapString, style);
    call.text = text;
    call.args = {x, y};
}
void ofRecordingRenderer::drawBitmapStringHighlight(const std::string& text, float x, float y,
                                                    const ofColor& background,
                                                    const ofColor& foreground,
                                                    const ofStyle& style) {
    auto& call = record(Kind::BitmapStringHighlight, style);
    call.text = text;
    call.args = {x, y};
    call.background = background;
    call.foreground = foreground;
}
void ofRecordingRenderer::drawBackgroundGradient(const ofColor& start, const ofColor& end,
                                                 ofGradientMode mode) {
    auto& call = record(Kind::BackgroundGradient, ofGetStyle());
    // The gradient's start and end reuse the highlight colour fields: start goes in background and
    // end goes in foreground.
    call.background = start;
    call.foreground = end;
    call.gradientMode = mode;
}
void ofRecordingRenderer::drawMesh(const ofMesh& mesh, bool wireframe, const ofStyle& style) {
    auto& call = record(Kind::Mesh, style);
    call.wireframe = wireframe;
    // Only the two counts are kept, never the mesh's vertex or index data.
    call.meshVertices = mesh.getNumVertices();
    call.meshIndices = mesh.getNumIndices();
}
// The projection is dropped. The camera's model-view replaces the current matrix rather than
// multiplying it, and the previous matrix goes on a stack separate from pushMatrix's.
void ofRecordingRenderer::beginCamera(const glm::mat4&, const glm::mat4& modelView,
                                      const ofRectangle& viewport) {
    cameraStack_.push_back(current_);
    record(Kind::BeginCamera, ofGetStyle()).args = {viewport.x, viewport.y, viewport.width,
                                                    viewport.height};
    current_ = modelView;
}
// As with popMatrix, an unmatched endCamera leaves the matrix unchanged and is still recorded.
void ofRecordingRenderer::endCamera() {
    if (!cameraStack_.empty()) {
        current_ = cameraStack_.back();
        cameraStack_.pop_back();
    }
    record(Kind::EndCamera, ofGetStyle());
}
