/*
 * Keeps one process-wide drawing state, built on first use, holding the current style, a stack of
 * saved styles, the renderer pointer and the vertices of the shape being built. Style calls only
 * change that state. Shape, matrix and depth calls forward to the current renderer with the style
 * in force, falling back to a renderer whose every call does nothing when none is set. A polygon
 * is built with ofBeginShape, then ofVertex calls, then ofEndShape, which draws it and empties the
 * list.
 */
#include "ofGraphics.h"

#include "ofAppState.h"
#include "ofMesh.h"

namespace {
// Every call is empty, so drawing before a renderer is set produces nothing and callers need no
// null checks.
class NullRenderer final : public ofBaseRenderer {
public:
    void pushMatrix() override {}
    void popMatrix() override {}
    void translate(float, float, float) override {}
    void scale(float, float, float) override {}
    void setDepthTest(bool) override {}
    void drawRect(float, float, float, float, const ofStyle&) override {}
    void drawLine(float, float, float, float, const ofStyle&) override {}
    void drawCircle(float, float, float, const ofStyle&) override {}
    void drawPolygon(const std::vector<ofVec3f>&, bool, const ofStyle&) override {}
    void drawBitmapString(const std::string&, float, float, const ofStyle&) override {}
    void drawBitmapStringHighlight(const std::string&, float, float, const ofColor&,
                                   const ofColor&, const ofStyle&) override {}
    void drawBackgroundGradient(const ofColor&, const ofColor&, ofGradientMode) override {}
    void drawMesh(const ofMesh&, bool, const ofStyle&) override {}
    void beginCamera(const glm::mat4&, const glm::mat4&, const ofRectangle&) override {}
    void endCamera() override {}
};

struct GraphicsState {
    NullRenderer nullRenderer;
    // Not owned; null selects nullRenderer.
    ofBaseRenderer* current = nullptr;
    ofStyle style;
    std::vector<ofStyle> styleStack;
    // Reused between shapes so that drawing a polygon allocates only while
    // it grows past the largest shape seen so far.
    std::vector<ofVec3f> shapeVertices;
};

GraphicsState& graphics() {
    // A function-local static, built on its first call.
    static GraphicsState state;
    return state;
}

// The renderer is looked up again on every call, so a change of renderer takes effect at the next
// draw.
ofBaseRenderer& renderer() { return ofGetCurrentRenderer(); }
} // namespace

ofBaseRenderer& ofGetCurrentRenderer() {
    auto& g = graphics();
    return g.current ? *g.current : g.nullRenderer;
}

void ofSetCurrentRenderer(ofBaseRenderer* r) { graphics().current = r; }

const ofStyle& ofGetStyle() { return graphics().style; }
void ofSetStyle(const ofStyle& style) { graphics().style = style; }
// Saves a copy; later style changes edit graphics().style, not the saved copy.
void ofPushStyle() { graphics().styleStack.push_back(graphics().style); }
void ofPopStyle() {
    auto& g = graphics();
    // Popping more often than pushing leaves the style unchanged.
    if (!g.styleStack.empty()) {
        g.style = g.styleStack.back();
        g.styleStack.pop_back();
    }
}

void ofSetColor(const ofColor& color) { graphics().style.color = color; }
void ofSetColor(const ofColor& color, int alpha) {
    ofColor c = color;
    // Only alpha is replaced; the colour's r, g and b are kept.
    c.a = static_cast<unsigned char>(alpha);
    graphics().style.color = c;
}
// The grey level is used for r, g and b alike, so 128 gives (128, 128, 128, 255).
void ofSetColor(int gray) { ofSetColor(gray, gray, gray, 255); }
void ofSetColor(int r, int g, int b) { ofSetColor(r, g, b, 255); }
void ofSetColor(int r, int g, int b, int alpha) {
    graphics().style.color = ofColor(float(r), float(g), float(b), float(alpha));
}
void ofFill() { graphics().style.fill = true; }
void ofNoFill() { graphics().style.fill = false; }
void ofSetRectMode(ofRectMode mode) { graphics().style.rectMode = mode; }
void ofSetLineWidth(float width) { graphics().style.lineWidth = width; }
void ofEnableAlphaBlending() { graphics().style.blending = true; }
void ofDisableAlphaBlending() { graphics().style.blending = false; }

void ofPushMatrix() { renderer().pushMatrix(); }
void ofPopMatrix() { renderer().popMatrix(); }
void ofTranslate(float x, float y, float z) { renderer().translate(x, y, z); }
void ofScale(float x, float y, float z) { renderer().scale(x, y, z); }

void ofEnableDepthTest() { renderer().setDepthTest(true); }
void ofDisableDepthTest() { renderer().setDepthTest(false); }

// Coordinates are passed through untouched; the renderer applies rectMode from the style.
void ofRect(float x, float y, float w, float h) { renderer().drawRect(x, y, w, h, ofGetStyle()); }
void ofLine(float x1, float y1, float x2, float y2) {
    renderer().drawLine(x1, y1, x2, y2, ofGetStyle());
}
void ofCircle(float x, float y, float radius) { renderer().drawCircle(x, y, radius, ofGetStyle()); }

void ofBeginShape() { graphics().shapeVertices.clear(); }
// Vertices are 2D; z is always 0.
void ofVertex(float x, float y) { graphics().shapeVertices.emplace_back(x, y, 0.0f); }
void ofEndShape(bool close) {
    auto& g = graphics();
    // The renderer receives the list by reference and must use it before returning, because it is
    // cleared right after.
    renderer().drawPolygon(g.shapeVertices, close, g.style);
    // Cleared so that vertices added after ofEndShape without a new ofBeginShape are not joined to
    // the shape just drawn.
    g.shapeVertices.clear();
}

void ofBackgroundGradient(const ofColor& start, const ofColor& end, ofGradientMode mode) {
    renderer().drawBackgroundGradient(start, end, mode);
}

void ofDrawBitmapString(const std::string& text, float x, float y) {
    renderer().drawBitmapString(text, x, y, ofGetStyle());
}

void ofDrawBitmapStringHighlight(const std::string& text, int x, int y, const ofColor& background,
                                 const ofColor& foreground) {
    // Integer positions are widened to float for the renderer.
    renderer().drawBitmapStringHighlight(text, float(x), float(y), background, foreground,
                                         ofGetStyle());
}

ofRectangle ofGetCurrentViewport() {
    // Always the full window at the origin, whatever camera or viewport is in use.
    return ofRectangle(0.0f, 0.0f, float(ofGetWidth()), float(ofGetHeight()));
}
