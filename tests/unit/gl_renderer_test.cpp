// The GL renderer in a real window (under Xvfb): what reaches the pixels.

#include "GLDriverKeptLoaded.h"
#include "ofAppGLFWWindow.h"
#include "ofGLRenderer.h"

#include "ofAppState.h"
#include "ofBitmapFont.h"
#include "ofEasyCam.h"
#include "ofGraphics.h"
#include "ofMesh.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Mesa's driver is unloaded when GLFW terminates and leaves a few
// allocations behind, which LeakSanitizer could then not tell from ours.
// Kept loaded, its allocations stay reachable, and any left over are named
// after the driver and let through by that name only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\n";
}
namespace {
constexpr int kW = 320;
constexpr int kH = 200;

struct Rgb {
    int r, g, b;
};

class RendererGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) {
            return;
        }
        window_ = std::make_unique<ofAppGLFWWindow>();
        std::string error;
        if (!window_->open(kW, kH, error)) {
            window_.reset();
        }
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        if (!window_) {
            GTEST_SKIP() << "no display";
        }
        renderer_ = std::make_unique<ofGLRenderer>();
        ofSetCurrentRenderer(renderer_.get());
        ofSetStyle(ofStyle());
        auto& s = ofkit::appState();
        s.width = kW;
        s.height = kH;
        renderer_->startFrame(kW, kH);
        // Black, so that anything drawn shows.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        ofSetCurrentRenderer(nullptr);
        renderer_.reset();
    }

    // Window coordinates, y down.
    static Rgb pixel(int x, int y) {
        unsigned char p[4] = {};
        glFinish();
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static int litPixels(int x0, int y0, int w, int h) {
        std::vector<unsigned char> p(size_t(w) * size_t(h) * 4);
        glFinish();
        glReadPixels(x0, kH - y0 - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4) {
            n += p[i] > 128;
        }
        return n;
    }

    static std::unique_ptr<ofAppGLFWWindow> window_;
    std::unique_ptr<ofGLRenderer> renderer_;
};
std::unique_ptr<ofAppGLFWWindow> RendererGLTest::window_;

::testing::AssertionResult is(Rgb got, Rgb want, int tolerance = 3) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r << ","
           << want.g << "," << want.b << ")";
}
} // namespace

TEST_F(RendererGLTest, CircularGradientRunsFromTheCentreToTheCornersAndWritesNoDepth) {
    ofEnableDepthTest();
    ofBackgroundGradient(ofColor(100), ofColor::white, OF_GRADIENT_CIRCULAR);
    EXPECT_TRUE(is(pixel(kW / 2, kH / 2), {100, 100, 100}));
    EXPECT_TRUE(is(pixel(0, 0), {255, 255, 255}, 8));
    EXPECT_TRUE(is(pixel(kW - 1, kH - 1), {255, 255, 255}, 8));
    const Rgb halfway = pixel(kW / 2 + kW / 4, kH / 2 + kH / 4);
    EXPECT_GT(halfway.r, 150);
    EXPECT_LT(halfway.r, 200);
    // A shape drawn afterwards at any depth is not hidden by the gradient.
    ofSetColor(255, 0, 0);
    ofRect(10, 10, 20, 20);
    EXPECT_TRUE(is(pixel(20, 20), {255, 0, 0}));
    ofDisableDepthTest();
}

