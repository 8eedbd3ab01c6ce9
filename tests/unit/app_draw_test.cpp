// What the mesh builder and the application draw each frame, in order, and
// what the application's set-up leaves behind.

#include "ofApp.h"
#include "ofAppState.h"
#include "ofRecordingRenderer.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Kind = ofRecordedCall::Kind;

// Reduces a recording to the kinds of its calls, so that a whole sequence can be compared at once
// with its arguments left out.
std::vector<Kind> kindsOf(const std::vector<ofRecordedCall>& calls) {
    std::vector<Kind> kinds;
    for (const ofRecordedCall& call : calls) {
        kinds.push_back(call.kind);
    }
    return kinds;
}

class MeshDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera viewport checked below comes from this shared state, so the size is set
        // before the builder's set-up runs.
        ofkit::appState().width = 1280;
        ofkit::appState().height = 800;
        shapes.setupGUI();
        // The overlay is its own subject; here only whether it is drawn.
        shapes.showDebug = false;
    }

    fftShapes shapes;
};

// Each case sets the builder's fields, draws, and checks the exact call sequence. Only the plane
// cases push a Translate, and its arguments then follow from the offsets.
TEST_F(MeshDrawTest, MeshIsDrawnThroughTheCameraWithDepthTestAround) {
    struct Case {
        const char* name;
        int type;
        int rowCount;
        int meshX, meshY, meshZ;
        bool wireframe;
        float scale;
        bool translated;
        float tx, ty, tz;
    };
    // In the plane cases the expected z is meshZ less 1.15 per row: 0 - 100 * 1.15 = -115, 200 - 3
    // * 1.15 = 196.55, and 7 - 0 = 7. The scale does not enter the translation.
    const Case cases[] = {
        {"plane, row 100", SHAPE_PLANE, 100, 0, 0, 0, false, 0.1f, true, 0, 0, -115.0f},
        {"plane with offsets", SHAPE_PLANE, 3, 12, -40, 200, true, 0.25f, true, 12, -40, 196.55f},
        {"plane, empty", SHAPE_PLANE, 0, 5, 6, 7, false, 0.1f, true, 5, 6, 7},
        {"disc ignores the offsets", SHAPE_DISC, 100, 12, -40, 200, false, 0.1f, false, 0, 0, 0},
        {"staff, wireframe", SHAPE_STAFF, 1, 1, 1, 1, true, 0.4f, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shapes.shapeType = c.type;
        shapes.rowCount = c.rowCount;
        shapes.meshX = c.meshX;
        shapes.meshY = c.meshY;
        shapes.meshZ = c.meshZ;
        shapes.showWireframe = c.wireframe;
        shapes.scaleMesh = c.scale;
        // A non-white colour is set beforehand, so the white expected on the mesh shows that draw
        // sets its own colour rather than inheriting the current one.
        ofSetColor(10, 20, 30);

        // Only the calls made while this object is alive are recorded, so each case sees just its
        // own draw.
        ofScopedRecording rec;
        shapes.draw();
        const auto& calls = rec.renderer.calls;

        std::vector<Kind> expected = {Kind::DepthTest, Kind::BeginCamera, Kind::PushMatrix};
        if (c.translated) {
            expected.push_back(Kind::Translate);
        }
        expected.insert(expected.end(), {Kind::Scale, Kind::Mesh, Kind::PopMatrix, Kind::EndCamera,
                                         Kind::DepthTest});
        // ASSERT rather than EXPECT, because the fixed indexes below depend on the sequence having
        // exactly this shape.
        ASSERT_EQ(kindsOf(calls), expected);

        // Depth testing is turned on (1) as the first call and off (0) as the last, so it brackets
        // the camera pass.
        EXPECT_EQ(calls.front().args, std::vector<float>{1.0f});
        EXPECT_EQ(calls.back().args, std::vector<float>{0.0f});
        // The camera gets the whole window.
        EXPECT_EQ(calls[1].args, (std::vector<float>{0, 0, 1280, 800}));
        // Index 3 is the first call after DepthTest, BeginCamera and PushMatrix. It holds the
        // Translate when there is one, and otherwise the Scale.
        std::size_t next = 3;
        if (c.translated) {
            EXPECT_EQ(calls[next].args, (std::vector<float>{c.tx, c.ty, c.tz}));
            ++next;
        }
        EXPECT_EQ(calls[next].args, (std::vector<float>{c.scale, c.scale, c.scale}));
        const ofRecordedCall& mesh = calls[next + 1];
        EXPECT_EQ(mesh.wireframe, c.wireframe);
        EXPECT_EQ(mesh.style.color, ofColor(255.0f, 255.0f));
    }
}

TEST_F(MeshDrawTest, OverlayFollowsTheCameraPassOnlyWhenShowDebugIsOn) {
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        shapes.showDebug = show;
        ofScopedRecording rec;
        shapes.draw();
        const auto& calls = rec.renderer.calls;
        // The scan keeps the last depth-off call. Index 0 is always depth-on, so a result of 0
        // means no depth-off call was recorded.
        std::size_t depthOff = 0;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            if (calls[k].kind == Kind::DepthTest && calls[k].args == std::vector<float>{0.0f}) {
                depthOff = k;
            }
        }
        ASSERT_GT(depthOff, 0u);
        // The overlay draws in window pixels: nothing of it inside the camera.
        EXPECT_EQ(calls.size() > depthOff + 1, show);
    }
}

class AppDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.width = 1280;
        state.height = 800;
        // 59.97 is chosen so that the readout exposes truncation: it must show 59, not 60.
        state.frameRate = 59.97f;
        state.mouseX = 300;
        state.mouseY = 200;
        // The cursor starts hidden, so the check after draw can show that drawing a frame turns it
        // back on.
        state.cursorShown = false;
        app.shapes.setupGUI();
        app.shapes.showDebug = false;
    }
    // The state is process-wide, so it is put back to plain values for the tests that run after
    // this one.
    void TearDown() override {
        state.width = 1280;
        state.height = 800;
        state.frameRate = 60.0f;
        state.mouseX = 0;
        state.mouseY = 0;
        state.cursorShown = true;
    }

    ofkit::AppState& state = ofkit::appState();
    ofApp app;
};

TEST_F(AppDrawTest, FrameIsGradientMeshPanelReadoutThenDot) {
    ofScopedRecording rec;
    app.draw();
    const auto& calls = rec.renderer.calls;
    ASSERT_GE(calls.size(), 6u);

    const ofRecordedCall& gradient = calls.front();
    ASSERT_EQ(gradient.kind, Kind::BackgroundGradient);
    EXPECT_EQ(gradient.background, ofColor(100.0f, 100.0f, 100.0f, 255.0f));
    EXPECT_EQ(gradient.foreground, ofColor(255.0f, 255.0f, 255.0f, 255.0f));
    EXPECT_EQ(gradient.gradientMode, OF_GRADIENT_CIRCULAR);

    // The builder's drawing sits inside the application's own matrix pair.
    EXPECT_EQ(calls[1].kind, Kind::PushMatrix);
    EXPECT_EQ(calls[2].kind, Kind::DepthTest);
    // The readout is the second-to-last call and the dot the last. The PopMatrix just before the
    // readout puts both outside the application's matrix pair.
    const std::size_t readout = calls.size() - 2;
    EXPECT_EQ(calls[readout - 1].kind, Kind::PopMatrix);

    ASSERT_EQ(calls[readout].kind, Kind::BitmapString);
    EXPECT_EQ(calls[readout].text, "59 fps");
    // The readout sits 80 px in from the right edge and 20 px up from the bottom: 1280 - 80 =
    // 1200, 800 - 20 = 780.
    EXPECT_EQ(calls[readout].args, (std::vector<float>{1200, 780}));
    EXPECT_EQ(calls[readout].style.color, ofColor(255.0f, 255.0f));

    const ofRecordedCall& dot = calls.back();
    ASSERT_EQ(dot.kind, Kind::Circle);
    EXPECT_EQ(dot.args, (std::vector<float>{300, 200, 5}));
    EXPECT_EQ(dot.style.color, ofColor(255.0f, 255.0f));
    EXPECT_TRUE(dot.style.fill);
    EXPECT_TRUE(state.cursorShown);
}

