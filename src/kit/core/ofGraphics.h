#pragma once
// 2D and 3D drawing calls. They keep the drawing style (colour, fill, rectangle
// mode, line width, alpha blending) and hand every shape, with the style in
// force, to the current renderer: the GL renderer in the program, a recording
// renderer in tests, a null renderer (draws nothing) when none is set.
// Window coordinates: origin at the top left, x right, y down.
// Main thread only.

#include "ofColor.h"
#include "ofRectangle.h"
#include "ofVec3f.h"

#include <glm/mat4x4.hpp>

#include <string>
#include <vector>

class ofMesh;

enum ofRectMode { OF_RECTMODE_CORNER = 0, OF_RECTMODE_CENTER = 1 };
enum ofGradientMode { OF_GRADIENT_LINEAR = 0, OF_GRADIENT_CIRCULAR = 1, OF_GRADIENT_BAR = 2 };
enum ofFillFlag { OF_OUTLINE = 0, OF_FILLED = 1 };

struct ofStyle {
    ofColor color = ofColor(255.0f, 255.0f, 255.0f, 255.0f);
    bool fill = true;
    ofRectMode rectMode = OF_RECTMODE_CORNER;
    float lineWidth = 1.0f;
    // The kit turns alpha blending on once the context is ready.
    bool blending = true;

    bool operator==(const ofStyle& o) const {
        return color == o.color && fill == o.fill && rectMode == o.rectMode &&
               lineWidth == o.lineWidth && blending == o.blending;
    }
};

// A drawing backend. Positions are in the current model-view space; the
// renderer keeps the matrix stack. Every draw receives the style in force.
class ofBaseRenderer {
public:
    virtual ~ofBaseRenderer() = default;

    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void scale(float x, float y, float z) = 0;
    virtual void setDepthTest(bool on) = 0;

    // Corner or centre per style.rectMode; a negative height extends upward.
    virtual void drawRect(float x, float y, float w, float h, const ofStyle& style) = 0;
    virtual void drawLine(float x1, float y1, float x2, float y2, const ofStyle& style) = 0;
    virtual void drawCircle(float x, float y, float radius, const ofStyle& style) = 0;
    // A polygon that need not be convex, filled (tessellated) while style.fill.
    virtual void drawPolygon(const std::vector<ofVec3f>& vertices, bool close,
                             const ofStyle& style) = 0;
    // The kit's 8 x 13 bitmap font, in style.color; "\n" starts a new line below.
    virtual void drawBitmapString(const std::string& text, float x, float y,
                                  const ofStyle& style) = 0;
    // Text in `foreground` on a box in `background`; leaves the style as it was.
    virtual void drawBitmapStringHighlight(const std::string& text, float x, float y,
                                           const ofColor& background, const ofColor& foreground,
                                           const ofStyle& style) = 0;
    // Covers the whole window; writes no depth.
    virtual void drawBackgroundGradient(const ofColor& start, const ofColor& end,
                                        ofGradientMode mode) = 0;
    virtual void drawMesh(const ofMesh& mesh, bool wireframe, const ofStyle& style) = 0;

    // Replaces the projection and model-view for 3D drawing over `viewport`
    // until endCamera, which restores both.
    virtual void beginCamera(const glm::mat4& projection, const glm::mat4& modelView,
                             const ofRectangle& viewport) = 0;
    virtual void endCamera() = 0;
};

// Never null. Not owned: the caller keeps the renderer alive while it is current.
ofBaseRenderer& ofGetCurrentRenderer();
void ofSetCurrentRenderer(ofBaseRenderer* renderer); // nullptr: the null renderer

// Style.
const ofStyle& ofGetStyle();
void ofSetStyle(const ofStyle& style);
void ofPushStyle();
void ofPopStyle();
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);
void ofSetColor(int gray);                       // alpha 255
void ofSetColor(int r, int g, int b);            // alpha 255
void ofSetColor(int r, int g, int b, int alpha);
void ofFill();
void ofNoFill();
void ofSetRectMode(ofRectMode mode);
inline void ofSetRectMode(int mode) { ofSetRectMode(static_cast<ofRectMode>(mode)); }
void ofSetLineWidth(float width);
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();

// Matrix.
void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0.0f);
void ofScale(float x, float y, float z = 1.0f);

// Depth test around 3D drawing.
void ofEnableDepthTest();
void ofDisableDepthTest();

// Shapes.
void ofRect(float x, float y, float w, float h);
void ofLine(float x1, float y1, float x2, float y2);
void ofCircle(float x, float y, float radius);
void ofBeginShape();
void ofVertex(float x, float y);
void ofEndShape(bool close = false);
void ofBackgroundGradient(const ofColor& start, const ofColor& end,
                          ofGradientMode mode = OF_GRADIENT_CIRCULAR);

// Text in the bitmap font.
void ofDrawBitmapString(const std::string& text, float x, float y);
void ofDrawBitmapStringHighlight(const std::string& text, int x, int y,
                                 const ofColor& background = ofColor::black,
                                 const ofColor& foreground = ofColor::white);

// The whole window, from the current size.
ofRectangle ofGetCurrentViewport();
