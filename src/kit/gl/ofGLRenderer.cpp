/*
 * Draws shapes, text, gradients and meshes with OpenGL immediate mode, under a pixel orthographic
 * projection in which y grows downwards. startFrame must run once per frame before any drawing: it
 * ages out mesh buffers, clears the screen, and resets the viewport, the matrices and the camera
 * depth. Most draw calls first apply an ofStyle's blending, line width and colour. drawText builds
 * the font atlas texture on first use and takes its glyph cells from ofBitmapFont. beginCamera and
 * endCamera bracket 3D drawing by saving and restoring the viewport and both matrix stacks.
 * releaseResources frees the GL objects, so the context must still be current when it runs.
 */
#include "ofGLRenderer.h"

#include "ofAppState.h"
#include "ofBitmapFont.h"
#include "ofMesh.h"
#include "ofTessellator.h"

#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

void setColor(const ofColor& c) {
    glColor4ub(c.r, c.g, c.b, c.a);
}

// Enough segments that a circle looks round at its size, few for the
// mouse dot drawn every frame.
int circleSegments(float radius) {
    // Radius 40 gives 60 segments; radii below 14 all get 20, radii of 120 and up get 180, and a
    // negative radius uses its magnitude.
    return std::clamp(static_cast<int>(std::abs(radius) * 1.5f), 20, 180);
}
} // namespace

