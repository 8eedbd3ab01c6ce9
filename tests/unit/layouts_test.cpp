// The eight shape layouts, one row at a time: worked figures for each family
// (tubes, discs, plane), computed by hand from the layouts' formulas in
// single precision, with the fixed colours of the edge vertices, and the
// row lengths that the joining of rows relies on.

#include "fftShapes.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Layout = void (fftShapes::*)(int, float, int);

// One expected vertex of a row. The two coordinates of the plane in which a
// layout turns its rows come from sinf/cosf and are compared within
// `turnTolerance`; the third is exact arithmetic and compared to float
// precision.
struct VertexCheck {
    std::size_t index;
    float x, y, z;
};

// An expected edge colour, as the 8-bit channels the layout fixes.
struct ColourCheck {
    std::size_t index;
    int r, g, b;
};

struct RowCase {
    const char* name;
    Layout layout;
    float tau;
    int z;
    float spike;      // every band but the first and the last
    float firstSpike; // band 0
    float lastSpike;  // band n - 1
    std::size_t rowSize;
    std::vector<VertexCheck> vertices;
    std::vector<ColourCheck> colours;
    // Panel values and growth state that differ from the defaults.
    int rowCount = 0;
    double elapsedSeconds = 0.0;
    float spikeScale = 1.0f;
    int bands = 32;
    int spacing = 20;
    // Band values for the Plane, which reads them instead of the spike;
    // every other band holds 0.5.
    std::vector<std::pair<int, float>> bandValues = {};
};

constexpr float kTurnTolerance = 1e-3f;

class LayoutRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Panel defaults: Spin Radius 700, Rad To Spike 0.008, Spike Scale
        // Factor 1, Thickness 30, Mesh Spacing Width 20, Max Mesh Length
        // 10000, Spin Speed 1, Max Spike Size 40.
        shapes.setupGUI();
        // No band is the loudest, so every main vertex takes the mapped colour.
        shapes.analyzer.loudBand = -1;
    }
    void TearDown() override { ofSetElapsedTimeOverride(-1.0); }

    // Lays out one row the way the row growth calls a layout: every band in
    // order with the time fraction and the row counter already set.
    void buildRow(const RowCase& c) {
        shapes.spikeScaleFactor = c.spikeScale;
        shapes.meshSpacingWidth = c.spacing;
        shapes.analyzer.numFFTBins = c.bands;
        shapes.analyzer.spectrum.assign(static_cast<std::size_t>(c.bands), 0.5f);
        for (const auto& band : c.bandValues) {
            shapes.analyzer.spectrum[static_cast<std::size_t>(band.first)] = band.second;
        }
        shapes.rowCount = c.rowCount;
        ofSetElapsedTimeOverride(c.elapsedSeconds);
        for (int b = 0; b < c.bands; ++b) {
            const float spike = b == 0 ? c.firstSpike : b == c.bands - 1 ? c.lastSpike : c.spike;
            shapes.timeFraction = c.tau;
            (shapes.*c.layout)(b * c.spacing, spike, c.z);
        }
    }

    // Which coordinates of a family's rows come from the turn.
    enum class Turn { aboutX, aboutY, none };

    void checkRow(const RowCase& c, Turn turn) {
        SCOPED_TRACE(c.name);
        buildRow(c);
        const auto& vertices = shapes.mesh.getVertices();
        const auto& colours = shapes.mesh.getColors();
        ASSERT_EQ(vertices.size(), c.rowSize);
        ASSERT_EQ(colours.size(), vertices.size()) << "one colour per vertex";

        auto close = [](float actual, float expected, bool turned, const char* axis) {
            if (turned) {
                EXPECT_NEAR(actual, expected, kTurnTolerance) << axis;
            } else {
                EXPECT_FLOAT_EQ(actual, expected) << axis;
            }
        };
        for (const VertexCheck& v : c.vertices) {
            SCOPED_TRACE("vertex " + std::to_string(v.index));
            ASSERT_LT(v.index, vertices.size());
            const ofVec3f& at = vertices[v.index];
            close(at.x, v.x, turn == Turn::aboutY, "x");
            close(at.y, v.y, turn == Turn::aboutX, "y");
            close(at.z, v.z, turn != Turn::none, "z");
        }
        for (const ColourCheck& k : c.colours) {
            SCOPED_TRACE("colour " + std::to_string(k.index));
            ASSERT_LT(k.index, colours.size());
            const ofFloatColor& colour = colours[k.index];
            const float toUnit = 1.0f / 255.0f;
            EXPECT_FLOAT_EQ(colour.r, k.r * toUnit);
            EXPECT_FLOAT_EQ(colour.g, k.g * toUnit);
            EXPECT_FLOAT_EQ(colour.b, k.b * toUnit);
            EXPECT_EQ(colour.a, 1.0f);
        }
    }

    fftShapes shapes;
};

