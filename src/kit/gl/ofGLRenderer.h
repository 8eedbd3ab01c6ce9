#pragma once
// The kit's drawing backend on fixed-function OpenGL: the matrix stack, 2D
// shapes with the style they are given, polygons of any shape through the
// GLU tessellator, the embedded bitmap font, background gradients, meshes
// kept in GL buffers, and the camera's matrices. Every call restores the GL
// state it changes beyond what the style sets, so the panel and the overlay
// cannot inherit state from the mesh pass.
// Needs a current GL context from construction to releaseResources() (or
// destruction). Main thread only.

#include "ofGraphics.h"
#include "ofMeshBuffers.h"

#include <cstdint>
#include <map>
#include <memory>

class ofGLRenderer final : public ofBaseRenderer {
public:
    ofGLRenderer();
    ~ofGLRenderer() override;
    ofGLRenderer(const ofGLRenderer&) = delete;
    ofGLRenderer& operator=(const ofGLRenderer&) = delete;

    // Once per frame before the application draws: clears colour and depth
    // and sets the default screen (window pixels, origin top-left, y down)
    // for a framebuffer of width x height pixels.
    void startFrame(int width, int height);

    // Frees the GL objects while the context still exists.
    void releaseResources();

    // Bytes sent to mesh buffers by the last drawMesh, for measurements.
    std::size_t lastMeshUploadBytes() const { return lastMeshUploadBytes_; }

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
    void drawBitmapString(const std::string& text, float x, float y, const ofStyle& style) override;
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
    void applyStyle(const ofStyle& style);
    void drawText(const std::string& text, float x, float y, const ofColor& color);

    int width_ = 0;
    int height_ = 0;
    int cameraDepth_ = 0;
    unsigned int fontTexture_ = 0;
    struct CachedMesh {
        std::unique_ptr<ofkit::MeshBuffers> buffers;
        std::uint64_t lastFrame = 0;
    };
    // By ofMesh::getId(). Meshes are never told to the renderer when they
    // die, so buffers not drawn for a while are let go.
    std::map<std::uint64_t, CachedMesh> meshBuffers_;
    std::uint64_t frame_ = 0;
    std::size_t lastMeshUploadBytes_ = 0;
};
