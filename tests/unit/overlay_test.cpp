// The mesh builder's debug overlay, read back through the recording renderer:
// what it draws where, in which order and colour, how its progress bar and
// time line follow the row count, and the drawing state it leaves.

#include "AnalyzerState.h"
#include "LogCapture.h"
#include "fftShapes.h"

#include "ofAppState.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofRecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = ofRecordedCall::Kind;

// Compared whole as the last text the overlay draws, so its line breaks and trailing spaces must
// match exactly.
const char* const kHelp = "Press 's' to save, 'r' to reset, 'c' to change color scheme\n"
                          "Click/drag to move, right click and drag to zoom, \n"
                          "Double click to reset view\n"
                          "1 to Pause iTunes, 2 to Play iTunes,  ";

// A mesh builder with its panel defaults and an analyser in its state after
// setup, 32 bands of spectrum, no audio; the colour white, as the mesh pass
// leaves it.
class OverlayTest : public ::testing::Test {
protected:
    // The window size is set before each test because the progress bar, the time line and the help
    // text are placed from the bottom edge: with height 800 the bar and the help text stand at 720
    // and the time line at 740.
    void SetUp() override {
        ofkit::appState().width = 1280;
        ofkit::appState().height = 800;
        // Resetting the style first keeps fill, blending or rect mode left over from an earlier
        // test out of the recorded calls.
        ofSetStyle(ofStyle());
        shapes.setupGUI();
        auto& a = shapes.analyzer;
        setAnalyzerAsAfterSetup(a);
        a.spectrum.assign(32, 10.0f);
        // The overlay is drawn after the mesh pass, which leaves the colour white, so each test
        // starts from that colour.
        ofSetColor(255);
    }
    void TearDown() override {
        ofSetStyle(ofStyle());
        ofkit::appState().width = 1280;
        ofkit::appState().height = 800;
    }

    // Returns copies of the recorded calls of one kind, in the order they were recorded.
    std::vector<ofRecordedCall> calls(Kind kind) const { return rec.renderer.ofKind(kind); }

    // Finds the first recorded bitmap string, plain or highlighted, whose text starts with the
    // prefix, or returns nullptr if none does.
    const ofRecordedCall* text(const std::string& prefix) const {
        for (const auto& c : rec.renderer.calls) {
            if ((c.kind == Kind::BitmapString || c.kind == Kind::BitmapStringHighlight) &&
                c.text.compare(0, prefix.size(), prefix) == 0) {
                return &c;
            }
        }
        return nullptr;
    }

    // Rectangles by what they are: the graph frames are outlines at x 1080,
    // the progress bar is the one filled rectangle, the rest are bars.
    std::vector<ofRecordedCall> frames() const {
        std::vector<ofRecordedCall> out;
        for (const auto& r : calls(Kind::Rect)) {
            // The graph frames are told from the bars by being outlines at x 1080 with width 200.
            if (!r.style.fill && r.args[0] == 1080.0f && r.args[2] == 200.0f) {
                out.push_back(r);
            }
        }
        return out;
    }
    const ofRecordedCall* progressBar() const {
        // The first filled rectangle counts as the progress bar, so this holds only while the bar
        // is the only filled rectangle the overlay draws.
        for (const auto& c : rec.renderer.calls) {
            if (c.kind == Kind::Rect && c.style.fill) {
                return &c;
            }
        }
        return nullptr;
    }

    fftShapes shapes;
    ofScopedRecording rec;
    // The mapping warnings of deliberately bad values land here.
    LogCapture log;
};

// Builds a colour from 8-bit channels, opaque unless an alpha is given.
ofColor rgba(int r, int g, int b, int alpha = 255) {
    return ofColor::fromBytes(r, g, b, alpha);
}

// Adds the translation of the model-view matrix to the drawn position, so texts drawn under a
// translate and texts drawn at identity compare in the same screen coordinates.
float screenX(const ofRecordedCall& c) {
    return c.args[0] + c.modelView[3][0];
}
float screenY(const ofRecordedCall& c) {
    return c.args[1] + c.modelView[3][1];
}