// Edge vertices of the tubes are white, whatever the colour scheme.
std::vector<ColourCheck> white(std::vector<std::size_t> indices) {
    std::vector<ColourCheck> checks;
    for (std::size_t index : indices) {
        checks.push_back({index, 255, 255, 255});
    }
    return checks;
}

// Tubes: outer radius (700 * 0.008) * (1 * spike) + 1400, i.e. 1540 at spike
// 25; inner radius 1400 - 30 = 1370. A row at depth z is turned about x by
// z / 10000 * 2 pi. With both edge pairs, band b is vertex 2 + b and the
// trailing pair is 34, 35.
TEST_F(LayoutRowTest, TubeRowsMatchWorkedFigures) {
    // clang-format off
    const std::vector<RowCase> cases = {
        {"circular at depth 0",
         &fftShapes::makeCircular, 0.0f, 0, 25, 25, 25, 36,
         {{0, -20, 0, 1370}, {1, -20, 0, 1540}, {5, 60, 0, 1540}, {34, 640, 0, 1540},
          {35, 640, 0, 1370}},
         white({0, 1, 34, 35})},
        {"circular a quarter of the length deep turns toward +y",
         &fftShapes::makeCircular, 0.25f, 2500, 25, 25, 25, 36,
         {{5, 60, 1540, 0}, {0, -20, 1370, 0}},
         white({0, 1, 34, 35})},
        {"circular with a negative spike pulls the outer radius in",
         &fftShapes::makeCircular, 0.0f, 0, -25, -25, -25, 36,
         {{0, -20, 0, 1370}, {1, -20, 0, 1260}, {5, 60, 0, 1260}, {34, 640, 0, 1260}},
         white({0, 1, 34, 35})},
        {"circular without the leading pair when band 0 is silent",
         &fftShapes::makeCircular, 0.0f, 0, 25, 0, 25, 34,
         {{0, 0, 0, 1400}, {3, 60, 0, 1540}, {32, 640, 0, 1540}, {33, 640, 0, 1370}},
         white({32, 33})},
        {"circular without the trailing pair when the last band is silent",
         &fftShapes::makeCircular, 0.0f, 0, 25, 25, 0, 34,
         {{0, -20, 0, 1370}, {1, -20, 0, 1540}, {33, 620, 0, 1400}},
         white({0, 1})},
        {"circular with spike scale 0 keeps both pairs at radius 2R",
         &fftShapes::makeCircular, 0.0f, 0, 25, 25, 25, 36,
         {{1, -20, 0, 1400}, {5, 60, 0, 1400}, {35, 640, 0, 1370}},
         white({0, 1, 34, 35}), 0, 0.0, 0.0f},
        {"spring half a turn on: shifted by 661 tau, trailing pair 19.5 past the last band",
         &fftShapes::makeSpring, 0.5f, 5000, 25, 25, 25, 36,
         {{0, 310.5f, 0, -1370}, {1, 310.5f, 0, -1540}, {2, 330.5f, 0, -1540},
          {33, 950.5f, 0, -1540}, {34, 970, 0, -1540}, {35, 970, 0, -1370}},
         white({0, 1, 34, 35})},
        {"spring's first row after a reset lies at depth -S and slightly negative x",
         &fftShapes::makeSpring, -0.001f, -10, 25, 25, 25, 36,
         {{0, -20.661f, -8.607908f, 1369.9730f}, {2, -0.661f, -9.676043f, 1539.9696f},
          {33, 619.339f, -9.676043f, 1539.9696f}, {34, 639.34f, -9.676043f, 1539.9696f}},
         white({0, 1, 34, 35})},
        {"spring past a whole time fraction",
         &fftShapes::makeSpring, 1.25f, 12500, 25, 25, 25, 36,
         {{0, 806.25f, 1370, 0}, {2, 826.25f, 1540, 0}, {33, 1446.25f, 1540, 0},
          {34, 1465, 1540, 0}, {35, 1465, 1370, 0}},
         white({0, 1, 34, 35})},
        {"spiral at time fraction 3.5 halves both radii",
         &fftShapes::makeSpiral, 3.5f, 0, 25, 25, 25, 36,
         {{0, -20, 0, 685}, {1, -20, 0, 770}, {2, 0, 0, 770}, {35, 640, 0, 685}},
         white({0, 1, 34, 35})},
        {"spiral at time fraction 7 lies on the axis",
         &fftShapes::makeSpiral, 7.0f, 0, 25, 25, 25, 36,
         {{0, -20, 0, 0}, {5, 60, 0, 0}, {35, 640, 0, 0}},
         white({0, 1, 34, 35})},
        {"spiral at time fraction 10 stands on the other side of the axis",
         &fftShapes::makeSpiral, 10.0f, 0, 25, 25, 25, 36,
         {{0, -20, 0, -587.14294f}, {1, -20, 0, -660}, {5, 60, 0, -660}},
         white({0, 1, 34, 35})},
        {"spiral's first row after a reset has radii slightly above 1540 and 1370",
         &fftShapes::makeSpiral, -0.001f, -10, 25, 25, 25, 36,
         {{0, -20, -8.609138f, 1370.1687f}, {1, -20, -9.677424f, 1540.1896f}},
         white({0, 1, 34, 35})},
        {"spire at time fraction 2.5 is shifted by n W tau with halved radii",
         &fftShapes::makeSpire, 2.5f, 0, 25, 25, 25, 36,
         {{0, 1580, 0, 685}, {1, 1580, 0, 770}, {2, 1600, 0, 770}, {34, 2240, 0, 770},
          {35, 2240, 0, 685}},
         white({0, 1, 34, 35})},
        {"spire at time fraction 5 is the tip",
         &fftShapes::makeSpire, 5.0f, 0, 25, 25, 25, 36,
         {{2, 3200, 0, 0}, {35, 3840, 0, 0}},
         white({0, 1, 34, 35})},
        {"spire without either pair when both end bands are silent",
         &fftShapes::makeSpire, 2.5f, 0, 25, 0, 0, 32,
         {{0, 1600, 0, 700}, {1, 1620, 0, 770}, {31, 2220, 0, 700}},
         {}},
        {"curvy at 0 seconds lies where the circular does",
         &fftShapes::makeCurvy, 0.0f, 0, 25, 25, 25, 36,
         {{0, -20, 0, 1370}, {2, 0, 0, 1540}, {35, 640, 0, 1370}},
         white({0, 1, 34, 35})},
        {"curvy at a quarter period sways by +500",
         &fftShapes::makeCurvy, 0.0f, 0, 25, 25, 25, 36,
         {{0, 480, 0, 1370}, {2, 500, 0, 1540}, {5, 560, 0, 1540}, {34, 1140, 0, 1540}},
         white({0, 1, 34, 35}), 0, 1.5707964},
        {"curvy at three quarters of a period sways by -500",
         &fftShapes::makeCurvy, 0.0f, 0, 25, 25, 25, 36,
         {{0, -520, 0, 1370}, {2, -500, 0, 1540}, {35, 140, 0, 1370}},
         white({0, 1, 34, 35}), 0, 4.712389},
    };
    // clang-format on
    for (const RowCase& c : cases) {
        shapes.mesh.clear();
        checkRow(c, Turn::aboutX);
    }
}

