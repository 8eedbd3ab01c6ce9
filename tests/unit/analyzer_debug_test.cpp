// The analyser's debug views, read back through the recording renderer: the
// text column with its trend and frequency figures, the band bars and the
// history graphs, and the drawing state each view leaves behind.

#include "AnalyzerState.h"
#include "LogCapture.h"
#include "SpectrumAnalyzer.h"

#include "ofAppState.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofRecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Kind = ofRecordedCall::Kind;

// An analyser as the first frame after setup leaves it, without opening any
// audio: 200-entry histories, 32 bands over 0.14 of the FFT, and the panel's
// default "Max Volume" of 80.
class AnalyzerDebugTest : public ::testing::Test {
protected:
    // The 1280 x 800 window is what the bar checks derive from: 1280 / 96 bands gives the 13.33
    // spacing, and 800 less 20 gives the bottom at 780. Resetting the style first means each check
    // starts from the default drawing state, whatever an earlier test left.
    void SetUp() override {
        ofkit::appState().width = 1280;
        ofkit::appState().height = 800;
        ofSetStyle(ofStyle());
        setAnalyzerAsAfterSetup(a);
    }
    // The drawing style is global, and several tests deliberately leave it non-default, so it is
    // reset again on the way out.
    void TearDown() override { ofSetStyle(ofStyle()); }

    // Returns the recorded calls of one kind in drawing order, so an index into the result, such
    // as lines[0] or polygons[3], is the order of drawing among calls of that kind.
    std::vector<ofRecordedCall> calls(Kind kind) const { return rec.renderer.ofKind(kind); }

    // The text of the debug line whose label starts it.
    std::string line(const std::string& label) const {
        // Takes the first highlighted string that starts with the label and returns what follows
        // it, so "Delta: 0" read with "Delta: " gives "0". A text shorter than the label compares
        // unequal. Because the first match wins, cases that draw repeatedly clear the renderer
        // before each draw.
        for (const auto& c : calls(Kind::BitmapStringHighlight)) {
            if (c.text.compare(0, label.size(), label) == 0) {
                return c.text.substr(label.size());
            }
        }
        // A label that was not drawn yields a marker naming it, so the failing comparison shows
        // which line was not found.
        return "<no line " + label + ">";
    }

    // Pushes minus pops: 0 means the counts balance, though not that each pop followed its push.
    int matrixDepthChange() const {
        return static_cast<int>(calls(Kind::PushMatrix).size()) -
               static_cast<int>(calls(Kind::PopMatrix).size());
    }

    SpectrumAnalyzer a;
    // Every check reads rec.renderer; tests with several cases call rec.renderer.clear() so each
    // case sees only its own calls.
    ofScopedRecording rec;
    // The mapping warnings of deliberately bad values land here.
    LogCapture log;
};

// Alpha defaults to 255, so opaque expectations read as rgba(255, 0, 0).
ofColor rgba(int r, int g, int b, int alpha = 255) {
    return ofColor::fromBytes(r, g, b, alpha);
}

// ---------------------------------------------------------------- text