// The position is not clamped: a 50x10 window puts the text at 50 - 80 = -30, 10 - 20 = -10. The
// rate is truncated toward zero, so 0.5 gives 0 and 29.999 gives 29.
TEST_F(AppDrawTest, ReadoutTruncatesTheEstimateAndFollowsTheWindowSize) {
    struct Case {
        float rate;
        int width, height;
        const char* text;
        float x, y;
    };
    const Case cases[] = {
        {59.97f, 1280, 800, "59 fps", 1200, 780}, {60.0f, 1280, 800, "60 fps", 1200, 780},
        {0.5f, 1280, 800, "0 fps", 1200, 780},    {29.999f, 1000, 600, "29 fps", 920, 580},
        {120.2f, 50, 10, "120 fps", -30, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        state.frameRate = c.rate;
        state.width = c.width;
        state.height = c.height;
        ofScopedRecording rec;
        app.draw();
        // The last bitmap string is taken, so any text that comes before the readout does not
        // matter.
        const std::vector<ofRecordedCall> texts = rec.renderer.ofKind(Kind::BitmapString);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, c.text);
        EXPECT_EQ(texts.back().args, (std::vector<float>{c.x, c.y}));
    }
}

// With the overlay on, its own colours come before the readout. The white on the readout and the
// dot shows that the colour is set again after the overlay.
TEST_F(AppDrawTest, ReadoutAndDotAreWhiteAfterTheOverlaysColours) {
    app.shapes.showDebug = true;
    ofScopedRecording rec;
    app.draw();
    const auto& calls = rec.renderer.calls;
    ASSERT_GE(calls.size(), 2u);
    const ofRecordedCall& readout = calls[calls.size() - 2];
    ASSERT_EQ(readout.kind, Kind::BitmapString);
    EXPECT_EQ(readout.text, "59 fps");
    EXPECT_EQ(readout.style.color, ofColor(255.0f, 255.0f));
    EXPECT_EQ(calls.back().kind, Kind::Circle);
    EXPECT_EQ(calls.back().style.color, ofColor(255.0f, 255.0f));
}

// Set-up with a data folder of the test's own.
class AppSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, so separate test processes do not share a data
        // folder.
        folder = std::filesystem::temp_directory_path() /
                 ("quillarn_app_setup_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The trailing slash is added here because the file names used below are joined straight
        // onto this root.
        ofSetDataPathRoot(folder.string() + "/");
        // A default-constructed state is swapped in before and after each test, so the values set
        // up by ofApp are judged from a known start.
        ofkit::appState() = ofkit::AppState();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ofkit::appState() = ofkit::AppState();
    }
    std::filesystem::path folder;
};

TEST_F(AppSetupTest, SetupAsksForTheWindowAndBuildsOneCollapsedSubGroup) {
    ofApp app;
    app.setup();
    const ofkit::AppState& state = ofkit::appState();
    EXPECT_EQ(state.windowTitle, "Quillarn - 's' to save - 'd' for debug");
    EXPECT_TRUE(state.verticalSync);
    EXPECT_EQ(state.targetFrameRate, 60);
    EXPECT_TRUE(state.smoothLighting);

    EXPECT_EQ(app.gui.getName(), "Parameters");
    EXPECT_EQ(app.gui.getFilename(), "settings.xml");
    const ofParameterGroup& root = app.gui.getParameter();
    // The root holds exactly one entry, and it is the builder's own group rather than a copy of
    // it. That group starts collapsed.
    ASSERT_EQ(root.size(), 1u);
    EXPECT_TRUE(root.get(0).isSameAs(app.shapes.parameters));
    EXPECT_TRUE(app.gui.isSubGroupMinimized(0));
    // No file: the builder's defaults stand.
    EXPECT_EQ(app.shapes.maxVolume.get(), 80);
    EXPECT_EQ(app.shapes.shapeTypeName.getName(), "Type");
}

TEST_F(AppSetupTest, StoredValuesReplaceTheDefaultsBeforeTheFirstFrame) {
    {
        ofApp first;
        first.setup();
        first.shapes.maxVolume = 123;
        first.shapes.shapeType = 5;
        first.shapes.showDebug = false;
        // The relative name resolves against the data root, which is why the file is then looked
        // for inside the test's folder.
        first.gui.saveToFile("settings.xml");
    }
    ASSERT_TRUE(std::filesystem::exists(folder / "settings.xml"));
    ofApp second;
    // Setting up the second app loads the stored values, and they replace every default before any
    // frame is drawn.
    second.setup();
    EXPECT_EQ(second.shapes.maxVolume.get(), 123);
    EXPECT_EQ(second.shapes.shapeType.get(), 5);
    EXPECT_FALSE(second.shapes.showDebug.get());
}

} // namespace