TEST_F(OverlayTest, TextsStandWhereAndInTheOrderTheyBelong) {
    // Seven vertices make the vertex count a value that can be checked; 30 rows give the 1.00
    // seconds of the time line.
    for (int i = 0; i < 7; ++i) {
        shapes.mesh.addVertex(ofVec3f(float(i), 0, 0));
    }
    shapes.rowCount = 30;
    shapes.drawDebug();

    const auto texts = rec.renderer.texts();
    // The texts between index 1 and 13 are checked only by position and colour below, not by
    // content.
    ASSERT_EQ(texts.size(), 22u);
    EXPECT_EQ(texts[0], "Loudest Band: 0");
    EXPECT_EQ(texts[14], "Approx Freq of Loudest Band: 0hz");
    const std::vector<std::string> rest(texts.begin() + 15, texts.end());
    EXPECT_EQ(rest,
              (std::vector<std::string>{"Num Mesh Vertices: 7", "LOW", "HIGH", "MID", "MAX VOLUME",
                                        "Time Pos: 30/10000  Time Elapsed: 1.00sec", kHelp}));

    struct Expected {
        const char* prefix;
        Kind kind;
        float x, y;
        ofColor color; // text colour
    };
    const Expected expected[] = {
        {"Loudest Band: ", Kind::BitmapStringHighlight, 350, 20, ofColor::white},
        {"Delta Shift Detected: ", Kind::BitmapStringHighlight, 350, 220, ofColor::white},
        {"Freq Range up to: ", Kind::BitmapStringHighlight, 550, 60, ofColor::white},
        {"Approx Freq of Loudest Band: ", Kind::BitmapStringHighlight, 550, 120, ofColor::white},
        {"Num Mesh Vertices: ", Kind::BitmapStringHighlight, 350, 240, ofColor::white},
        {"LOW", Kind::BitmapString, 1100, 20, rgba(255, 255, 255)},
        {"MID", Kind::BitmapString, 1100, 220, rgba(255, 255, 255)},
        {"HIGH", Kind::BitmapString, 1100, 420, rgba(255, 255, 255)},
        {"MAX VOLUME", Kind::BitmapString, 1100, 620, rgba(255, 255, 255)},
        {"Time Pos: ", Kind::BitmapString, 20, 740, rgba(80, 80, 80)},
        {"Press 's'", Kind::BitmapString, 400, 720, rgba(80, 80, 80)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.prefix);
        const auto* c = text(e.prefix);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, e.kind);
        EXPECT_EQ(screenX(*c), e.x);
        EXPECT_EQ(screenY(*c), e.y);
        // Highlighted texts carry their colours as background and foreground; plain texts take the
        // style colour and must be drawn with no translation at all.
        if (e.kind == Kind::BitmapStringHighlight) {
            EXPECT_EQ(c->background, ofColor::black);
            EXPECT_EQ(c->foreground, e.color);
        } else {
            EXPECT_EQ(c->style.color, e.color);
            EXPECT_EQ(c->modelView, glm::mat4(1.0f));
        }
    }
}

TEST_F(OverlayTest, FramesThenGraphsFillTheRightHandColumn) {
    shapes.drawDebug();

    const auto boxes = frames();
    ASSERT_EQ(boxes.size(), 4u);
    // The four frames stack down the right-hand column at y 0, 200, 400 and 600, each 200 by 200.
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(boxes[b].args, (std::vector<float>{1080, 200.0f * b, 200, 200}));
        EXPECT_EQ(boxes[b].style.color, rgba(255, 255, 255));
    }

    const auto polygons = calls(Kind::Polygon);
    ASSERT_EQ(polygons.size(), 4u);
    const struct {
        float y;
        ofColor color;
    } graphs[] = {{0, rgba(0, 100, 255, 200)},
                  {200, rgba(0, 255, 100, 200)},
                  {400, rgba(255, 0, 100, 200)},
                  {600, rgba(255, 100, 255, 200)}};
    // Each graph polygon is placed by translating to its frame's corner rather than by offsetting
    // its vertices.
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(polygons[g].modelView[3][0], 1080.0f);
        EXPECT_EQ(polygons[g].modelView[3][1], graphs[g].y);
        EXPECT_EQ(polygons[g].style.color, graphs[g].color);
    }
    // The frames come before the graphs, the labels after them.
    std::vector<std::size_t> frameAt, polygonAt, labelAt;
    const auto& all = rec.renderer.calls;
    // The positions of the calls in recorded order give the drawing order: every frame before the
    // first polygon, and the LOW label after the last one.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == Kind::Rect && !all[i].style.fill && all[i].args[0] == 1080.0f) {
            frameAt.push_back(i);
        } else if (all[i].kind == Kind::Polygon) {
            polygonAt.push_back(i);
        } else if (all[i].kind == Kind::BitmapString && all[i].text == "LOW") {
            labelAt.push_back(i);
        }
    }
    ASSERT_EQ(labelAt.size(), 1u);
    EXPECT_LT(frameAt.back(), polygonAt.front());
    EXPECT_GT(labelAt.front(), polygonAt.back());
    // Drawing the overlay leaves the analyser collecting history.
    EXPECT_TRUE(shapes.analyzer.collectHistory);
}