TEST_F(AnalyzerDebugTest, TextColumnShowsEveryValueAtItsPosition) {
    // The values probe the text formatting. The expected lines show six significant digits, so 2/3
    // prints as 0.666667, 123.456 stays unchanged and 1234567 prints as 1.23457e+06.
    a.loudBand = 3;
    a.loudestValue = 123.456f;
    a.superLowAvg = 0.5f;
    a.lowAvg = 1.25f;
    a.midAvg = 2.0f / 3.0f;
    a.highAvg = 1234567.0f;
    a.avgMaxValue = 199.5f;
    a.delta = 42.0f; // overwritten: the history is flat

    a.drawDebug();

    struct Expected {
        float x, y;
        const char* text;
    };
    // The first column stands at x 250 from y 20 in steps of 20; the frequency figures form a
    // second column at x 450 from y 60. The table is in drawing order, since lines are compared by
    // index.
    const Expected expected[] = {
        {250, 20, "Loudest Band: 3"},
        {250, 40, "Curr. Max Sound Val: 123.456"},
        {250, 60, "Super Low Avg: 0.5"},
        {250, 80, "Low Avg: 1.25"},
        {250, 100, "Mid Avg: 0.666667"},
        {250, 120, "High Avg: 1.23457e+06"},
        {250, 140, "Noisiness: 0"},
        {250, 160, "SpectralCentroid: 0"},
        {250, 180, "Avg Max Sound: 199.5"},
        {250, 200, "Delta: 0"},
        {250, 220, "Delta Shift Detected: 0"},
        {450, 60, "Freq Range up to: 3043.48hz"},
        {450, 80, "Freq range per bin: 95.1087hz"},
        {450, 100, "Approx Number of octaves from C0: 4.86957"},
        {450, 120, "Approx Freq of Loudest Band: 285.326hz"},
    };
    const auto lines = calls(Kind::BitmapStringHighlight);
    // A different count ends the test here, before lines[i] could run past the end of expected.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].args[0], expected[i].x);
        EXPECT_EQ(lines[i].args[1], expected[i].y);
        EXPECT_EQ(lines[i].background, ofColor::black);
        EXPECT_EQ(lines[i].foreground, ofColor::white);
        // An identity model-view shows the text is placed by its coordinates alone, with no
        // translation around it.
        EXPECT_EQ(lines[i].modelView, glm::mat4(1.0f));
    }
    // drawDebug recomputes delta from the history, overwriting the 42 set above; the flat default
    // history gives 0.
    EXPECT_EQ(a.delta, 0.0f);
}

TEST_F(AnalyzerDebugTest, TextColumnLeavesStyleAndMatrixAlone) {
    // A non-default colour, fill, line width and rect mode show that drawDebug puts back the style
    // it found rather than resetting to defaults.
    ofSetColor(10, 20, 30, 40);
    ofNoFill();
    ofSetLineWidth(3.0f);
    ofSetRectMode(OF_RECTMODE_CENTER);
    const ofStyle before = ofGetStyle();

    a.drawDebug();

    EXPECT_EQ(ofGetStyle(), before);
    EXPECT_EQ(matrixDepthChange(), 0);
    EXPECT_TRUE(calls(Kind::Translate).empty());
    ASSERT_FALSE(rec.renderer.calls.empty());
    // The first and last recorded calls being the push and the pop means all text is drawn inside
    // one matrix bracket.
    EXPECT_EQ(rec.renderer.calls.front().kind, Kind::PushMatrix);
    EXPECT_EQ(rec.renderer.calls.back().kind, Kind::PopMatrix);
}

