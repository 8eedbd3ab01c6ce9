// Row growth of the mesh builder: the gates, the depth of each row, the
// joins between rows, the wrap at "Max Mesh Length", the clears, the vertex
// colours, and that no index ever names a vertex that does not exist.

#include "LogCapture.h"
#include "fftShapes.h"
#include "ofAppState.h"
#include "ofLog.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Color = ofColor_<unsigned char>;

// Every index names an existing vertex, triangles are whole, and each
// vertex has its one colour.
void expectSoundMesh(const ofMesh& mesh) {
    EXPECT_EQ(mesh.getNumIndices() % 3, 0u);
    EXPECT_EQ(mesh.getNumColors(), mesh.getNumVertices());
    for (std::uint32_t index : mesh.getIndices()) {
        ASSERT_LT(index, mesh.getNumVertices());
    }
}

void setBandsOf(fftShapes& shapes, int n, float value) {
    shapes.analyzer.numFFTBins = n;
    shapes.analyzer.spectrum.assign(static_cast<std::size_t>(n), value);
}

// A builder after setup of its parameters, with the analyser's result set
// by hand: n bands of one loud value, loudest value above the gate, and
// the loudest band out of the way so the colours follow the mapping.
void prepare(fftShapes& shapes) {
    shapes.setupGUI();
    shapes.sampleFrameSkip = 1;
    setBandsOf(shapes, 32, 20.0f);
    shapes.analyzer.loudestValue = 5.0f;
    shapes.analyzer.loudBand = 1000;
}

class GrowthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ofkit::appState().frameNum = 0;
        prepare(shapes);
    }
    void TearDown() override { ofkit::appState().frameNum = 0; }

    void setBands(int n, float value) { setBandsOf(shapes, n, value); }
    // One call of the row step; returns the indices it added.
    std::size_t buildRow() {
        const std::size_t before = shapes.mesh.getNumIndices();
        shapes.buildMainShape();
        return shapes.mesh.getNumIndices() >= before ? shapes.mesh.getNumIndices() - before : 0;
    }

    // Logged line i as "module: message".
    std::string logged(std::size_t i) const {
        return log.lines[i].module + ": " + log.lines[i].message;
    }

    fftShapes shapes;
    // Mapping warnings of deliberately bad values stay off the console.
    LogCapture log;
};

