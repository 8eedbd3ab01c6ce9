#pragma once
// The application: owns the mesh builder and the control panel, sets both
// up, updates and draws them every frame and answers the keyboard.

#include "fftShapes.h"
#include "ofBaseApp.h"
#include "ofxPanel.h"

class ofApp : public ofBaseApp {
public:
    ~ofApp() override = default;
    void setup() override;
    void update() override;
    void draw() override;
    void keyPressed(int key) override;

    fftShapes shapes;
    ofxPanel gui;
};
