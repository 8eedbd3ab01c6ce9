/*
 * Opens a 1280 by 800 OpenGL window, then runs a new ofApp in it.
 */
#include "ofApp.h"
#include "ofAppRunner.h"

#include <memory>

int main() {
    ofSetupOpenGL(1280, 800, OF_WINDOW);
    ofRunApp(std::make_unique<ofApp>());
    return 0;
}
