// The mesh through the builder's own mouse camera, then the debug overlay.

#include "fftShapes.h"

#include "ofGraphics.h"

void fftShapes::draw() {
    ofEnableDepthTest();
    cam.begin(ofGetCurrentViewport());
    ofPushMatrix();
    if (shapeType == SHAPE_PLANE) {
        // The plane grows towards the viewer; this keeps its newest rows in
        // view. It comes before the scale, so the offset is in unscaled units.
        const double z = meshZ.get() + rowCount * -1.15;
        ofTranslate(static_cast<float>(meshX.get()), static_cast<float>(meshY.get()),
                    static_cast<float>(z));
    }
    const float s = scaleMesh;
    ofScale(s, s, s);
    ofSetColor(255);
    if (showWireframe) {
        mesh.drawWireframe();
    } else {
        mesh.draw();
    }
    ofPopMatrix();
    cam.end();
    ofDisableDepthTest();
    if (showDebug) {
        drawDebug();
    }
}