// Discs: band b of a row at radius i + 2 * (half * S * tau), half = (n W) / 2
// in integers; height (700 * 0.008) * (1 * spike), 140.00002 at spike 25. A
// row at depth z is turned about y by z / 10000 * 2 pi, at 0 pointing along
// +z. The skirt reaches down to -Thickness = -30.
TEST_F(LayoutRowTest, DiscRowsMatchWorkedFigures) {
    const float h = 140.00002f;
    const std::vector<ColourCheck> discSkirt = {
        {0, 200, 200, 200}, {1, 100, 100, 100}, {34, 100, 100, 100}, {35, 100, 100, 100}};
    const std::vector<ColourCheck> wavySkirt = {
        {0, 200, 200, 200}, {1, 150, 150, 150}, {34, 0, 100, 179}, {35, 100, 100, 179}};
    // clang-format off
    const std::vector<RowCase> cases = {
        {"disc half a turn on: band 3 at radius 380 on the -z side",
         &fftShapes::makeDisc, 0.5f, 5000, 25, 25, 25, 36,
         {{0, 0, -30, -320}, {1, 0, h, -320}, {2, 0, h, -320}, {5, 0, h, -380}, {34, 0, h, -940},
          {35, 0, -30, -940}},
         discSkirt},
        {"disc with an odd n W halves it down: band 0 at 2 * 4 * tau",
         &fftShapes::makeDisc, 0.5f, 0, 25, 25, 25, 13,
         {{0, 0, -30, 4}, {1, 0, h, 4}, {2, 0, h, 4}, {10, 0, h, 12}, {11, 0, h, 12},
          {12, 0, -30, 12}},
         {{0, 200, 200, 200}, {1, 100, 100, 100}, {11, 100, 100, 100}, {12, 100, 100, 100}},
         0, 0.0, 1.0f, 9, 1},
        {"disc's first row after a reset starts just behind the axis",
         &fftShapes::makeDisc, -0.001f, -10, 25, 25, 25, 36,
         {{0, 0.0040212f, -30, -0.6399874f}, {2, 0.0040212f, h, -0.6399874f},
          {35, -3.8915284f, -30, 619.34778f}},
         discSkirt},
        {"disc with a negative spike hangs below the plane",
         &fftShapes::makeDisc, 0.0f, 0, -25, -25, -25, 36,
         {{0, 0, -30, 0}, {1, 0, -h, 0}, {5, 0, -h, 60}, {34, 0, -h, 620}, {35, 0, -30, 620}},
         discSkirt},
        {"disc without the leading pair when band 0 is silent",
         &fftShapes::makeDisc, 0.0f, 0, 25, 0, 25, 34,
         {{0, 0, 0, 0}, {1, 0, h, 20}, {32, 0, h, 620}, {33, 0, -30, 620}},
         {{32, 100, 100, 100}, {33, 100, 100, 100}}},
        {"disc without the trailing pair when the last band is silent",
         &fftShapes::makeDisc, 0.0f, 0, 25, 25, 0, 34,
         {{0, 0, -30, 0}, {1, 0, h, 0}, {33, 0, 0, 620}},
         {{0, 200, 200, 200}, {1, 100, 100, 100}}},
        {"disc past a whole time fraction",
         &fftShapes::makeDisc, 1.25f, 12500, 25, 25, 25, 36,
         {{0, 800, -30, 0}, {2, 800, h, 0}, {35, 1420, -30, 0}},
         discSkirt},
        {"wavy disc at row 16 lifts the skirt by 9.995736 but not the bands",
         &fftShapes::makeWavyDisc, 0.5f, 5000, 25, 25, 25, 36,
         {{0, 0, -20.004265f, -320}, {1, 0, 149.99576f, -320}, {2, 0, h, -320},
          {34, 0, 149.99576f, -940}, {35, 0, -20.004265f, -940}},
         wavySkirt, 16},
        {"wavy disc at row 0 has the disc's skirt in its own colours",
         &fftShapes::makeWavyDisc, 0.0f, 0, 25, 25, 25, 36,
         {{0, 0, -30, 0}, {1, 0, h, 0}, {34, 0, h, 620}, {35, 0, -30, 620}},
         wavySkirt},
        {"wavy disc without the trailing pair when the last band is silent",
         &fftShapes::makeWavyDisc, 0.0f, 0, 25, 25, 0, 34,
         {{0, 0, -30, 0}, {33, 0, 0, 620}},
         {{0, 200, 200, 200}, {1, 150, 150, 150}}},
    };
    // clang-format on
    for (const RowCase& c : cases) {
        shapes.mesh.clear();
        checkRow(c, Turn::aboutY);
    }
}