TEST_F(OverlayTest, FirstFrameGraphsShowFlatBandsAndAFullMaxGraph) {
    // The first update's loudest value after the 200 initial entries of 200.
    shapes.analyzer.maxHistory.push_back(0.5f);
    shapes.analyzer.volumeRange = shapes.maxVolume; // the default 80
    shapes.drawDebug();

    const auto polygons = calls(Kind::Polygon);
    const auto lines = calls(Kind::Line);
    ASSERT_EQ(polygons.size(), 4u);
    ASSERT_EQ(lines.size(), 4u);
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(polygons[g].vertices[100].y, 200.0f) << "graph " << g;
        EXPECT_EQ(lines[g].args[1], 200.0f) << "graph " << g;
    }
    EXPECT_EQ(polygons[3].vertices[1].y, 0.0f);
    EXPECT_EQ(polygons[3].vertices[200].y, 0.0f);
    EXPECT_EQ(lines[3].args[1], 0.0f);
}

// The elapsed time is the row count divided by 30, printed to two places: 1799 rows give 59.966,
// shown as 59.97, and 9999 rows give 333.30.
TEST_F(OverlayTest, TimeLineShowsRowsAndElapsedSeconds) {
    const struct {
        int rows;
        const char* text;
    } cases[] = {
        {0, "Time Pos: 0/10000  Time Elapsed: 0.00sec"},
        {1, "Time Pos: 1/10000  Time Elapsed: 0.03sec"},
        {30, "Time Pos: 30/10000  Time Elapsed: 1.00sec"},
        {1799, "Time Pos: 1799/10000  Time Elapsed: 59.97sec"},
        {1800, "Time Pos: 1800/10000  Time Elapsed: 60.00sec"},
        {9999, "Time Pos: 9999/10000  Time Elapsed: 333.30sec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        rec.renderer.clear();
        shapes.rowCount = c.rows;
        shapes.drawDebug();
        const auto* line = text("Time Pos: ");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text, c.text);
    }
}

TEST_F(OverlayTest, ProgressBarWidthIsTheGrownFractionOfTheWindow) {
    const struct {
        const char* name;
        int rows, maxLength, width, height;
        float barWidth;
    } cases[] = {
        {"just reset", 0, 10000, 1280, 800, 0.0f},
        {"half grown", 5000, 10000, 1280, 800, 640.0f},
        {"full length", 15000, 15000, 1280, 800, 1280.0f},
        {"length lowered below the rows", 300, 200, 1280, 800, 1920.0f},
        {"larger window", 5000, 10000, 1920, 1080, 960.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.renderer.clear();
        ofkit::appState().width = c.width;
        ofkit::appState().height = c.height;
        shapes.rowCount = c.rows;
        shapes.maxMeshLength = c.maxLength;
        shapes.drawDebug();
        const auto* bar = progressBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->args[0], 0.0f);
        // The bar stands 80 above the bottom edge and is 30 high, drawn at identity in
        // half-transparent white.
        EXPECT_EQ(bar->args[1], static_cast<float>(c.height - 80));
        EXPECT_FLOAT_EQ(bar->args[2], c.barWidth);
        EXPECT_EQ(bar->args[3], 30.0f);
        EXPECT_EQ(bar->style.color, rgba(255, 255, 255, 127));
        EXPECT_TRUE(bar->style.blending);
        EXPECT_EQ(bar->style.rectMode, OF_RECTMODE_CORNER);
        EXPECT_EQ(bar->modelView, glm::mat4(1.0f));
    }
}

// Dividing by a zero length goes through the kit's mapping, which logs a warning and yields 0 for
// the width; the time line still prints 25/0, and 25 / 30 gives 0.83 seconds.
TEST_F(OverlayTest, ZeroMaxMeshLengthGivesTheBarNoWidthWithTheKitsWarning) {
    // Reachable only from a hand-edited settings file.
    shapes.maxMeshLength = 0;
    shapes.rowCount = 25;
    shapes.drawDebug();
    ASSERT_NE(progressBar(), nullptr);
    EXPECT_EQ(progressBar()->args[2], 0.0f);
    EXPECT_GT(log.count(OF_LOG_WARNING, "ofMath"), 0u);
    EXPECT_EQ(text("Time Pos: ")->text, "Time Pos: 25/0  Time Elapsed: 0.83sec");
}