// An offscreen frame of any size: the window stays at kW x kH.
class OffscreenFrame {
public:
    OffscreenFrame(int width, int height) : width_(width), height_(height) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(2, renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers_[1]);
        complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~OffscreenFrame() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, renderbuffers_);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    bool complete() const { return complete_; }
    // Window coordinates, y down.
    Rgb pixel(int x, int y) const {
        const size_t i = (size_t(height_ - 1 - y) * size_t(width_) + size_t(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    void read() {
        pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
        glFinish();
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // The darkest red channel in the frame.
    int darkest() const {
        int least = 255;
        for (size_t i = 0; i < pixels_.size(); i += 4) {
            least = std::min(least, int(pixels_[i]));
        }
        return least;
    }

private:
    int width_, height_;
    GLuint framebuffer_ = 0;
    GLuint renderbuffers_[2] = {};
    bool complete_ = false;
    std::vector<unsigned char> pixels_;
};

// The gradient covers the whole frame, whatever its shape: the corners are
// the farthest points from the centre and get the end colour.
TEST_F(RendererGLTest, CircularGradientCoversEveryPixelUpToTheCornersAtAnySize) {
    const std::pair<int, int> sizes[] = {{1280, 800}, {800, 1280}, {1000, 250}, {kW, kH}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        OffscreenFrame frame(w, h);
        ASSERT_TRUE(frame.complete());
        ofkit::appState().width = w;
        ofkit::appState().height = h;
        renderer_->startFrame(w, h); // clears to black
        ofBackgroundGradient(ofColor(100), ofColor::white, OF_GRADIENT_CIRCULAR);
        frame.read();
        EXPECT_GE(frame.darkest(), 99);
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
            EXPECT_TRUE(is(frame.pixel(x, y), {255, 255, 255}, 2)) << "corner " << x << "," << y;
        }
        EXPECT_TRUE(is(frame.pixel(w / 2, h / 2), {100, 100, 100}, 2));
    }
    ofkit::appState().width = kW;
    ofkit::appState().height = kH;
}

TEST_F(RendererGLTest, ConcavePolygonFillsItsInsideOnly) {
    ofSetColor(0, 255, 0);
    ofFill();
    ofBeginShape();
    // An L: the notch at the top right stays black.
    for (auto [x, y] :
         {std::pair{20, 20}, {60, 20}, {60, 120}, {160, 120}, {160, 160}, {20, 160}}) {
        ofVertex(float(x), float(y));
    }
    ofEndShape(true);
    EXPECT_TRUE(is(pixel(40, 60), {0, 255, 0}));
    EXPECT_TRUE(is(pixel(140, 140), {0, 255, 0}));
    EXPECT_TRUE(is(pixel(120, 60), {0, 0, 0}));
}

TEST_F(RendererGLTest, RectanglesInCornerAndCentreModeAndUpwards) {
    ofSetColor(255, 255, 255);
    ofRect(100, 100, 20, -30); // extends upward from y = 100
    EXPECT_TRUE(is(pixel(110, 85), {255, 255, 255}));
    EXPECT_TRUE(is(pixel(110, 105), {0, 0, 0}));
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofSetColor(0, 0, 255);
    ofRect(200, 50, 40, 20); // 180..220 x 40..60
    EXPECT_TRUE(is(pixel(185, 45), {0, 0, 255}));
    EXPECT_TRUE(is(pixel(225, 45), {0, 0, 0}));
    ofSetRectMode(OF_RECTMODE_CORNER);
    // An outline leaves its inside alone.
    ofNoFill();
    ofSetColor(255, 0, 0);
    ofRect(20, 20, 60, 60);
    EXPECT_TRUE(is(pixel(50, 50), {0, 0, 0}));
    EXPECT_TRUE(is(pixel(50, 20), {255, 0, 0}));
    ofFill();
}

TEST_F(RendererGLTest, AlphaBlendsWhileBlendingIsOn) {
    ofSetColor(255, 255, 255);
    ofRect(0, 0, 100, 100);
    ofSetColor(0, 0, 0, 128);
    ofRect(0, 0, 50, 100);
    const Rgb blended = pixel(25, 50);
    EXPECT_NEAR(blended.r, 127, 3);
    ofDisableAlphaBlending();
    ofRect(50, 0, 50, 100);
    EXPECT_TRUE(is(pixel(75, 50), {0, 0, 0}));
    ofEnableAlphaBlending();
}

TEST_F(RendererGLTest, BitmapTextSitsOnItsBaselineInTheCurrentColour) {
    ofSetColor(255, 255, 0);
    ofDrawBitmapString("A\nA", 40, 50);
    // Ink of one 'A' between the cell top (baseline - 11) and the baseline.
    int ink = 0;
    const unsigned char* rows = ofkit::bitmapGlyphRows('A');
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 8; ++x) {
            ink += (rows[y] & (0x80 >> x)) != 0;
        }
    }
    EXPECT_EQ(litPixels(40, 39, 8, 13), ink);
    EXPECT_EQ(litPixels(40, 52, 8, 13), ink) << "the second line is 13 pixels lower";
    EXPECT_EQ(litPixels(40, 26, 8, 13), 0) << "nothing above the first line";
    // The top of the 'A' (row 2 of the cell, pixels 3 and 4) is yellow.
    EXPECT_TRUE(is(pixel(43, 41), {255, 255, 0}));
}

TEST_F(RendererGLTest, HighlightedTextHasABoxBehindAndLeavesTheStyle) {
    ofSetColor(10, 20, 30);
    ofDrawBitmapStringHighlight("Hi", 100, 100, ofColor(0, 0, 255), ofColor(255, 255, 255));
    // Box corners a few pixels outside the 16 x 13 text cell.
    EXPECT_TRUE(is(pixel(98, 88), {0, 0, 255}));
    EXPECT_TRUE(is(pixel(117, 103), {0, 0, 255}));
    EXPECT_GT(litPixels(100, 89, 16, 13), 10);
    EXPECT_EQ(ofGetStyle().color, ofColor(10, 20, 30));
}