TEST_F(GrowthTest, GatesDecideWhetherARowIsAdded) {
    struct Case {
        const char* name;
        bool pause;
        int frame;
        int skip;
        float loudest;
        bool added;
    };
    const Case cases[] = {
        {"frame 0 passes any skip", false, 0, 2, 5.0f, true},
        {"odd frame with skip 2", false, 1, 2, 5.0f, false},
        {"even frame with skip 2", false, 2, 2, 5.0f, true},
        {"any frame with skip 1", false, 7, 1, 5.0f, true},
        {"frame 29 with skip 30", false, 29, 30, 5.0f, false},
        {"frame 60 with skip 30", false, 60, 30, 5.0f, true},
        {"exactly 1.0 is not loud enough", false, 0, 1, 1.0f, false},
        {"just above 1.0", false, 0, 1, 1.0000001f, true},
        {"silence", false, 0, 1, 0.0f, false},
        {"paused", true, 0, 1, 5.0f, false},
        {"paused beats everything", true, 2, 2, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shapes.reset();
        shapes.pauseMesh = c.pause;
        shapes.sampleFrameSkip = c.skip;
        shapes.analyzer.loudestValue = c.loudest;
        ofkit::appState().frameNum = c.frame;
        shapes.buildMainShape();
        EXPECT_EQ(shapes.rowCount, c.added ? 1 : 0);
        EXPECT_EQ(shapes.mesh.getNumVertices(), c.added ? 36u : 0u);
    }
}

TEST_F(GrowthTest, NormalisingForcesMaxVolumeToOneOnlyWhenARowIsAdded) {
    struct Case {
        const char* name;
        bool normalize;
        bool pause;
        float loudest;
        int maxVolumeAfter;
        int notifications;
    };
    const Case cases[] = {
        {"normalising, row added", true, false, 5.0f, 1, 1},
        {"normalising, paused", true, true, 5.0f, 80, 0},
        {"normalising, too quiet", true, false, 1.0f, 80, 0},
        {"not normalising", false, false, 5.0f, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shapes.maxVolume = 80;
        int notifications = 0;
        const int id = shapes.maxVolume.addListener([&notifications](int&) { ++notifications; });
        shapes.analyzer.normalize = c.normalize;
        shapes.pauseMesh = c.pause;
        shapes.analyzer.loudestValue = c.loudest;
        shapes.buildMainShape();
        EXPECT_EQ(shapes.maxVolume.get(), c.maxVolumeAfter);
        EXPECT_EQ(notifications, c.notifications);
        shapes.maxVolume.removeListener(id);
    }
}

// Each band's spike is Max Spike Size times the band value mapped from
// 0..Max Volume to 0..1 (unclamped), or times the band value itself while
// normalising; the row growth hands it to the layout. The Disc shows it
// plainly: band 0's own vertex (after the leading pair) stands at
// Spin Radius x Rad To Spike x Spike Scale Factor x spike = 5.6000004 spike.
TEST_F(GrowthTest, SpikeIsTheBandValueOverMaxVolumeTimesMaxSpikeSize) {
    struct Case {
        const char* name;
        bool normalize;
        int maxVolume;
        int maxSpikeSize;
        float bandValue;
        float height;
    };
    const Case cases[] = {
        {"band 50 of Max Volume 80", false, 80, 40, 50.0f, 140.00002f},
        {"normalised: the band value itself", true, 80, 40, 0.5f, 112.00001f},
        {"normalised: Max Volume plays no part", true, 80, 40, 50.0f, 11200.001f},
        {"Max Volume 200", false, 200, 40, 50.0f, 56.000004f},
        {"Max Spike Size 100", false, 80, 100, 50.0f, 350.00003f},
        {"above Max Volume: not clamped", false, 80, 40, 160.0f, 448.00003f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shapes.reset();
        shapes.shapeType = SHAPE_DISC;
        shapes.analyzer.normalize = c.normalize;
        shapes.maxVolume = c.maxVolume;
        shapes.maxSpikeSize = c.maxSpikeSize;
        setBands(32, c.bandValue);
        shapes.buildMainShape();
        ASSERT_EQ(shapes.mesh.getNumVertices(), 36u);
        EXPECT_FLOAT_EQ(shapes.mesh.getVertices()[2].y, c.height);
    }
}

using Layout = void (fftShapes::*)(int, float, int);

// "Select Type" picks the layout that each band's spike is handed to. The
// row is built at depth 150 of a Max Mesh Length of 600: a quarter turn
// (sin 1, cos 0) and a time fraction of 0.25, where the layouts part ways.
class SelectTypeTest : public GrowthTest {
protected:
    static constexpr int kRow = 16; // depth (16 - 1) x 10 = 150
    static constexpr int kDepth = 150;

    void SetUp() override {
        GrowthTest::SetUp();
        shapes.maxMeshLength = 600;
        setBands(32, 50.0f); // spike 40 x 50 / 80 = 25
        ofSetElapsedTimeOverride(1.0);
    }
    void TearDown() override {
        ofSetElapsedTimeOverride(-1.0);
        GrowthTest::TearDown();
    }

    std::vector<ofVec3f> grownRow(int type) {
        shapes.reset();
        shapes.shapeType = type;
        shapes.rowCount = kRow;
        shapes.buildMainShape();
        return shapes.mesh.getVertices();
    }

    // The row the layout lays out when called directly, band by band, with
    // one spike, in the state the row growth left behind.
    std::vector<ofVec3f> laidOutRow(Layout layout, float spike) {
        shapes.mesh.clear();
        shapes.rowCount = kRow;
        for (int i = 0; i < 32 * 20; i += 20) {
            (shapes.*layout)(i, spike, kDepth);
        }
        return shapes.mesh.getVertices();
    }
};

TEST_F(SelectTypeTest, EachTypeHandsTheSpikeToItsOwnLayout) {
    const Layout layouts[] = {&fftShapes::makeDisc,   &fftShapes::makeSpring,
                              &fftShapes::makePlane,  &fftShapes::makeCircular,
                              &fftShapes::makeSpiral, &fftShapes::makeCurvy,
                              &fftShapes::makeSpire,  &fftShapes::makeWavyDisc};
    struct Case {
        int type;
        const char* name;
        Layout layout; // nullptr: the ring, laid out by the row growth itself
        bool readsSpike;
        // One vertex of band 0 that its layout derives from the spike (or,
        // for the Plane and the ring, from what they read instead).
        std::size_t index;
        ofVec3f vertex;
    };
    const Case cases[] = {
        // Height 5.6000004 x 25; slid out by 2 x (32 x 20 / 2) x 0.25.
        {0, "Disc", &fftShapes::makeDisc, true, 2, {160.0f, 140.00002f, 0.0f}},
        // The radius 2 x 700 + 140, shifted along by ((32 + 1) x 20 + 1) x 0.25.
        {1, "Spring", &fftShapes::makeSpring, true, 2, {165.25f, 1540.0f, 0.0f}},
        // 40 x the band value 50 x Spike Scale Factor 1: the spike unused.
        {2, "Plane", &fftShapes::makePlane, false, 2, {0.0f, 2000.0f, 150.0f}},
        {3, "Circular", &fftShapes::makeCircular, true, 2, {0.0f, 1540.0f, 0.0f}},
        // 1540 shrunk by 0.25 / 7.
        {4, "Spiral", &fftShapes::makeSpiral, true, 2, {0.0f, 1485.0f, 0.0f}},
        // Swayed by 500 sin(1 s).
        {5, "Curvy", &fftShapes::makeCurvy, true, 2, {420.73550f, 1540.0f, 0.0f}},
        // Shifted along by 32 x 20 x 0.25, 1540 shrunk by 0.25 / 5.
        {6, "Spire", &fftShapes::makeSpire, true, 2, {160.0f, 1463.0f, 0.0f}},
        // The leading pair's top rides 10 sin(0.1 x 16) above the height.
        {7, "Wavy Disc", &fftShapes::makeWavyDisc, true, 1, {160.0f, 149.99576f, 0.0f}},
        // On the Spin Radius, band 0 at angle 0.
        {8, "Staff", nullptr, false, 0, {0.0f, 700.0f, 150.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ofVec3f> row = grownRow(c.type);
        ASSERT_GT(row.size(), c.index);
        EXPECT_NEAR(row[c.index].x, c.vertex.x, 1e-3f);
        EXPECT_NEAR(row[c.index].y, c.vertex.y, 1e-3f);
        EXPECT_NEAR(row[c.index].z, c.vertex.z, 1e-3f);

        const float spike = 25.0f;
        if (c.layout != nullptr) {
            EXPECT_EQ(row, laidOutRow(c.layout, spike)) << "not its layout with spike 25";
            if (c.readsSpike) {
                EXPECT_NE(row, laidOutRow(c.layout, 50.0f)) << "the band value is the spike";
            }
        }
        // And no other layout would have laid out the same row.
        for (Layout other : layouts) {
            if (other != c.layout) {
                EXPECT_NE(row, laidOutRow(other, spike));
            }
        }
    }
}

TEST_F(GrowthTest, RowsStartOneStepBehindZeroAfterAReset) {
    // The ring lays every vertex of a row at the row's depth.
    shapes.shapeType = SHAPE_STAFF;
    setBands(4, 20.0f);
    for (int spacing : {10, 3, 50}) {
        SCOPED_TRACE(spacing);
        shapes.reset();
        shapes.spaceBetweenTimePoints = spacing;
        for (int row = 0; row < 4; ++row) {
            shapes.buildMainShape();
            ASSERT_EQ(shapes.mesh.getNumVertices(), 4u * (row + 1));
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(shapes.mesh.getVertices()[4 * row + k].z, float((row - 1) * spacing));
            }
        }
    }
}

TEST_F(GrowthTest, TimeFractionIsDepthOverMaxMeshLength) {
    shapes.shapeType = SHAPE_STAFF;
    shapes.spaceBetweenTimePoints = 10;
    shapes.maxMeshLength = 10000;
    struct Case {
        int rowCount;
        float fraction;
    };
    // Slightly negative for the first row after a reset; unclamped.
    for (const Case c : {Case{0, -0.001f}, Case{1, 0.0f}, Case{501, 0.5f}, Case{999, 0.998f}}) {
        SCOPED_TRACE(c.rowCount);
        shapes.rowCount = c.rowCount;
        shapes.buildMainShape();
        EXPECT_FLOAT_EQ(shapes.timeFraction, c.fraction);
    }
}

TEST_F(GrowthTest, RingIsLaidOnTheSpinRadiusSineFirst) {
    shapes.shapeType = SHAPE_STAFF;
    shapes.meshSpacingWidth = 1;
    shapes.numBins = 4;
    shapes.spinRadius = 700.0f;
    setBands(4, 20.0f);
    shapes.rowCount = 1; // depth 0
    shapes.buildMainShape();
    ASSERT_EQ(shapes.mesh.getNumVertices(), 4u);
    const float expected[4][2] = {{0, 700}, {700, 0}, {0, -700}, {-700, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(shapes.mesh.getVertices()[k].x, expected[k][0], 1e-3) << k;
        EXPECT_NEAR(shapes.mesh.getVertices()[k].y, expected[k][1], 1e-3) << k;
        EXPECT_EQ(shapes.mesh.getVertices()[k].z, 0.0f);
    }
}

TEST_F(GrowthTest, FullRowsAreJoinedWith210ThenEvery222Indices) {
    const std::size_t expected[] = {0, 210, 222, 222, 222, 222};
    for (std::size_t row = 0; row < 6; ++row) {
        EXPECT_EQ(buildRow(), expected[row]) << "row " << row;
    }
    EXPECT_EQ(shapes.mesh.getNumVertices(), 6u * 36u);
    expectSoundMesh(shapes.mesh);
}

TEST_F(GrowthTest, JoinsFollowTheRowFormulasExactly) {
    // Two bands: rows of L = 6 vertices.
    setBands(2, 20.0f);
    buildRow();
    buildRow();
    const std::vector<std::uint32_t> second = {
        0, 1, 6, 1, 7, 6, 1, 2,  7, 2, 8, 7,  2, 3,  8,
        3, 9, 8, 3, 4, 9, 4, 10, 9, 4, 5, 10, 5, 11, 10,
    };
    EXPECT_EQ(shapes.mesh.getIndices(), second);

    buildRow();
    const std::vector<std::uint32_t> third = {
        // Four triangles: the first two repeat the strip's first two, the
        // last two close the band between the rows' ends.
        6,
        7,
        12,
        12,
        7,
        13,
        6,
        11,
        12,
        11,
        17,
        12,
        // The strip.
        6,
        7,
        12,
        7,
        13,
        12,
        7,
        8,
        13,
        8,
        14,
        13,
        8,
        9,
        14,
        9,
        15,
        14,
        9,
        10,
        15,
        10,
        16,
        15,
        10,
        11,
        16,
        11,
        17,
        16,
    };
    const std::vector<std::uint32_t>& all = shapes.mesh.getIndices();
    ASSERT_EQ(all.size(), second.size() + third.size());
    EXPECT_EQ(std::vector<std::uint32_t>(all.begin() + second.size(), all.end()), third);
}

TEST_F(GrowthTest, CounterWrapsAtMaxMeshLengthAndClearsTheMesh) {
    shapes.maxMeshLength = 200;
    std::size_t mostRows = 0;
    for (int call = 1; call <= 450; ++call) {
        shapes.buildMainShape();
        mostRows = std::max(mostRows, shapes.mesh.getNumVertices() / 36);
        if (call == 199) {
            EXPECT_EQ(shapes.rowCount, 199);
            EXPECT_EQ(shapes.mesh.getNumVertices(), 199u * 36u);
        }
        if (call == 200 || call == 400) {
            EXPECT_EQ(shapes.rowCount, 0) << call;
            EXPECT_EQ(shapes.mesh.getNumVertices(), 0u) << call;
            EXPECT_EQ(shapes.mesh.getNumIndices(), 0u) << call;
            EXPECT_EQ(shapes.timeFraction, 0.0f) << call;
        }
    }
    EXPECT_EQ(mostRows, 199u);
    // After the wrap the joins start over: nothing, then the strip alone.
    shapes.reset();
    EXPECT_EQ(buildRow(), 0u);
    EXPECT_EQ(buildRow(), 210u);
}

TEST_F(GrowthTest, LoweredMaxMeshLengthJoinsOldRowsByTheCounter) {
    for (int k = 0; k < 10; ++k) {
        buildRow();
    }
    ASSERT_EQ(shapes.rowCount, 10);
    shapes.maxMeshLength = 5;
    // Row 10 is still joined to row 9; the counter then goes on at 11 % 5.
    EXPECT_EQ(buildRow(), 222u);
    EXPECT_EQ(shapes.rowCount, 1);

    // Rows 1 to 4 by the counter: each join names two rows near the start,
    // while the new vertices at the end stay unjoined.
    struct Case {
        int counter;
        std::size_t indices;
    };
    for (const Case c : {Case{1, 210}, Case{2, 222}, Case{3, 222}}) {
        SCOPED_TRACE(c.counter);
        const std::size_t before = shapes.mesh.getNumIndices();
        EXPECT_EQ(buildRow(), c.indices);
        const std::vector<std::uint32_t>& all = shapes.mesh.getIndices();
        for (std::size_t k = before; k < all.size(); ++k) {
            EXPECT_GE(all[k], (c.counter - 1) * 36u);
            EXPECT_LT(all[k], (c.counter + 1) * 36u);
        }
        EXPECT_EQ(shapes.mesh.getNumVertices(), (11u + c.counter) * 36u);
        expectSoundMesh(shapes.mesh);
    }
    // The row at counter 4 brings it to 5 % 5: the mesh starts again.
    shapes.buildMainShape();
    EXPECT_EQ(shapes.rowCount, 0);
    EXPECT_EQ(shapes.mesh.getNumVertices(), 0u);
}

TEST_F(GrowthTest, NoIndexEverNamesAMissingVertex) {
    struct Case {
        const char* name;
        // Called before each of the rows; may change anything.
        std::function<void(fftShapes&, int row)> before;
    };
    const Case cases[] = {
        {"zero first band every other row",
         [](fftShapes& t, int row) { t.analyzer.spectrum[0] = row % 2 ? 0.0f : 20.0f; }},
        {"zero last band now and then",
         [](fftShapes& t, int row) { t.analyzer.spectrum.back() = row % 3 == 1 ? 0.0f : 20.0f; }},
        {"zero spikes at both ends from the first row",
         [](fftShapes& t, int) {
             t.analyzer.spectrum.front() = 0.0f;
             t.analyzer.spectrum.back() = 0.0f;
         }},
        {"ring rows", [](fftShapes& t, int) { t.shapeType = SHAPE_STAFF; }},
        {"ring and disc rows without a clear",
         [](fftShapes& t, int row) { t.shapeType = row % 2 ? SHAPE_STAFF : SHAPE_DISC; }},
        {"selector 9: empty rows", [](fftShapes& t, int) { t.shapeType = 9; }},
        {"selector -1 between disc rows",
         [](fftShapes& t, int row) { t.shapeType = row % 4 == 2 ? -1 : SHAPE_DISC; }},
        {"depth step 0", [](fftShapes& t, int) { t.spaceBetweenTimePoints = 0; }},
        {"depth step 0 for a while",
         [](fftShapes& t, int row) { t.spaceBetweenTimePoints = row < 5 ? 0 : 10; }},
        {"spacing width 0", [](fftShapes& t, int) { t.meshSpacingWidth = 0; }},
        {"spacing width -5", [](fftShapes& t, int) { t.meshSpacingWidth = -5; }},
        {"spacing width past the int range",
         [](fftShapes& t, int) { t.meshSpacingWidth = INT_MAX; }},
        {"depth step past the int range",
         [](fftShapes& t, int) { t.spaceBetweenTimePoints = INT_MAX; }},
        {"Max Mesh Length lowered below the counter",
         [](fftShapes& t, int row) {
             if (row == 20) {
                 t.maxMeshLength = 7;
             }
         }},
        {"Max Mesh Length 0", [](fftShapes& t, int) { t.maxMeshLength = 0; }},
        {"Max Mesh Length -3", [](fftShapes& t, int) { t.maxMeshLength = -3; }},
        {"frame skip 0", [](fftShapes& t, int) { t.sampleFrameSkip = 0; }},
        {"frame skip -2", [](fftShapes& t, int) { t.sampleFrameSkip = -2; }},
        {"plane with no spike scale",
         [](fftShapes& t, int) {
             t.shapeType = SHAPE_PLANE;
             t.spikeScaleFactor = 0.0f;
         }},
        {"band count changed without a clear",
         [](fftShapes& t, int row) { setBandsOf(t, row % 2 ? 8 : 12, 20.0f); }},
        {"spectrum shorter than the band count",
         [](fftShapes& t, int) {
             t.analyzer.numFFTBins = 32;
             t.analyzer.spectrum.assign(10, 20.0f);
         }},
        {"mesh emptied behind the builder's back",
         [](fftShapes& t, int row) {
             if (row == 10 || row == 11) {
                 t.mesh.clear();
             }
         }},
        {"Max Volume 0", [](fftShapes& t, int) { t.maxVolume = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fftShapes shapes;
        prepare(shapes);
        for (int row = 0; row < 40; ++row) {
            c.before(shapes, row);
            ofkit::appState().frameNum = row;
            shapes.buildMainShape();
            expectSoundMesh(shapes.mesh);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST_F(GrowthTest, RowsOfOneShorterLengthAreStillJoined) {
    struct Case {
        const char* name;
        int type;
        bool zeroEnds;
        std::size_t rowLength;
    };
    // n = 32 bands: rings of n; disc rows without either edge pair, n.
    const Case cases[] = {
        {"ring", SHAPE_STAFF, false, 32},
        {"disc with silent ends", SHAPE_DISC, true, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shapes.reset();
        shapes.shapeType = c.type;
        if (c.zeroEnds) {
            shapes.analyzer.spectrum.front() = 0.0f;
            shapes.analyzer.spectrum.back() = 0.0f;
        }
        const std::size_t strip = 6 * (c.rowLength - 1);
        EXPECT_EQ(buildRow(), 0u);
        EXPECT_EQ(buildRow(), strip);
        EXPECT_EQ(buildRow(), 12 + strip);
        EXPECT_EQ(shapes.mesh.getNumVertices(), 3 * c.rowLength);
        // The third row's four triangles start at the second row's first
        // vertex and the third row's.
        const std::uint32_t e = static_cast<std::uint32_t>(c.rowLength);
        const std::uint32_t g = 2 * e;
        const std::vector<std::uint32_t>& all = shapes.mesh.getIndices();
        const std::vector<std::uint32_t> four(all.begin() + strip, all.begin() + strip + 12);
        EXPECT_EQ(four, (std::vector<std::uint32_t>{e, e + 1, g, g, e + 1, g + 1, e, e + e - 1, g,
                                                    e + e - 1, g + e - 1, g}));
        expectSoundMesh(shapes.mesh);
    }
}

TEST_F(GrowthTest, BadDivisorsAreReportedOnceEach) {
    shapes.shapeType = SHAPE_STAFF;
    shapes.sampleFrameSkip = 0;
    shapes.maxMeshLength = 0;
    for (int frame = 0; frame < 5; ++frame) {
        ofkit::appState().frameNum = frame;
        shapes.buildMainShape();
        // With no wrap length the mesh starts again after every row.
        EXPECT_EQ(shapes.rowCount, 0);
        EXPECT_EQ(shapes.mesh.getNumVertices(), 0u);
    }
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(logged(0),
              "fftShapes: \"Sample frame skip\" 0 is below 1; a row may be added on every "
              "frame");
    EXPECT_EQ(logged(1),
              "fftShapes: \"Max Mesh Length\" 0 is below 1; the mesh is cleared after every row");

    // Back to sound values and then the same bad value again: reported anew.
    shapes.sampleFrameSkip = 1;
    shapes.maxMeshLength = 200;
    shapes.buildMainShape();
    shapes.maxMeshLength = 0;
    shapes.buildMainShape();
    shapes.buildMainShape();
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(logged(2),
              "fftShapes: \"Max Mesh Length\" 0 is below 1; the mesh is cleared after every row");
}

TEST_F(GrowthTest, ShapeNameFollowsTheSelectorAndAChangeClears) {
    struct Case {
        int type;
        const char* name;
    };
    const Case cases[] = {{0, "Disc"},        {1, "Spring"},   {2, "Plane"},  {3, "Circular"},
                          {4, "Spiral"},      {5, "Curvy"},    {6, "Spire"},  {7, "Wavy Disc"},
                          {8, "Staff"},       {9, "Staff"},    {-1, "Staff"}, {INT_MIN, "Staff"},
                          {INT_MAX, "Staff"}, {7, "Wavy Disc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        shapes.shapeType = SHAPE_DISC;
        shapes.setShapeTypeString();
        buildRow();
        buildRow();
        ASSERT_EQ(shapes.rowCount, 2);
        shapes.shapeType = c.type;
        shapes.setShapeTypeString();
        EXPECT_EQ(shapes.shapeTypeName.get(), c.name);
        const bool changed = c.type != SHAPE_DISC;
        EXPECT_EQ(shapes.rowCount, changed ? 0 : 2);
        EXPECT_EQ(shapes.mesh.getNumVertices(), changed ? 0u : 72u);
        EXPECT_EQ(shapes.lastShapeType, c.type);
        shapes.reset();
    }
}

TEST_F(GrowthTest, ResetEmptiesTheMeshAndStartsTheJoinsOver) {
    for (int k = 0; k < 5; ++k) {
        buildRow();
    }
    shapes.reset();
    EXPECT_EQ(shapes.rowCount, 0);
    EXPECT_EQ(shapes.timeFraction, 0.0f);
    EXPECT_EQ(shapes.mesh.getNumVertices(), 0u);
    EXPECT_EQ(shapes.mesh.getNumIndices(), 0u);
    EXPECT_EQ(buildRow(), 0u);
    EXPECT_EQ(buildRow(), 210u);
}

class VertexColorTest : public GrowthTest {
protected:
    // The colour that colorVertices adds for band position i.
    ofColor_<float> colorAt(int i) {
        shapes.colorVertices(i);
        return shapes.mesh.getColors().back();
    }
};

TEST_F(VertexColorTest, BandValueMapsFromQuietToLoudWrappingAtEightBits) {
    struct Case {
        const char* name;
        Color quiet, loud;
        int maxVolume;
        float value;
        Color expected;
    };
    const Color black(0.0f, 255.0f), white(255.0f, 255.0f);
    const Case cases[] = {
        {"half way", black, white, 80, 40.0f, Color(127.0f, 255.0f)},
        {"above Max Volume wraps: 318.75 -> 62", black, white, 80, 100.0f, Color(62.0f, 255.0f)},
        {"exactly 256 -> 0", black, Color(1.0f, 255.0f), 1, 256.0f, Color(0.0f, 255.0f)},
        {"300 -> 44", black, Color(1.0f, 255.0f), 1, 300.0f, Color(44.0f, 255.0f)},
        {"below zero wraps: -245 -> 11", Color(10.0f, 255.0f), black, 80, 2040.0f,
         Color(11.0f, 255.0f)},
        {"outside the int range -> 0", black, white, 80, 1e10f, Color(0.0f, 255.0f)},
        {"per channel", Color(0.0f, 61.0f, 245.0f, 255.0f), Color(245.0f, 184.0f, 0.0f, 255.0f), 80,
         20.0f, Color(61.0f, 91.0f, 183.0f, 255.0f)},
        {"alpha of the colours is not used", Color(0.0f, 0.0f, 0.0f, 0.0f),
         Color(255.0f, 255.0f, 255.0f, 7.0f), 80, 40.0f, Color(127.0f, 255.0f)},
        {"Max Volume 0 gives the quiet colour", Color(10.0f, 20.0f, 30.0f, 255.0f), white, 0, 5.0f,
         Color(10.0f, 20.0f, 30.0f, 255.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shapes.quietColor = c.quiet;
        shapes.loudColor = c.loud;
        shapes.maxVolume = c.maxVolume;
        setBands(32, c.value);
        const ofColor_<float> got = colorAt(0);
        const ofColor_<float> want(c.expected);
        EXPECT_EQ(got.r, want.r);
        EXPECT_EQ(got.g, want.g);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.a, 1.0f);
    }
}

TEST_F(VertexColorTest, DefaultColoursGiveTheDocumentedGreys) {
    setBands(32, 40.0f);
    EXPECT_EQ(colorAt(0).r, 0.49803925f);
    setBands(32, 100.0f);
    EXPECT_EQ(colorAt(0).g, 0.24313727f);
}

TEST_F(VertexColorTest, BandIsPositionOverSpacingAndTheLoudestGetsThePeakColour) {
    shapes.meshSpacingWidth = 20;
    shapes.analyzer.spectrum = std::vector<float>(32, 0.0f);
    shapes.analyzer.spectrum[2] = 40.0f;
    shapes.peakFloatColor = ofColor_<float>(1.0f, 0.64705884f, 0.0f, 1.0f);
    struct Case {
        int i;
        int loudBand;
        float red;
    };
    const Case cases[] = {
        {45, 7, 0.49803925f},                // band 2 by integer division
        {59, 7, 0.49803925f}, {60, 7, 0.0f}, // band 3
        {40, 2, 1.0f},                       // band 2 is the loudest: the peak colour
        {0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        shapes.analyzer.loudBand = c.loudBand;
        const ofColor_<float> got = colorAt(c.i);
        EXPECT_EQ(got.r, c.red);
        if (c.red == 1.0f) {
            EXPECT_EQ(got.g, 0.64705884f);
            EXPECT_EQ(got.b, 0.0f);
        }
    }
}

} // namespace

// The whole frame update over the real analyser, fed a loud sine through the
// FFT front end as the audio thread would.
class FrameUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ofkit::appState().frameNum = 0;
        ofSetLogSink([](ofLogLevel, const std::string&, const std::string&) {});
        shapes.setup();
        // The ring gives rows of exactly one vertex per band.
        shapes.shapeType = SHAPE_STAFF;
        shapes.sampleFrameSkip = 1;
    }
    void TearDown() override {
        ofSetLogSink({});
        ofkit::appState().frameNum = 0;
    }

    void feedSine(float amplitude, float hertz) {
        std::vector<float> block(256);
        for (int b = 0; b < 64; ++b) {
            for (int k = 0; k < 256; ++k) {
                const double t = double(b * 256 + k) / 48000.0;
                block[k] = amplitude * float(std::sin(2.0 * M_PI * hertz * t));
            }
            shapes.analyzer.fft.audioReceived(block.data(), 256, 1);
        }
    }
    void updateAtFrame(int frame) {
        ofkit::appState().frameNum = frame;
        shapes.update();
    }

    fftShapes shapes;
};

TEST_F(FrameUpdateTest, SilenceGrowsNothing) {
    for (int frame = 0; frame < 4; ++frame) {
        updateAtFrame(frame);
    }
    EXPECT_EQ(shapes.mesh.getNumVertices(), 0u);
    EXPECT_EQ(shapes.rowCount, 0);
    EXPECT_EQ(shapes.shapeTypeName.get(), "Staff");
}

TEST_F(FrameUpdateTest, BandCountChangeClearsAndThatUpdatesRowHasTheNewCount) {
    feedSine(0.5f, 1000.0f);
    updateAtFrame(0);
    updateAtFrame(1);
    ASSERT_EQ(shapes.rowCount, 2);
    ASSERT_EQ(shapes.mesh.getNumVertices(), 64u);

    shapes.numBins = 48;
    updateAtFrame(2);
    EXPECT_EQ(shapes.analyzer.getNumFFTbins(), 48);
    EXPECT_EQ(shapes.lastNumFFTBins, 48);
    EXPECT_EQ(shapes.rowCount, 1);
    EXPECT_EQ(shapes.mesh.getNumVertices(), 48u);
    EXPECT_EQ(shapes.mesh.getNumIndices(), 0u);
}

TEST_F(FrameUpdateTest, ShapeChangeClearsAtTheStartOfTheNextUpdate) {
    feedSine(0.5f, 1000.0f);
    shapes.shapeType = SHAPE_PLANE;
    updateAtFrame(0);
    updateAtFrame(1);
    ASSERT_EQ(shapes.rowCount, 2);
    shapes.shapeType = SHAPE_CURVY;
    updateAtFrame(2);
    EXPECT_EQ(shapes.shapeTypeName.get(), "Curvy");
    EXPECT_EQ(shapes.rowCount, 1);
    EXPECT_EQ(shapes.mesh.getNumIndices(), 0u);
}

TEST_F(FrameUpdateTest, PanelValuesReachTheAnalyserAfterItsUpdate) {
    feedSine(0.5f, 1000.0f);
    shapes.percentageOfFFT = 0.2f;
    shapes.historyLength = 300;
    shapes.maxVolume = 200;
    shapes.normalizeOverHistory = true;
    updateAtFrame(0);
    EXPECT_EQ(shapes.analyzer.fftPercentage, 0.2f);
    EXPECT_EQ(shapes.analyzer.historySize, 300);
    EXPECT_TRUE(shapes.analyzer.getNormalized());
    // The row of this update already normalises and forces Max Volume to 1;
    // the analyser was handed 200 before that and gets 1 next time.
    EXPECT_EQ(shapes.rowCount, 1);
    EXPECT_EQ(shapes.maxVolume.get(), 1);
    EXPECT_EQ(shapes.analyzer.volumeRange, 200);
    updateAtFrame(1);
    EXPECT_EQ(shapes.analyzer.volumeRange, 1);

    // Switching normalising off leaves Max Volume at 1.
    shapes.normalizeOverHistory = false;
    updateAtFrame(2);
    updateAtFrame(3);
    EXPECT_EQ(shapes.maxVolume.get(), 1);
}

TEST_F(FrameUpdateTest, LoudestBandTakesThePeakColourWithoutItsAlpha) {
    feedSine(0.5f, 1000.0f);
    shapes.peakColor = ofColor_<unsigned char>(255.0f, 165.0f, 0.0f, 7.0f);
    updateAtFrame(0);
    EXPECT_EQ(shapes.peakFloatColor.r, 1.0f);
    EXPECT_EQ(shapes.peakFloatColor.g, 0.64705884f);
    EXPECT_EQ(shapes.peakFloatColor.b, 0.0f);
    EXPECT_EQ(shapes.peakFloatColor.a, 1.0f);

    ASSERT_EQ(shapes.mesh.getNumColors(), 32u);
    const int loud = static_cast<int>(shapes.analyzer.getLoudBand());
    ASSERT_GT(loud, 0);
    const ofColor_<float>& peak = shapes.mesh.getColors()[static_cast<std::size_t>(loud)];
    EXPECT_EQ(peak.g, 0.64705884f);
    // Its neighbours follow the quiet-to-loud mapping instead.
    EXPECT_NE(shapes.mesh.getColors()[static_cast<std::size_t>(loud - 1)].g, 0.64705884f);
}
