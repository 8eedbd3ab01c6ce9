// The mesh builder's debug overlay, drawn over the 3D view in window pixels
// once per frame while "Show Debug" is on: the analyser's text and the vertex
// count, the band bars, the column of four history graphs at the right edge,
// the growth progress bar, the time line and the key help.
//
// Leaves fill on, alpha blending on, rectangle mode corner, colour grey 80
// and the matrix as it found it.

#include "fftShapes.h"

#include "ofAppState.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

#include <string>

namespace {

// The graph column: 200 x 200 boxes stacked from the top at x 1080, which
// fills the right-hand 200 pixels of the 1280 x 800 window the program asks
// for; it keeps these positions in a larger window.
constexpr float kGraphColumnX = 1080.0f;
constexpr float kGraphSize = 200.0f;

// At 60 frames a second and the default frame skip of 2 the mesh gains at
// most 30 rows a second; the time line counts every row as 1/30 second.
constexpr float kRowsPerMinute = 1800.0f;

const std::string kHelpText = "Press 's' to save, 'r' to reset, 'c' to change color scheme\n"
                              "Click/drag to move, right click and drag to zoom, \n"
                              "Double click to reset view\n"
                              "1 to Pause iTunes, 2 to Play iTunes,  ";

} // namespace

void fftShapes::drawDebug() {
    // Kept between frames so that the two built texts reuse their storage.
    // Main thread only, like all drawing.
    static std::string text;

    ofPushMatrix();
    ofTranslate(100.0f, 0.0f, 0.0f);
    analyzer.drawDebug();
    text.assign("Num Mesh Vertices: ");
    text += ofToString(static_cast<unsigned long>(mesh.getNumVertices()));
    ofDrawBitmapStringHighlight(text, 250, 240, ofColor_<unsigned char>::black,
                                ofColor_<unsigned char>::white);
    ofPopMatrix();

    if (showBars) {
        analyzer.drawBars();
    }

    // Outlines in whatever colour and line width the mesh pass left (white).
    ofNoFill();
    for (int box = 0; box < 4; ++box) {
        ofRect(kGraphColumnX, kGraphSize * static_cast<float>(box), kGraphSize, kGraphSize);
    }

    analyzer.drawHistoryGraph(ofVec3f(kGraphColumnX, 0.0f, 0.0f), FFT_RANGE_LOW);
    analyzer.drawHistoryGraph(ofVec3f(kGraphColumnX, 200.0f, 0.0f), FFT_RANGE_MID);
    analyzer.drawHistoryGraph(ofVec3f(kGraphColumnX, 400.0f, 0.0f), FFT_RANGE_HIGH);
    analyzer.drawHistoryGraph(ofVec3f(kGraphColumnX, 600.0f, 0.0f), FFT_RANGE_MAX_VOLUME);

    // The graphs leave the colour white for the labels.
    ofDrawBitmapString("LOW", 1100.0f, 20.0f);
    ofDrawBitmapString("HIGH", 1100.0f, 420.0f);
    ofDrawBitmapString("MID", 1100.0f, 220.0f);
    ofDrawBitmapString("MAX VOLUME", 1100.0f, 620.0f);

    const int width = ofGetWidth();
    const int height = ofGetHeight();
    const int meshLength = maxMeshLength;

    // Not clamped: after "Max Mesh Length" is lowered below the row count
    // the bar runs past the window until the mesh starts again.
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofEnableAlphaBlending();
    ofSetColor(255, 255, 255, 127);
    ofRect(0.0f, static_cast<float>(height - 80),
           ofMap(static_cast<float>(rowCount), 0.0f, static_cast<float>(meshLength), 0.0f,
                 static_cast<float>(width)),
           30.0f);

    const float elapsedSeconds = static_cast<float>(rowCount) / kRowsPerMinute * 60.0f;
    ofSetColor(80);
    text.assign("Time Pos: ");
    text += ofToString(rowCount);
    text += "/";
    text += ofToString(meshLength);
    text += "  Time Elapsed: ";
    text += ofToString(elapsedSeconds, 2);
    text += "sec";
    ofDrawBitmapString(text, 20.0f, static_cast<float>(height - 60));

    ofDrawBitmapString(kHelpText, 400.0f, static_cast<float>(height - 80));
}
