#pragma once
// The mesh builder: holds the analyser, the growing mesh, its camera and the
// parameter groups behind the control panel; once per frame it grows the
// mesh by one row of vertices laid out in the selected shape and coloured
// by loudness, and draws it.
//
// Main thread only. The member functions are split by job across
// fftShapes_*.cpp: parameters, growth and drawing, layouts, debug overlay,
// export.

#include "SpectrumAnalyzer.h"
#include "ofColor.h"
#include "ofEasyCam.h"
#include "ofMesh.h"
#include "ofParameter.h"

#include <cstddef>
#include <string>

// The shape selector's values ("Select Type").
enum ShapeType {
    SHAPE_DISC = 0,
    SHAPE_SPRING = 1,
    SHAPE_PLANE = 2,
    SHAPE_CIRCULAR = 3,
    SHAPE_SPIRAL = 4,
    SHAPE_CURVY = 5,
    SHAPE_SPIRE = 6,
    SHAPE_WAVY_DISC = 7,
    SHAPE_STAFF = 8, // the ring; only a settings file selects it
};

class fftShapes {
public:
    // Parameters (fftShapes_parameters.cpp).
    void setup();
    void setupGUI();
    ofParameterGroup getParameters();
    void setShowDebug(bool show);
    void setPauseMesh(bool pause);
    void setColorScheme(int scheme);

    // Growth and drawing (fftShapes_growth.cpp, fftShapes_draw.cpp).
    void update();
    void setShapeTypeString();
    void reset();
    void buildMainShape();
    void connectIndices();
    void colorVertices(int i);
    void draw();

    // Layouts, one call per band: band position i, spike, row depth z.
    void makeDisc(int i, float spike, int z);
    void makeSpring(int i, float spike, int z);
    void makePlane(int i, float spike, int z);
    void makeCircular(int i, float spike, int z);
    void makeSpiral(int i, float spike, int z);
    void makeCurvy(int i, float spike, int z);
    void makeSpire(int i, float spike, int z);
    void makeWavyDisc(int i, float spike, int z);

    // Debug overlay (fftShapes_debug.cpp) and export (fftShapes_export.cpp).
    void drawDebug();
    void saveToFile();

    // Members, in declaration order.
    ofEasyCam cam;
    SpectrumAnalyzer analyzer;
    ofMesh mesh;
    ofParameterGroup parameters;
    ofParameterGroup soundParams;
    ofParameterGroup colorControls;
    ofParameterGroup shapeControls;
    ofParameterGroup shapeSelect;
    ofParameterGroup camPositionControls;
    ofParameter<int> numBins;
    ofParameter<int> maxVolume;
    int lastNumFFTBins = 0;
    ofParameter<float> percentageOfFFT;
    ofParameter<float> exponentCurve;
    ofParameter<float> scaleMesh;
    ofParameter<float> spinSpeed;
    ofParameter<float> spinRadius;
    ofParameter<float> spikeScaleFactor;
    ofParameter<float> radToSpike;
    ofParameter<int> meshSpacingWidth;
    ofParameter<int> spaceBetweenTimePoints;
    ofParameter<int> maxMeshLength;
    ofParameter<int> thickness;
    ofParameter<int> maxSpikeSize;
    ofParameter<int> historyLength;
    ofParameter<int> sampleFrameSkip;
    ofParameter<int> meshX;
    ofParameter<int> meshY;
    ofParameter<int> meshZ;
    ofParameter<bool> showDebug;
    ofParameter<bool> autoResetMesh;
    ofParameter<bool> normalizeOverHistory;
    ofParameter<bool> showBars;
    ofParameter<bool> showWireframe;
    ofParameter<bool> pauseMesh;
    ofParameter<int> shapeType;
    int lastShapeType = 0;
    ofParameter<std::string> shapeTypeName;
    ofParameter<ofColor_<unsigned char>> peakColor;
    ofParameter<ofColor_<unsigned char>> bottomColor;
    ofParameter<ofColor_<unsigned char>> quietColor;
    ofParameter<ofColor_<unsigned char>> loudColor;
    ofColor_<float> peakFloatColor = ofColor_<float>(1.0f, 1.0f, 1.0f, 1.0f);
    int rowCount = 0;
    float timeFraction = 0.0f;

    // Where the newest two rows lie in the mesh, so that joins never name a
    // vertex that does not exist (see connectIndices). Kept by
    // buildMainShape; emptied with the mesh.
    struct RowTrack {
        std::size_t previousStart = 0;
        std::size_t previousLength = 0;
        bool hasPrevious = false;
        std::size_t newStart = 0;
        std::size_t newLength = 0;
        // Every row since the last clear held exactly n + 4 vertices, so
        // that row k starts at vertex k * (n + 4).
        bool allFullLength = true;
    };
    RowTrack rowTrack;

    // The divisor values seen last, so that a value below 1 is reported on
    // the console once when it appears, not every frame.
    int reportedFrameSkip = 1;
    int reportedMeshLength = 1;

private:
    // rowCount 0, mesh cleared, timeFraction 0 (and the row track emptied).
    void clearMesh();
    void beginRow();
    void endRow();
};