// Plane: band b at (b W, (40 * v) * F, z) with v the band value (0.5 unless
// a case says otherwise, so height 20); edge pairs at x = -20 and 640 from
// height 0 down to -30. The spike argument must play no part.
TEST_F(LayoutRowTest, PlaneRowsMatchWorkedFigures) {
    const auto edges = white({0, 1, 34, 35});
    // clang-format off
    const std::vector<RowCase> cases = {
        {"plane row at depth 100",
         &fftShapes::makePlane, 0.01f, 100, 0, 0, 0, 36,
         {{0, -20, -30, 100}, {1, -20, 0, 100}, {5, 60, 20, 100}, {34, 640, 0, 100},
          {35, 640, -30, 100}},
         edges},
        {"plane's first row after a reset lies at depth -S",
         &fftShapes::makePlane, -0.001f, -10, 0, 0, 0, 36,
         {{0, -20, -30, -10}, {2, 0, 20, -10}, {35, 640, -30, -10}},
         edges},
        {"plane height from the band value, 40 * 50 = 2000, not from the spike",
         &fftShapes::makePlane, 0.01f, 100, 25, 25, 25, 36,
         {{5, 60, 2000, 100}, {4, 40, 20, 100}},
         edges, 0, 0.0, 1.0f, 32, 20, {{3, 50.0f}}},
        {"plane with spike scale 0 is flat and has no edge pairs, whatever the spike",
         &fftShapes::makePlane, 0.01f, 100, 25, 25, 25, 32,
         {{0, 0, 0, 100}, {31, 620, 0, 100}},
         {}, 0, 0.0, 0.0f},
        {"plane without the leading pair when band 0 is silent",
         &fftShapes::makePlane, 0.01f, 100, 25, 25, 25, 34,
         {{0, 0, 0, 100}, {32, 640, 0, 100}, {33, 640, -30, 100}},
         white({32, 33}), 0, 0.0, 1.0f, 32, 20, {{0, 0.0f}}},
        {"plane without the trailing pair when the last band is silent",
         &fftShapes::makePlane, 0.01f, 100, 25, 25, 25, 34,
         {{0, -20, -30, 100}, {33, 620, 0, 100}},
         white({0, 1}), 0, 0.0, 1.0f, 32, 20, {{31, 0.0f}}},
        {"plane with a negative band value dips and keeps its pairs",
         &fftShapes::makePlane, 0.01f, 100, 0, 0, 0, 36,
         {{0, -20, -30, 100}, {2, 0, -10, 100}, {3, 20, 20, 100}},
         edges, 0, 0.0, 1.0f, 32, 20, {{0, -0.25f}}},
    };
    // clang-format on
    for (const RowCase& c : cases) {
        shapes.mesh.clear();
        checkRow(c, Turn::none);
    }
}