ofGLRenderer::ofGLRenderer() {
    // Blending is on and depth testing off from the start; LEQUAL applies only once setDepthTest
    // turns the test on.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

ofGLRenderer::~ofGLRenderer() {
    releaseResources();
}

// Zeroing fontTexture_ lets drawText build the atlas again if text is drawn after this.
void ofGLRenderer::releaseResources() {
    meshBuffers_.clear();
    if (fontTexture_) {
        glDeleteTextures(1, &fontTexture_);
        fontTexture_ = 0;
    }
}

void ofGLRenderer::startFrame(int width, int height) {
    ++frame_;
    // About ten seconds at 60 fps: long enough for a mesh that is only
    // hidden for a moment to keep its buffers.
    constexpr std::uint64_t kUnusedFrames = 600;
    for (auto it = meshBuffers_.begin(); it != meshBuffers_.end();) {
        // frame_ only grows, so the difference is the number of frames since last use: a mesh last
        // drawn in frame 10 is dropped at the start of frame 611.
        if (frame_ - it->second.lastFrame > kUnusedFrames) {
            it = meshBuffers_.erase(it);
        } else {
            ++it;
        }
    }
    width_ = width;
    height_ = height;
    // Resets the count that endCamera checks, so an endCamera without a matching beginCamera in
    // this frame does nothing.
    cameraDepth_ = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glShadeModel(ofkit::appState().smoothLighting ? GL_SMOOTH : GL_FLAT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped, so y = 0 is the top edge and y = height the bottom, as in the
    // mouse coordinates.
    glOrtho(0.0, double(width), double(height), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ofGLRenderer::applyStyle(const ofStyle& style) {
    if (style.blending) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // A zero or negative width falls back to one pixel.
    glLineWidth(std::max(style.lineWidth, 0.0f) > 0.0f ? style.lineWidth : 1.0f);
    setColor(style.color);
}

void ofGLRenderer::pushMatrix() {
    glPushMatrix();
}
void ofGLRenderer::popMatrix() {
    glPopMatrix();
}
void ofGLRenderer::translate(float x, float y, float z) {
    glTranslatef(x, y, z);
}
void ofGLRenderer::scale(float x, float y, float z) {
    glScalef(x, y, z);
}

void ofGLRenderer::setDepthTest(bool on) {
    if (on) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void ofGLRenderer::drawRect(float x, float y, float w, float h, const ofStyle& style) {
    // CENTER mode moves the corner back by half the size, so (100, 100, 40, 20) covers 80..120
    // across and 90..110 down.
    if (style.rectMode == OF_RECTMODE_CENTER) {
        x -= w / 2.0f;
        y -= h / 2.0f;
    }
    applyStyle(style);
    glBegin(style.fill ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}

void ofGLRenderer::drawLine(float x1, float y1, float x2, float y2, const ofStyle& style) {
    applyStyle(style);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void ofGLRenderer::drawCircle(float x, float y, float radius, const ofStyle& style) {
    applyStyle(style);
    const int n = circleSegments(radius);
    // A filled fan starts at the centre and repeats the first rim point at i == n to close itself;
    // an outline loop closes on its own, so it stops after n points.
    glBegin(style.fill ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    if (style.fill) {
        glVertex2f(x, y);
    }
    for (int i = 0; i <= n; ++i) {
        if (!style.fill && i == n) {
            break;
        }
        const float a = kTwoPi * float(i) / float(n);
        glVertex2f(x + radius * std::cos(a), y + radius * std::sin(a));
    }
    glEnd();
}

void ofGLRenderer::drawPolygon(const std::vector<ofVec3f>& vertices, bool close,
                               const ofStyle& style) {
    if (vertices.empty()) {
        return;
    }
    applyStyle(style);
    if (style.fill) {
        // `close` is ignored when filling; the tessellator's output is drawn as separate
        // triangles, three vertices each.
        const std::vector<ofVec3f> triangles = ofkit::tessellatePolygon(vertices);
        glBegin(GL_TRIANGLES);
        for (const ofVec3f& v : triangles) {
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
        return;
    }
    glBegin(close ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (const ofVec3f& v : vertices) {
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void ofGLRenderer::drawText(const std::string& text, float x, float y, const ofColor& color) {
    // Built on the first text drawn. Nearest filtering keeps the texels crisp, unpack alignment 1
    // suits one byte per pixel, and the earlier 2D binding is restored so a texture the caller has
    // bound stays bound.
    if (!fontTexture_) {
        const ofkit::BitmapFontAtlas atlas = ofkit::buildBitmapFontAtlas();
        GLint oldTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
        glGenTextures(1, &fontTexture_);
        glBindTexture(GL_TEXTURE_2D, fontTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, atlas.width, atlas.height, 0, GL_ALPHA,
                     GL_UNSIGNED_BYTE, atlas.alpha.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(oldTexture));
    }
    // These must match buildBitmapFontAtlas's 16 cells across and 256 rows, or the texture
    // coordinates land in the wrong cell.
    const float texW = 16.0f * ofkit::kBitmapGlyphWidth;
    const float texH = 256.0f;
    // Whole pixels keep the glyphs sharp under the window's pixel projection.
    const float left = std::floor(x + 0.5f);
    // y is the baseline, so the top of the quad sits the font's ascent above it.
    float top = std::floor(y + 0.5f) - float(ofkit::bitmapFontAscent());

    // Saved and restored so that texturing, the bound texture, the blend state and the current
    // colour do not leak into later shape drawing.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // MODULATE multiplies the vertex colour by the texture; a GL_ALPHA texture supplies only
    // alpha, so ink shows in `color` and the gaps are transparent.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setColor(color);
    glBegin(GL_QUADS);
    float cx = left;
    for (std::uint32_t c : ofkit::decodeBitmapText(text)) {
        if (c == '\n') {
            cx = left;
            top += float(ofkit::kBitmapLineHeight);
            continue;
        }
        const std::uint32_t cell = ofkit::bitmapGlyphCell(c);
        // For 'A' (cell 65), u0 = 8 / 128 = 0.0625 and v0 = 52 / 256 = 0.203125.
        const float u0 = float((cell % 16) * ofkit::kBitmapGlyphWidth) / texW;
        const float v0 = float((cell / 16) * ofkit::kBitmapGlyphHeight) / texH;
        const float u1 = u0 + float(ofkit::kBitmapGlyphWidth) / texW;
        const float v1 = v0 + float(ofkit::kBitmapGlyphHeight) / texH;
        const float w = float(ofkit::kBitmapGlyphWidth);
        const float h = float(ofkit::kBitmapGlyphHeight);
        glTexCoord2f(u0, v0);
        glVertex2f(cx, top);
        glTexCoord2f(u1, v0);
        glVertex2f(cx + w, top);
        glTexCoord2f(u1, v1);
        glVertex2f(cx + w, top + h);
        glTexCoord2f(u0, v1);
        glVertex2f(cx, top + h);
        cx += w;
    }
    glEnd();
    glPopAttrib();
}

void ofGLRenderer::drawBitmapString(const std::string& text, float x, float y,
                                    const ofStyle& style) {
    applyStyle(style);
    drawText(text, x, y, style.color);
}

void ofGLRenderer::drawBitmapStringHighlight(const std::string& text, float x, float y,
                                             const ofColor& background, const ofColor& foreground,
                                             const ofStyle& style) {
    // The box starts at the same rounded top-left as drawText's first glyph and extends 4 pixels
    // on every side: "Hi" is 16 x 13, so the box is 24 x 21.
    constexpr float pad = 4.0f;
    const ofkit::BitmapTextSize size = ofkit::measureBitmapText(text);
    const float top = std::floor(y + 0.5f) - float(ofkit::bitmapFontAscent());
    const float left = std::floor(x + 0.5f);
    ofStyle box = style;
    box.color = background;
    box.fill = true;
    box.rectMode = OF_RECTMODE_CORNER;
    drawRect(left - pad, top - pad, float(size.width) + 2 * pad, float(size.height) + 2 * pad, box);
    drawText(text, x, y, foreground);
    // drawRect left the background colour current, so `style` is applied again to put back the
    // caller's colour, blending and line width.
    applyStyle(style);
}

void ofGLRenderer::drawBackgroundGradient(const ofColor& start, const ofColor& end,
                                          ofGradientMode mode) {
    // Falls back to appState's size when startFrame has not set one yet.
    const float w = float(width_ > 0 ? width_ : ofkit::appState().width);
    const float h = float(height_ > 0 ? height_ : ofkit::appState().height);
    // The depth test and mask, texturing, shade model, colour, blending and both matrices are all
    // restored at the end, so the gradient can be drawn at any point of a frame.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_LIGHTING_BIT);
    glDisable(GL_DEPTH_TEST);
    // With depth writes off, the gradient does not hide shapes drawn after it with depth testing
    // on.
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(w), double(h), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    if (mode == OF_GRADIENT_CIRCULAR) {
        // The fan's rim is a polygon around the circle through the corners,
        // not inside it: an inscribed rim would cut the corners off and leave
        // them in the clear colour. The corners then miss `end` by at most
        // 1 - cos(pi / n) of the step from `start`, under one 8-bit level.
        const float cx = w / 2.0f, cy = h / 2.0f;
        const int n = 64;
        // Dividing by cos(pi / n) makes the circle through the corners the inscribed circle of the
        // rim; for n = 64 that is about 1.0012 times the half-diagonal.
        const float r = std::sqrt(cx * cx + cy * cy) / std::cos(kTwoPi / float(2 * n));
        glBegin(GL_TRIANGLE_FAN);
        setColor(start);
        glVertex2f(cx, cy);
        setColor(end);
        for (int i = 0; i <= n; ++i) {
            const float a = kTwoPi * float(i) / float(n);
            glVertex2f(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        glEnd();
    } else if (mode == OF_GRADIENT_BAR) {
        // In bar mode, `end` runs along the top and bottom edges and `start` across the middle,
        // and the strip's two quads blend between them.
        glBegin(GL_QUAD_STRIP);
        setColor(end);
        glVertex2f(0, 0);
        glVertex2f(w, 0);
        setColor(start);
        glVertex2f(0, h / 2.0f);
        glVertex2f(w, h / 2.0f);
        setColor(end);
        glVertex2f(0, h);
        glVertex2f(w, h);
        glEnd();
    } else {
        glBegin(GL_QUADS);
        setColor(start);
        glVertex2f(0, 0);
        glVertex2f(w, 0);
        setColor(end);
        glVertex2f(w, h);
        glVertex2f(0, h);
        glEnd();
    }

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void ofGLRenderer::drawMesh(const ofMesh& mesh, bool wireframe, const ofStyle& style) {
    // operator[] creates an empty entry for a new mesh id; its buffers are made once and kept as
    // long as the mesh is drawn within every 600 frames.
    auto& cached = meshBuffers_[mesh.getId()];
    if (!cached.buffers) {
        cached.buffers = std::make_unique<ofkit::MeshBuffers>();
    }
    cached.lastFrame = frame_;
    applyStyle(style);
    cached.buffers->draw(mesh, wireframe, style.color);
    // Only the upload size of the mesh drawn last is kept.
    lastMeshUploadBytes_ = cached.buffers->lastUploadBytes();
}

void ofGLRenderer::beginCamera(const glm::mat4& projection, const glm::mat4& modelView,
                               const ofRectangle& viewport) {
    ++cameraDepth_;
    const int fbHeight = height_ > 0 ? height_ : ofkit::appState().height;
    // With a 600-pixel framebuffer, a viewport at y 100 with height 200 becomes GL y 300.
    glPushAttrib(GL_VIEWPORT_BIT);
    // The viewport is given in window coordinates (y down); GL counts from
    // the bottom.
    glViewport(GLint(viewport.x), GLint(float(fbHeight) - viewport.y - viewport.height),
               GLsizei(viewport.width), GLsizei(viewport.height));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(glm::value_ptr(projection));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(glm::value_ptr(modelView));
}

void ofGLRenderer::endCamera() {
    // Unmatched calls are ignored, so the stacks are popped no more often than beginCamera pushed
    // them in this frame.
    if (cameraDepth_ <= 0) {
        return;
    }
    --cameraDepth_;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