// With bars off, the 32 bars are the only rectangles that go, leaving the four frames and the bar;
// the graphs and every text are unchanged.
TEST_F(OverlayTest, DrawBarsSwitchesOnlyTheBars) {
    shapes.drawDebug();
    const auto textsWithBars = rec.renderer.texts();
    const auto rectsWithBars = calls(Kind::Rect).size();

    rec.renderer.clear();
    shapes.showBars = false;
    shapes.drawDebug();

    // 32 bars, four frames and the progress bar.
    EXPECT_EQ(rectsWithBars, 37u);
    EXPECT_EQ(calls(Kind::Rect).size(), 5u);
    EXPECT_EQ(frames().size(), 4u);
    EXPECT_NE(progressBar(), nullptr);
    EXPECT_EQ(calls(Kind::Polygon).size(), 4u);
    EXPECT_EQ(rec.renderer.texts(), textsWithBars);
}

TEST_F(OverlayTest, BarsAreNotShiftedWithTheText) {
    shapes.drawDebug();
    std::vector<ofRecordedCall> bars;
    for (const auto& r : calls(Kind::Rect)) {
        // The bars are the 2-pixel outlines; they start at x 0, step 40 pixels apart and stand at
        // y 780, 20 above the bottom of an 800 window, with no translation.
        if (r.style.lineWidth == 2.0f && !r.style.fill) {
            bars.push_back(r);
        }
    }
    ASSERT_EQ(bars.size(), 32u);
    EXPECT_EQ(bars[0].args[0], 0.0f);
    EXPECT_EQ(bars[1].args[0], 40.0f);
    EXPECT_EQ(bars[0].args[1], 780.0f);
    EXPECT_EQ(bars[0].modelView, glm::mat4(1.0f));
}

TEST_F(OverlayTest, LargerWindowKeepsTheColumnAndFollowsTheBottomEdge) {
    // In a 1920 by 1080 window the column keeps its fixed positions, while the bottom items move
    // with the height: the time line to 1080 - 60 and the help text and the bar to 1080 - 80.
    ofkit::appState().width = 1920;
    ofkit::appState().height = 1080;
    shapes.drawDebug();

    const auto boxes = frames();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[3].args[1], 600.0f);
    EXPECT_EQ(screenY(*text("MAX VOLUME")), 620.0f);
    EXPECT_EQ(screenY(*text("Time Pos: ")), 1020.0f);
    EXPECT_EQ(screenY(*text("Press 's'")), 1000.0f);
    EXPECT_EQ(progressBar()->args[1], 1000.0f);
}

TEST_F(OverlayTest, LeavesFillBlendingCornerModeGrey80AndTheMatrix) {
    // The style is set to the opposite of what the overlay leaves, so each expectation below
    // proves that the overlay set it.
    ofNoFill();
    ofDisableAlphaBlending();
    ofSetRectMode(OF_RECTMODE_CENTER);
    shapes.drawDebug();

    const ofStyle& after = ofGetStyle();
    EXPECT_TRUE(after.fill);
    EXPECT_TRUE(after.blending);
    EXPECT_EQ(after.rectMode, OF_RECTMODE_CORNER);
    // Grey 80 is the colour of the last plain texts, which stays in force after the overlay
    // returns.
    EXPECT_EQ(after.color, rgba(80, 80, 80));
    // Balanced push and pop calls, and an identity matrix on the last call, show that no
    // translation leaks out of the overlay.
    EXPECT_EQ(calls(Kind::PushMatrix).size(), calls(Kind::PopMatrix).size());
    EXPECT_EQ(rec.renderer.calls.back().modelView, glm::mat4(1.0f));
}

TEST_F(OverlayTest, VertexCountFollowsTheMesh) {
    // The large count checks that the number is printed in full, with no separators.
    const std::size_t counts[] = {0, 1, 123456};
    for (const auto count : counts) {
        SCOPED_TRACE(count);
        rec.renderer.clear();
        shapes.mesh.clear();
        for (std::size_t i = 0; i < count; ++i) {
            shapes.mesh.addVertex(ofVec3f());
        }
        shapes.drawDebug();
        EXPECT_EQ(text("Num Mesh Vertices: ")->text, "Num Mesh Vertices: " + std::to_string(count));
    }
}

} // namespace