// The joining of rows counts on these lengths: n + 4 with both edge pairs,
// n + 2 with one, n with none, for every layout, each vertex with its colour.
// For the Plane the "spike" at the ends is its band value.
TEST_F(LayoutRowTest, EveryLayoutGivesEachRowItsEdgePairsAndOneColourPerVertex) {
    const std::vector<std::pair<const char*, Layout>> layouts = {
        {"disc", &fftShapes::makeDisc},     {"spring", &fftShapes::makeSpring},
        {"plane", &fftShapes::makePlane},   {"circular", &fftShapes::makeCircular},
        {"spiral", &fftShapes::makeSpiral}, {"curvy", &fftShapes::makeCurvy},
        {"spire", &fftShapes::makeSpire},   {"wavy disc", &fftShapes::makeWavyDisc},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Ends {
        float first, last;
        std::size_t rowSize;
    };
    const std::vector<Ends> ends = {
        {1.0f, 1.0f, 36},   {0.0f, 1.0f, 34}, {1.0f, 0.0f, 34},     {0.0f, 0.0f, 32},
        {-0.0f, -0.0f, 32}, {-1.0f, nan, 36}, {1e-30f, 1e-30f, 36},
    };
    for (const auto& layout : layouts) {
        for (const Ends& e : ends) {
            SCOPED_TRACE(std::string(layout.first) + " with end values " + std::to_string(e.first) +
                         ", " + std::to_string(e.last));
            shapes.mesh.clear();
            RowCase c{layout.first, layout.second, 0.3f, 3000, 2.0f, e.first, e.last, 0, {}, {}};
            c.bandValues = {{0, e.first}, {31, e.last}};
            buildRow(c);
            EXPECT_EQ(shapes.mesh.getNumVertices(), e.rowSize);
            EXPECT_EQ(shapes.mesh.getNumColors(), shapes.mesh.getNumVertices());
        }
    }
}

// The Plane reads the band spectrum itself. A spectrum shorter than the band
// count (a count changed since the last analysis) or a spacing below 1 (a
// hand-edited settings file) must neither read past the band values nor
// break the row: such a band lies flat.
TEST_F(LayoutRowTest, PlaneBandWithoutAValueLiesFlat) {
    shapes.analyzer.numFFTBins = 32;
    shapes.analyzer.spectrum.assign(16, 0.5f);
    for (int b = 0; b < 32; ++b) {
        shapes.makePlane(b * 20, 25.0f, 100);
    }
    const auto& vertices = shapes.mesh.getVertices();
    ASSERT_EQ(vertices.size(), 34u) << "leading pair, 32 bands, no trailing pair at height 0";
    EXPECT_EQ(shapes.mesh.getNumColors(), vertices.size());
    EXPECT_FLOAT_EQ(vertices[2 + 15].y, 20.0f);
    for (int b = 16; b < 32; ++b) {
        EXPECT_EQ(vertices[2 + static_cast<std::size_t>(b)].y, 0.0f) << "band " << b;
    }

    shapes.mesh.clear();
    shapes.meshSpacingWidth = 0;
    shapes.makePlane(0, 25.0f, 100);
    ASSERT_EQ(shapes.mesh.getNumVertices(), 1u);
    EXPECT_EQ(shapes.mesh.getNumColors(), 1u);
    EXPECT_EQ(shapes.mesh.getVertices()[0], ofVec3f(0.0f, 0.0f, 100.0f));
}

} // namespace
