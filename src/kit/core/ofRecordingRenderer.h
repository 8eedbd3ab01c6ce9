#pragma once
// A renderer that draws nothing and keeps a list of the calls it received,
// with the style and model-view matrix in force, for tests.

#include "ofGraphics.h"

#include <glm/mat4x4.hpp>

#include <string>
#include <vector>

struct ofRecordedCall {
    enum class Kind {
        PushMatrix,
        PopMatrix,
        Translate,
        Scale,
        DepthTest,
        Rect,
        Line,
        Circle,
        Polygon,
        BitmapString,
        BitmapStringHighlight,
        BackgroundGradient,
        Mesh,
        BeginCamera,
        EndCamera,
    };
    Kind kind;
    // Rect: x, y, w, h. Line: x1, y1, x2, y2. Circle: x, y, r.
    // Translate/Scale: x, y, z. Text: x, y. DepthTest: on (1) or off (0).
    std::vector<float> args;
    std::vector<ofVec3f> vertices; // Polygon
    bool close = false;            // Polygon
    std::string text;              // BitmapString(Highlight)
    ofColor background, foreground; // Highlight; gradient start/end
    ofGradientMode gradientMode = OF_GRADIENT_LINEAR;
    bool wireframe = false;          // Mesh
    std::size_t meshVertices = 0;    // Mesh
    std::size_t meshIndices = 0;     // Mesh
    ofStyle style;
    glm::mat4 modelView{1.0f};
};

class ofRecordingRenderer final : public ofBaseRenderer {
public:
    std::vector<ofRecordedCall> calls;

    void clear() { calls.clear(); }
    // Calls of one kind, in order.
    std::vector<ofRecordedCall> ofKind(ofRecordedCall::Kind kind) const;
    // Texts of the text calls, in order.
    std::vector<std::string> texts() const;

    void pushMatrix() override;
    void popMatrix() override;
    void translate(float x, float y, float z) override;
    void scale(float x, float y, float z) override;
    void setDepthTest(bool on) override;
    void drawRect(float x, float y, float w, float h, const ofStyle& style) override;
    void drawLine(float x1, float y1, float x2, float y2, const ofStyle& style) override;
    void drawCircle(float x, float y, float radius, const ofStyle& style) override;
    void drawPolygon(const std::vector<ofVec3f>& vertices, bool close,
                     const ofStyle& style) override;
    void drawBitmapString(const std::string& text, float x, float y,
                          const ofStyle& style) override;
    void drawBitmapStringHighlight(const std::string& text, float x, float y,
                                   const ofColor& background, const ofColor& foreground,
                                   const ofStyle& style) override;
    void drawBackgroundGradient(const ofColor& start, const ofColor& end,
                                ofGradientMode mode) override;
    void drawMesh(const ofMesh& mesh, bool wireframe, const ofStyle& style) override;
    void beginCamera(const glm::mat4& projection, const glm::mat4& modelView,
                     const ofRectangle& viewport) override;
    void endCamera() override;

private:
    ofRecordedCall& record(ofRecordedCall::Kind kind, const ofStyle& style);
    std::vector<glm::mat4> matrixStack_;
    glm::mat4 current_{1.0f};
    std::vector<glm::mat4> cameraStack_;
};

// Makes a recording renderer current for its lifetime (tests).
class ofScopedRecording {
public:
    ofScopedRecording() { ofSetCurrentRenderer(&renderer); }
    ~ofScopedRecording() { ofSetCurrentRenderer(nullptr); }
    ofScopedRecording(const ofScopedRecording&) = delete;
    ofScopedRecording& operator=(const ofScopedRecording&) = delete;
    ofRecordingRenderer renderer;
};