TEST_F(AnalyzerDebugTest, FrequencyFiguresFollowFractionBandsAndLoudestBand) {
    struct Case {
        float fraction;
        int bands;
        int loudBand;
        const char *range, *perBand, *octaves, *loudest;
    };
    // The per-band figure is the range over the band count (5000 / 32 = 156.25). The octave figure
    // is the range over 625 (5000 / 625 = 8), and the loudest-band figure is loudBand times the
    // per-band figure (7 x 1250 = 8750). The range grows in proportion to the fraction: 0.23 gives
    // 5000 and 0.46 twice that. A zero fraction gives zeros, not NaN.
    const Case cases[] = {
        {0.14f, 32, 3, "3043.48hz", "95.1087hz", "4.86957", "285.326hz"},
        {0.23f, 32, 0, "5000hz", "156.25hz", "8", "0hz"},
        {0.46f, 8, 7, "10000hz", "1250hz", "16", "8750hz"},
        {0.0f, 32, 5, "0hz", "0hz", "0", "0hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        // line() returns the first match, so without clearing it would read the previous case's
        // figures.
        rec.renderer.clear();
        a.fftPercentage = c.fraction;
        a.numFFTBins = c.bands;
        a.loudBand = c.loudBand;
        a.drawDebug();
        EXPECT_EQ(line("Freq Range up to: "), c.range);
        EXPECT_EQ(line("Freq range per bin: "), c.perBand);
        EXPECT_EQ(line("Approx Number of octaves from C0: "), c.octaves);
        EXPECT_EQ(line("Approx Freq of Loudest Band: "), c.loudest);
    }
}

TEST_F(AnalyzerDebugTest, TrendComparesWholeHistoryWithItsOlderHalf) {
    struct Case {
        const char* name;
        std::vector<float> history;
        float avgMaxValue;
        float delta;
        const char* deltaText;
        const char* shiftText;
    };
    // delta is the whole history's mean less the mean of its older half: for {2, 2, 0, 0} that is
    // 1 - 2 = -1. A shift is reported when the size of delta exceeds a fifth of avgMaxValue. So -1
    // against 4.99 (a fifth is 0.998) counts as a shift, while 1 against 5.0 (exactly 1) does not.
    const Case cases[] = {
        {"flat", std::vector<float>(200, 200.0f), 200.0f, 0.0f, "0", "0"},
        // Older half 1.5 (two entries of five), whole 3.
        {"odd length", {1, 2, 3, 4, 5}, 100.0f, 1.5f, "1.5", "0"},
        {"falling", {2, 2, 0, 0}, 4.99f, -1.0f, "-1", "1"},
        {"rising", {0, 0, 2, 2}, 4.99f, 1.0f, "1", "1"},
        // 0.2 * 5 is exactly 1 in double: equal is no shift.
        {"exactly a fifth of the mean", {0, 0, 2, 2}, 5.0f, 1.0f, "1", "0"},
        // 0.2f lies just above the double 0.2; in float arithmetic the two
        // sides would be equal and the shift missed.
        {"a fifth compared in double", {0, 0, 0.4f, 0.4f}, 1.0f, 0.2f, "0.2", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.renderer.clear();
        a.maxHistory = c.history;
        // avgMaxValue is set apart from the history because drawDebug takes the threshold from it
        // as given. The odd-length case has a history mean of 3 but an avgMaxValue of 100.
        a.avgMaxValue = c.avgMaxValue;
        a.drawDebug();
        EXPECT_EQ(a.delta, c.delta);
        EXPECT_EQ(line("Delta: "), c.deltaText);
        EXPECT_EQ(line("Delta Shift Detected: "), c.shiftText);
    }
}

TEST_F(AnalyzerDebugTest, TrendOfTooShortHistoryIsZeroNotNaN) {
    // An empty history has no older half, and a one-entry history has an empty one. Both give
    // delta 0, and the 7 set below shows the value is overwritten rather than kept.
    const std::vector<std::vector<float>> histories = {{}, {300.0f}};
    for (const auto& history : histories) {
        SCOPED_TRACE(history.size());
        rec.renderer.clear();
        a.maxHistory = history;
        a.avgMaxValue = 0.0f;
        a.delta = 7.0f;
        a.drawDebug();
        EXPECT_EQ(a.delta, 0.0f);
        EXPECT_EQ(line("Delta: "), "0");
        EXPECT_EQ(line("Delta Shift Detected: "), "0");
    }
}

// ---------------------------------------------------------------- graphs

// A 200 x 200 box whose value range is 0..`range`: y 200 is 0, y 0 is range.
float sampleValue(float y, float range) {
    // For a range of 200, y 150 gives (200 - 150) / 200 x 200 = 50.
    return (200.0f - y) / 200.0f * range;
}

TEST_F(AnalyzerDebugTest, GraphOf200EntriesSamplesByTheKitsMapping) {
    a.volumeRange = 200;
    for (int k = 0; k < 200; ++k) {
        a.maxHistory[k] = static_cast<float>(k);
    }
    // With volumeRange 200 and entries 0..199, each sample's height equals the entry it shows, so
    // sampleValue recovers the index that was sampled.
    a.drawHistoryGraph(ofVec3f(0, 0, 0), FFT_RANGE_MAX_VOLUME);

    const auto polygons = calls(Kind::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const auto& v = polygons[0].vertices;
    // There are 200 samples plus two baseline corners. The first vertex (0, 200) and the last
    // (199, 200) sit on the box's bottom edge, and close stays false.
    ASSERT_EQ(v.size(), 202u);
    EXPECT_EQ(v.front(), ofVec3f(0, 200, 0));
    EXPECT_EQ(v.back(), ofVec3f(199, 200, 0));
    EXPECT_FALSE(polygons[0].close);
    for (int i = 0; i < 200; ++i) {
        // Sample i sits at x = i, one pixel per sample across the 200-wide box.
        EXPECT_EQ(v[i + 1].x, static_cast<float>(i));
    }
    // Single-precision i / 200 * 200 lands one below i for these samples.
    const struct {
        int i, k;
    } samples[] = {{0, 0},     {1, 1},     {52, 52},   {53, 52},   {59, 58},   {100, 100},
                   {105, 104}, {106, 105}, {117, 116}, {118, 117}, {198, 198}, {199, 199}};
    // Each pair names a sample i and the history entry k it shows. The pairs 53/52, 59/58,
    // 105/104, 106/105, 117/116 and 118/117 are where the index falls one short of i.
    for (const auto& s : samples) {
        SCOPED_TRACE(s.i);
        EXPECT_NEAR(sampleValue(v[s.i + 1].y, 200.0f), static_cast<float>(s.k), 1e-3);
    }
}

TEST_F(AnalyzerDebugTest, GraphOf601EntriesSamplesEveryThirdAndLevelsOverAll) {
    a.volumeRange = 600;
    // resize keeps the 200 entries from setup and adds 401 more, all overwritten below.
    a.maxHistory.resize(601);
    for (int k = 0; k < 601; ++k) {
        a.maxHistory[k] = static_cast<float>(k);
    }
    a.drawHistoryGraph(ofVec3f(1080, 600, 0), FFT_RANGE_MAX_VOLUME);

    const auto polygons = calls(Kind::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const auto& v = polygons[0].vertices;
    ASSERT_EQ(v.size(), 202u);
    for (int i = 0; i < 200; ++i) {
        // The same i / 200 x size reading over 601 entries puts sample 1 at 3.005, showing entry
        // 3, and sample 199 at 597.995, showing 597. So each sample shows entry 3i.
        EXPECT_NEAR(sampleValue(v[i + 1].y, 600.0f), 3.0f * i, 2e-3) << "sample " << i;
    }
    // The samples 0, 3, ..., 597 sum to 59700; the level divides by all 601.
    const auto lines = calls(Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(sampleValue(lines[0].args[1], 600.0f), 59700.0f / 601.0f, 1e-2);
    // The level line runs the box's full width at one height: x 0 to 200, with equal y at both
    // ends.
    EXPECT_EQ(lines[0].args[0], 0.0f);
    EXPECT_EQ(lines[0].args[2], 200.0f);
    EXPECT_EQ(lines[0].args[3], lines[0].args[1]);
}

TEST_F(AnalyzerDebugTest, GraphFillsItsBoxWithClampedValuesAndAWhiteLevelLine) {
    // Values below 0 and above volumeRange 100 are clamped into the box. With 2 pixels per unit of
    // value, -20, 50 and 300 draw at y 200, 100 and 0.
    a.volumeRange = 100;
    for (int k = 0; k < 200; ++k) {
        // Below 0, inside the range and above it.
        a.midHistory[k] = k < 50 ? -20.0f : (k < 150 ? 50.0f : 300.0f);
    }
    a.drawHistoryGraph(ofVec3f(1080, 200, 9), FFT_RANGE_MID);

    const auto translates = calls(Kind::Translate);
    ASSERT_EQ(translates.size(), 1u);
    // The graph is translated to the given x and y only; the z of 9 is dropped.
    EXPECT_EQ(translates[0].args, (std::vector<float>{1080, 200, 0}));

    const auto polygons = calls(Kind::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const auto& polygon = polygons[0];
    EXPECT_TRUE(polygon.style.fill);
    EXPECT_TRUE(polygon.style.blending);
    EXPECT_EQ(polygon.style.color, rgba(0, 255, 100, 200));
    // vertices[1] is sample 0 (entry -20), vertices[100] is sample 99 (entry 50) and vertices[200]
    // is sample 199 (entry 300).
    EXPECT_EQ(polygon.vertices[1].y, 200.0f);
    EXPECT_EQ(polygon.vertices[100].y, 100.0f);
    EXPECT_EQ(polygon.vertices[200].y, 0.0f);

    // Mean (50 * -20 + 100 * 50 + 50 * 300) / 200 = 95.
    const auto lines = calls(Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    // The level uses the raw mean, so the clamped-out -20 and 300 still count: 95 maps to 200 -
    // 190 = 10.
    EXPECT_NEAR(lines[0].args[1], 200.0f - 95.0f * 2.0f, 1e-3);
    EXPECT_EQ(lines[0].style.color, rgba(255, 255, 255));
    EXPECT_TRUE(lines[0].style.blending);
    // An equal model-view shows the level line is drawn inside the same translation as the
    // polygon.
    EXPECT_EQ(lines[0].modelView, polygon.modelView);
}

TEST_F(AnalyzerDebugTest, SelectorChoosesHistoryColourAndRange) {
    // Each history holds its own value, so its graph's height names it.
    a.superLowHistory.assign(200, 0.1f);
    a.lowHistory.assign(200, 0.2f);
    a.midHistory.assign(200, 0.3f);
    a.highHistory.assign(200, 0.4f);
    a.maxHistory.assign(200, 0.5f);
    struct Case {
        int selector;
        ofColor color;
        float value;           // the history drawn
        float rangeNormalized; // value range while normalising, volume range 2
    };
    // Super low and low share a colour. The out-of-range selectors 5 and -1 fall back to the
    // max-volume history and colour. While normalising, band histories are drawn over 0..1 but the
    // max history over volumeRange, 2 here; without normalising, volumeRange 1 makes every range
    // 1.
    const Case cases[] = {
        {FFT_RANGE_SUPER_LOW, rgba(0, 100, 255, 200), 0.1f, 1.0f},
        {FFT_RANGE_LOW, rgba(0, 100, 255, 200), 0.2f, 1.0f},
        {FFT_RANGE_MID, rgba(0, 255, 100, 200), 0.3f, 1.0f},
        {FFT_RANGE_HIGH, rgba(255, 0, 100, 200), 0.4f, 1.0f},
        {FFT_RANGE_MAX_VOLUME, rgba(255, 100, 255, 200), 0.5f, 2.0f},
        {5, rgba(255, 100, 255, 200), 0.5f, 2.0f},
        {-1, rgba(255, 100, 255, 200), 0.5f, 2.0f},
    };
    for (const auto& c : cases) {
        for (const bool normalizing : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "selector " << c.selector << " normalizing " << normalizing);
            rec.renderer.clear();
            // collectHistory is switched off before each draw, so the later check shows that this
            // call is what turns it on.
            a.collectHistory = false;
            a.normalize = normalizing;
            a.volumeRange = normalizing ? 2 : 1;
            const float range = normalizing ? c.rangeNormalized : 1.0f;

            // The static_cast lets the out-of-range ints 5 and -1 reach the selector.
            a.drawHistoryGraph(ofVec3f(0, 0, 0), static_cast<fftRangeType>(c.selector));

            EXPECT_TRUE(a.collectHistory);
            const auto polygons = calls(Kind::Polygon);
            ASSERT_EQ(polygons.size(), 1u);
            EXPECT_EQ(polygons[0].style.color, c.color);
            EXPECT_NEAR(sampleValue(polygons[0].vertices[1].y, range), c.value, 1e-5);
            EXPECT_NEAR(sampleValue(polygons[0].vertices[200].y, range), c.value, 1e-5);
            const auto lines = calls(Kind::Line);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NEAR(sampleValue(lines[0].args[1], range), c.value, 1e-5);
        }
    }
}

// Band histories from setup are all zero, so they draw on the bottom edge. The max history holds
// 200 entries of 200 against the default volume range of 80, so it clamps to the top. With 201
// entries, sample 199 reads index 199.995, which lands on 199, so the appended 0.25 is never
// drawn. The level, near 199, is clamped to 0 as well.
TEST_F(AnalyzerDebugTest, FirstFrameGraphsLieOnTheBottomAndTheMaxGraphOnTheTop) {
    // The first update appended one quiet loudest value to the 200 initial 200s.
    a.maxHistory.push_back(0.25f);
    const fftRangeType bandSelectors[] = {FFT_RANGE_LOW, FFT_RANGE_MID, FFT_RANGE_HIGH};
    for (const auto selector : bandSelectors) {
        a.drawHistoryGraph(ofVec3f(1080, 0, 0), selector);
    }
    a.drawHistoryGraph(ofVec3f(1080, 600, 0), FFT_RANGE_MAX_VOLUME);
    EXPECT_TRUE(a.collectHistory);

    const auto polygons = calls(Kind::Polygon);
    const auto lines = calls(Kind::Line);
    ASSERT_EQ(polygons.size(), 4u);
    ASSERT_EQ(lines.size(), 4u);
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        for (const auto& vertex : polygons[g].vertices) {
            EXPECT_EQ(vertex.y, 200.0f);
        }
        EXPECT_EQ(lines[g].args[1], 200.0f);
    }
    const auto& maxGraph = polygons[3].vertices;
    ASSERT_EQ(maxGraph.size(), 202u);
    for (std::size_t i = 1; i + 1 < maxGraph.size(); ++i) {
        EXPECT_EQ(maxGraph[i].y, 0.0f) << "sample " << i - 1;
    }
    EXPECT_EQ(lines[3].args[1], 0.0f);
}

TEST_F(AnalyzerDebugTest, GraphLeavesFillOnWhiteNoBlendingAndTheMatrixRestored) {
    // Setting the style first shows what drawHistoryGraph leaves changed. Fill on, colour white
    // and blending off come out whatever went in, while rect mode and line width stay as they were
    // set.
    ofSetColor(1, 2, 3, 4);
    ofNoFill();
    ofEnableAlphaBlending();
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofSetLineWidth(4.0f);

    a.drawHistoryGraph(ofVec3f(5, 6, 7), FFT_RANGE_HIGH);

    const ofStyle& after = ofGetStyle();
    EXPECT_TRUE(after.fill);
    EXPECT_EQ(after.color, rgba(255, 255, 255));
    EXPECT_FALSE(after.blending);
    EXPECT_EQ(after.rectMode, OF_RECTMODE_CENTER);
    EXPECT_EQ(after.lineWidth, 4.0f);
    EXPECT_EQ(matrixDepthChange(), 0);
    EXPECT_EQ(rec.renderer.calls.back().kind, Kind::PopMatrix);
}

TEST_F(AnalyzerDebugTest, PublicGraphCallsDrawTheCopyTheyAreGiven) {
    const std::vector<float> history(200, 0.5f);
    a.normalize = true;
    a.volumeRange = 2;
    // Both calls draw the vector passed in; the same 0.5 lands at different heights only through
    // the range each one uses.
    a.drawAvgGraph(ofVec3f(0, 0, 0), history, rgba(1, 2, 3, 200));
    a.drawAvgGraphUnScaled(ofVec3f(0, 0, 0), history, rgba(4, 5, 6, 200));

    const auto polygons = calls(Kind::Polygon);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].style.color, rgba(1, 2, 3, 200));
    EXPECT_EQ(polygons[1].style.color, rgba(4, 5, 6, 200));
    // 0..1 while normalising, against 0..volumeRange always.
    EXPECT_NEAR(polygons[0].vertices[1].y, 100.0f, 1e-4);
    EXPECT_NEAR(polygons[1].vertices[1].y, 150.0f, 1e-4);
    // Only the call that chooses a history starts their collection.
    EXPECT_FALSE(a.collectHistory);
}

TEST_F(AnalyzerDebugTest, EmptyHistoryDrawsOnlyABottomLevelLine) {
    // With no samples, no polygon is drawn. The level line still is, on the bottom edge, and the
    // style and matrix end as they do after any other graph.
    a.lowHistory.clear();
    a.drawHistoryGraph(ofVec3f(0, 0, 0), FFT_RANGE_LOW);

    EXPECT_TRUE(calls(Kind::Polygon).empty());
    const auto lines = calls(Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args[1], 200.0f);
    EXPECT_TRUE(ofGetStyle().fill);
    EXPECT_FALSE(ofGetStyle().blending);
    EXPECT_EQ(matrixDepthChange(), 0);
}

TEST_F(AnalyzerDebugTest, ZeroVolumeRangePutsGraphOnTheBottomEdgeWithTheKitsWarning) {
    // A range of 0 gives the value-to-height mapping equal input bounds. The kit's mapping warns
    // under "ofMath", and the graph and its level collapse to y 200.
    a.volumeRange = 0;
    a.maxHistory.assign(200, 50.0f);
    a.drawHistoryGraph(ofVec3f(0, 0, 0), FFT_RANGE_MAX_VOLUME);

    const auto polygons = calls(Kind::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    for (const auto& vertex : polygons[0].vertices) {
        EXPECT_EQ(vertex.y, 200.0f);
    }
    EXPECT_EQ(calls(Kind::Line).at(0).args[1], 200.0f);
    EXPECT_GT(log.count(OF_LOG_WARNING, "ofMath"), 0u);
}

// ---------------------------------------------------------------- bars

TEST_F(AnalyzerDebugTest, BarsStandOnTheBottomWithTheLoudestInRed) {
    // 96 bands across 1280 pixels space the bars 13.33 apart, and the width 13 is that spacing cut
    // to a whole number. Bars start at y 780 and grow upwards by a negative height of value / 400
    // x 750, so band 50 at 200 gets -375. Only loudBand 5 is red; bars are outlines 2 pixels wide
    // in corner mode.
    a.numFFTBins = 96;
    a.loudBand = 5;
    a.volumeRange = 400;
    a.spectrum.resize(96);
    for (int i = 0; i < 96; ++i) {
        a.spectrum[i] = static_cast<float>(4 * i);
    }
    a.drawBars();

    const auto bars = calls(Kind::Rect);
    ASSERT_EQ(bars.size(), 96u);
    for (int i = 0; i < 96; ++i) {
        SCOPED_TRACE(i);
        const auto& bar = bars[i];
        EXPECT_NEAR(bar.args[0], i * 1280.0f / 96.0f, 1e-3);
        EXPECT_EQ(bar.args[1], 780.0f);
        EXPECT_EQ(bar.args[2], 13.0f);
        EXPECT_NEAR(bar.args[3], -(4.0f * i) / 400.0f * 750.0f, 1e-3);
        EXPECT_EQ(bar.style.color, i == 5 ? rgba(255, 0, 0) : rgba(100, 100, 200));
        EXPECT_FALSE(bar.style.fill);
        EXPECT_EQ(bar.style.lineWidth, 2.0f);
        EXPECT_EQ(bar.style.rectMode, OF_RECTMODE_CORNER);
    }
}

TEST_F(AnalyzerDebugTest, BarHeightFollowsTheValueRangeUnclamped) {
    // Heights are scaled against 1 while normalising and against volumeRange otherwise, and they
    // are not clamped. A value of 2 while normalising gives -1500, twice the full 750.
    struct Case {
        const char* name;
        bool normalizing;
        int volumeRange;
        float value;
        float height;
    };
    const Case cases[] = {
        {"half the volume range", false, 400, 200.0f, -375.0f},
        {"whole volume range", false, 80, 80.0f, -750.0f},
        {"half of 1 while normalising", true, 400, 0.5f, -375.0f},
        {"twice the range, not clamped", true, 400, 2.0f, -1500.0f},
        {"nothing", false, 400, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.renderer.clear();
        a.normalize = c.normalizing;
        a.volumeRange = c.volumeRange;
        a.spectrum.assign(1, c.value);
        a.drawBars();
        const auto bars = calls(Kind::Rect);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_NEAR(bars[0].args[3], c.height, 1e-3);
    }
}

TEST_F(AnalyzerDebugTest, BarLayoutFollowsBandCountAndWindow) {
    struct Case {
        int bars, bands, width, height;
        float spacing, barWidth, bottom;
    };
    // When numFFTBins is positive, spacing and width come from it rather than from the spectrum
    // size. 1000 / 7 = 142.86 spacing cuts to a width of 142, and a 600-high window puts the
    // bottom at 580.
    const Case cases[] = {
        {96, 96, 1280, 800, 1280.0f / 96.0f, 13.0f, 780.0f},
        {32, 32, 1280, 800, 40.0f, 40.0f, 780.0f},
        {7, 7, 1000, 600, 1000.0f / 7.0f, 142.0f, 580.0f},
        // The band count changed since the last analysis: the old bars at the
        // new count's spacing and width.
        {32, 96, 1280, 800, 1280.0f / 96.0f, 13.0f, 780.0f},
        // No band count to lay out by: the bars use their own number.
        {4, 0, 1280, 800, 320.0f, 320.0f, 780.0f},
        {4, -3, 1280, 800, 320.0f, 320.0f, 780.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bars << " bars, " << c.bands << " bands");
        rec.renderer.clear();
        ofkit::appState().width = c.width;
        ofkit::appState().height = c.height;
        a.numFFTBins = c.bands;
        a.spectrum.assign(c.bars, 1.0f);
        a.drawBars();
        const auto bars = calls(Kind::Rect);
        ASSERT_EQ(bars.size(), static_cast<std::size_t>(c.bars));
        for (int i = 0; i < c.bars; ++i) {
            EXPECT_NEAR(bars[i].args[0], c.spacing * i, 1e-3);
            EXPECT_EQ(bars[i].args[1], c.bottom);
            EXPECT_EQ(bars[i].args[2], c.barWidth);
            // Only finiteness is checked for height, since the window heights differ from case to
            // case.
            EXPECT_TRUE(std::isfinite(bars[i].args[3]));
        }
    }
}

TEST_F(AnalyzerDebugTest, BarsRestoreTheStyleAndEmptySpectrumDrawsNothing) {
    // Both an empty and a 32-band spectrum must leave the style exactly as set, so drawBars
    // restores it whether or not anything was drawn.
    for (const std::size_t bands : {std::size_t{0}, std::size_t{32}}) {
        SCOPED_TRACE(bands);
        rec.renderer.clear();
        ofSetColor(0, 255, 0, 90);
        ofFill();
        ofSetLineWidth(5.0f);
        ofSetRectMode(OF_RECTMODE_CENTER);
        ofDisableAlphaBlending();
        const ofStyle before = ofGetStyle();
        a.spectrum.assign(bands, 10.0f);
        a.drawBars();
        EXPECT_EQ(calls(Kind::Rect).size(), bands);
        EXPECT_EQ(ofGetStyle(), before);
    }
}

TEST_F(AnalyzerDebugTest, ZeroVolumeRangeGivesBarsNoHeight) {
    // As with the graph, a zero volume range gives every bar a height of 0 and a mapping warning
    // under "ofMath".
    a.volumeRange = 0;
    a.spectrum.assign(8, 30.0f);
    a.drawBars();
    const auto bars = calls(Kind::Rect);
    ASSERT_EQ(bars.size(), 8u);
    for (const auto& bar : bars) {
        EXPECT_EQ(bar.args[3], 0.0f);
    }
    EXPECT_GT(log.count(OF_LOG_WARNING, "ofMath"), 0u);
}

} // namespace