TEST_F(RendererGLTest, MeshDrawsThroughTheCameraAndKeepsUpWithGrowthAndClear) {
    ofEasyCam cam;
    ofMesh mesh;
    // A triangle around the origin, 100 units (pixels) across.
    auto addTriangle = [&mesh](float cx, float cy, float size, ofFloatColor c) {
        const auto first = std::uint32_t(mesh.getNumVertices());
        mesh.addVertex(ofVec3f(cx - size, cy - size, 0));
        mesh.addVertex(ofVec3f(cx + size, cy - size, 0));
        mesh.addVertex(ofVec3f(cx, cy + size, 0));
        for (int i = 0; i < 3; ++i) {
            mesh.addColor(c);
        }
        for (std::uint32_t i = 0; i < 3; ++i) {
            mesh.addIndex(first + i);
        }
    };
    auto drawFrame = [&](bool wireframe) {
        renderer_->startFrame(kW, kH);
        cam.begin(ofGetCurrentViewport());
        ofEnableDepthTest();
        if (wireframe) {
            mesh.drawWireframe();
        } else {
            mesh.draw();
        }
        ofDisableDepthTest();
        cam.end();
    };

    addTriangle(0, 0, 50, ofFloatColor(1, 0, 0, 1));
    drawFrame(false);
    EXPECT_TRUE(is(pixel(kW / 2, kH / 2), {255, 0, 0}));
    EXPECT_TRUE(is(pixel(kW / 2 + 100, kH / 2), {0, 0, 0}));

    // Appended after the first upload: more triangles than the first
    // buffers hold, so the buffers grow while keeping what they had.
    for (int i = 0; i < 600; ++i) {
        addTriangle(100, 0, 10, ofFloatColor(0, 1, 0, 1));
    }
    drawFrame(false);
    EXPECT_TRUE(is(pixel(kW / 2, kH / 2), {255, 0, 0})) << "the first triangle survived growth";
    EXPECT_TRUE(is(pixel(kW / 2 + 100, kH / 2), {0, 255, 0}));
    EXPECT_LE(renderer_->lastMeshUploadBytes(), 600u * 3 * (12 + 16 + 4));

    // Nothing new: nothing sent.
    drawFrame(false);
    EXPECT_EQ(renderer_->lastMeshUploadBytes(), 0u);

    // Wireframe: outlines only, the inside of the big triangle stays clear.
    drawFrame(true);
    EXPECT_TRUE(is(pixel(kW / 2, kH / 2), {0, 0, 0}));
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL) << "the polygon mode is restored";

    // Cleared and refilled elsewhere: the old triangles are gone.
    mesh.clear();
    addTriangle(-100, 0, 10, ofFloatColor(0, 0, 1, 1));
    drawFrame(false);
    EXPECT_TRUE(is(pixel(kW / 2, kH / 2), {0, 0, 0}));
    EXPECT_TRUE(is(pixel(kW / 2 - 100, kH / 2), {0, 0, 255}));

    // An empty mesh draws nothing and does not fail.
    mesh.clear();
    drawFrame(false);
    EXPECT_TRUE(is(pixel(kW / 2 - 100, kH / 2), {0, 0, 0}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGLTest, CameraRestoresTheScreenMatricesAfterwards) {
    ofEasyCam cam;
    cam.begin(ofGetCurrentViewport());
    cam.end();
    // Window pixels again: a rectangle at the top-left corner lands there.
    ofSetColor(255, 255, 255);
    ofRect(0, 0, 10, 10);
    EXPECT_TRUE(is(pixel(5, 5), {255, 255, 255}));
    EXPECT_TRUE(is(pixel(5, 15), {0, 0, 0}));
}

TEST_F(RendererGLTest, MeshBuffersLeftUnusedAreReleasedAndRebuiltWhenDrawnAgain) {
    ofMesh mesh;
    for (int i = 0; i < 3; ++i) {
        mesh.addVertex(ofVec3f(float(i * 10), float((i % 2) * 10), 0));
        mesh.addColor(ofFloatColor(1, 1, 1, 1));
        mesh.addIndex(std::uint32_t(i));
    }
    const std::size_t whole = 3 * (12 + 16 + 4);
    mesh.draw();
    EXPECT_EQ(renderer_->lastMeshUploadBytes(), whole);
    for (int frame = 0; frame < 100; ++frame) {
        renderer_->startFrame(kW, kH);
    }
    mesh.draw();
    EXPECT_EQ(renderer_->lastMeshUploadBytes(), 0u) << "kept over a short pause";
    for (int frame = 0; frame < 700; ++frame) {
        renderer_->startFrame(kW, kH);
    }
    mesh.draw();
    EXPECT_EQ(renderer_->lastMeshUploadBytes(), whole) << "released, then sent again whole";
}
