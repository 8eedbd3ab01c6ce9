// The panel drawn in a real window (Xvfb): what it puts on the screen, what
// a click on its bars, toggles and icons does, and that it leaves the GL
// state of the kit's renderer as it found it.

#include "Deadline.h"
#include "GLDriverKeptLoaded.h"
#include "fftShapes.h"
#include "ofAppState.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ofxGuiBackend.h"
#include "ofxGuiFont.h"
#include "ofxPanel.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few bytes while it parses its configuration, and Mesa's
// driver, unloaded when GLFW terminates, leaves allocations that
// LeakSanitizer could not tell from ours. The driver is kept loaded so its
// allocations stay reachable; whatever is left is let through by library
// name only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\n";
}
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class PanelGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            return;
        }
        // Many GL tests start at once on one virtual display under a loaded
        // software rasteriser; a connection or context that fails once
        // usually works a moment later. How many tries fit says nothing on a
        // busy machine, so the tries go on for a while by the clock.
        const Deadline deadline(std::chrono::seconds(30));
        deadline.waitFor(
            [] {
                if (glfwInit() != GLFW_TRUE) {
                    return false;
                }
                glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
                window_ = glfwCreateWindow(kWidth, kHeight, "panel test", nullptr, nullptr);
                if (window_ == nullptr) {
                    glfwTerminate();
                }
                return window_ != nullptr;
            },
            std::chrono::milliseconds(300));
        ready_ = window_ != nullptr;
        if (!ready_) {
            return;
        }
        glfwMakeContextCurrent(window_);
        glfwSwapInterval(0);
    }
    static void TearDownTestSuite() {
        if (window_ != nullptr) {
            ofkit::appState().nativeWindow = nullptr;
            glfwDestroyWindow(window_);
            window_ = nullptr;
            glfwTerminate();
        }
        ready_ = false;
    }

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display (run under Xvfb)";
        }
        ASSERT_TRUE(ready_) << "no GLFW window on display " << display;
        char pattern[] = "/tmp/quillarn-panel-gl-XXXXXX";
        dataFolder_ = ::mkdtemp(pattern);
        ofSetDataPathRoot(dataFolder_);

        ofkit::appState().nativeWindow = window_;
        ofkit::appState().width = kWidth;
        ofkit::appState().height = kHeight;
        shapes.setupGUI();
        gui = std::make_unique<ofxPanel>();
        gui->setup("", "settings.xml", 10, 10);
        gui->setName("Parameters");
        ofxBaseGui::loadFont("Avenir Light.otf", 10, true, false, 0);
        gui->add(shapes.getParameters());
        gui->minimizeAll();
    }
    void TearDown() override {
        // The panel ends its GUI context while the window still exists.
        gui.reset();
        ofkit::GuiBackend::setMouseOverride(std::nullopt);
        ofkit::appState().nativeWindow = nullptr;
        ofSetDataPathRoot("");
        if (!dataFolder_.empty()) {
            std::error_code ignored;
            fs::remove_all(dataFolder_, ignored);
        }
    }

    // One frame: clear to black, draw the panel, keep the pixels, swap.
    void frame() {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gui->draw();
        glFinish();
        pixels_.assign(std::size_t(kWidth) * kHeight * 3, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
        glfwSwapBuffers(window_);
        glfwPollEvents();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // Distinct colours of the last frame in a rectangle (window coordinates).
    std::size_t colours(int x0, int y0, int x1, int y1) const {
        std::set<unsigned> seen;
        for (int y = y0; y < y1; ++y) {
            const int row = kHeight - 1 - y;
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &pixels_[(std::size_t(row) * kWidth + x) * 3];
                seen.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
            }
        }
        return seen.size();
    }

    // Pixels of the last frame that are not the black background, in a
    // rectangle given in window coordinates (origin top left).
    int litPixels(int x0, int y0, int x1, int y1) const {
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            const int row = kHeight - 1 - y;
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &pixels_[(std::size_t(row) * kWidth + x) * 3];
                if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
                    ++lit;
                }
            }
        }
        return lit;
    }

    // The pointer at window position (x, y) with the left button held or not,
    // for the next frames.
    static void mouse(double x, double y, bool down) {
        ofkit::GuiBackend::MouseOverride state;
        state.x = static_cast<float>(x);
        state.y = static_cast<float>(y);
        state.leftDown = down;
        ofkit::GuiBackend::setMouseOverride(state);
    }
    // A left click: the pointer arrives, the button goes down for a frame and
    // comes up again.
    void click(double x, double y) {
        mouse(x, y, false);
        frame();
        mouse(x, y, true);
        frame();
        mouse(x, y, false);
        frames(2);
    }
    // A left-button drag from one point to another over a few frames.
    void drag(double x0, double y0, double x1, double y1) {
        mouse(x0, y0, false);
        frame();
        mouse(x0, y0, true);
        frame();
        for (int step = 1; step <= 4; ++step) {
            mouse(x0 + (x1 - x0) * step / 4.0, y0 + (y1 - y0) * step / 4.0, true);
            frame();
        }
        mouse(x1, y1, false);
        frames(2);
    }

    std::string settingsText() const {
        std::ifstream in(fs::path(dataFolder_) / "settings.xml");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static inline GLFWwindow* window_ = nullptr;
    static inline bool ready_ = false;

    fftShapes shapes;
    std::unique_ptr<ofxPanel> gui;
    std::string dataFolder_;
    std::vector<unsigned char> pixels_;
};

TEST_F(PanelGLTest, CollapsedPanelSitsInTheTopLeftCorner) {
    frames(4);
    // Header bar and the one collapsed bar: lit at (10, 10) and 260 wide,
    // nothing to its right, nothing far below it.
    EXPECT_GT(litPixels(10, 10, 270, 50), 260 * 40 / 2);
    EXPECT_EQ(litPixels(0, 0, kWidth, 9), 0);
    EXPECT_EQ(litPixels(280, 0, kWidth, kHeight), 0);
    EXPECT_EQ(litPixels(0, 120, kWidth, kHeight), 0);
}

TEST_F(PanelGLTest, ExpandedSubGroupGrowsThePanelDownwards) {
    frames(3);
    const int collapsed = litPixels(10, 10, 270, kHeight);
    gui->setSubGroupMinimized(0, false);
    frames(3);
    const int expanded = litPixels(10, 10, 270, kHeight);

    EXPECT_GT(expanded, 4 * collapsed);
    EXPECT_GT(litPixels(10, 300, 270, 400), 0);
    EXPECT_EQ(litPixels(280, 0, kWidth, kHeight), 0);
    EXPECT_FALSE(gui->isSubGroupMinimized(0));
}

TEST_F(PanelGLTest, MissingFontLeavesTheTitleBlankAndThePanelWorking) {
    // Where "Parameters" is written: left part of the header row.
    const int x0 = 16, y0 = 17, x1 = 90, y1 = 31;
    frames(3);
    EXPECT_GT(colours(x0, y0, x1, y1), 3u) << "the title should be drawn";

    ofkit::GuiFontRequest missing = ofkit::guiFontRequest();
    missing.path.clear();
    missing.generation += 1;
    ofkit::setGuiFontRequest(missing);
    frames(3);

    // Only the panel's background is left where the title was; the bars and
    // icons are still drawn.
    EXPECT_EQ(colours(x0, y0, x1, y1), 1u);
    EXPECT_GT(litPixels(10, 10, 270, 50), 260 * 40 / 2);
    gui->setSubGroupMinimized(0, false);
    frames(3);
    EXPECT_GT(litPixels(10, 300, 270, 400), 0);
}

TEST_F(PanelGLTest, DrawingNeverWritesValuesBack) {
    // Out of the sliders' ranges, as a settings file may leave them.
    shapes.maxVolume = 1000;
    shapes.numBins = 3;
    int notified = 0;
    shapes.maxVolume.addListener([&](int&) { ++notified; });
    shapes.numBins.addListener([&](int&) { ++notified; });
    gui->setSubGroupMinimized(0, false);

    frames(5);

    EXPECT_EQ(shapes.maxVolume.get(), 1000);
    EXPECT_EQ(shapes.numBins.get(), 3);
    EXPECT_EQ(notified, 0);
}

TEST_F(PanelGLTest, LeavesTheRenderersGlStateAsItFoundIt) {
    const ofStyle styleBefore = ofGetStyle();
    frames(2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3.0f, 4.0f, 5.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glViewport(0, 0, kWidth, kHeight);

    gui->draw();

    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_FLOAT_EQ(modelView[12], 3.0f);
    EXPECT_FLOAT_EQ(modelView[13], 4.0f);
    EXPECT_FLOAT_EQ(modelView[14], 5.0f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0.25f);
    EXPECT_FLOAT_EQ(color[1], 0.5f);
    EXPECT_FLOAT_EQ(color[2], 0.75f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    EXPECT_TRUE(ofGetStyle() == styleBefore);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

TEST_F(PanelGLTest, ClickOnTheUntitledBarOpensIt) {
    frames(3);
    // Below the header row (window padding 6, a frame-high row, spacing 3).
    click(140, 46);
    EXPECT_FALSE(gui->isSubGroupMinimized(0));
    click(140, 46);
    EXPECT_TRUE(gui->isSubGroupMinimized(0));
}

TEST_F(PanelGLTest, ClickOnAToggleAssignsThroughTheParameter) {
    gui->setSubGroupMinimized(0, false);
    frames(3);
    const bool before = shapes.showBars.get();
    std::vector<bool> seen;
    shapes.showBars.addListener([&](bool& value) { seen.push_back(value); });

    // "Draw Bars" is the first control under the bar.
    click(25, 66);

    EXPECT_EQ(shapes.showBars.get(), !before);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], !before);
}

TEST_F(PanelGLTest, SaveIconWritesAndLoadIconReadsTheSettingsFile) {
    frames(3);
    // The two icons at the right end of the header row: load, then save.
    const double iconY = 10 + 6 + 8;
    const double saveX = 10 + 260 - 6 - 8;
    const double loadX = saveX - 17 - 4;
    shapes.maxVolume = 123;

    click(saveX, iconY);
    EXPECT_NE(settingsText().find("<Max_Volume>123</Max_Volume>"), std::string::npos)
        << settingsText();

    shapes.maxVolume = 7;
    click(loadX, iconY);
    EXPECT_EQ(shapes.maxVolume.get(), 123);
}

TEST_F(PanelGLTest, SaveIconActsOnThePressBeforeTheRelease) {
    frames(3);
    const double iconY = 10 + 6 + 8;
    const double saveX = 10 + 260 - 6 - 8;
    mouse(saveX, iconY, false);
    frame();
    mouse(saveX, iconY, true);
    frame();
    EXPECT_TRUE(fs::exists(fs::path(dataFolder_) / "settings.xml"));
    // Holding the button does not save again and again.
    fs::remove(fs::path(dataFolder_) / "settings.xml");
    frames(3);
    EXPECT_FALSE(fs::exists(fs::path(dataFolder_) / "settings.xml"));
    mouse(saveX, iconY, false);
    frames(2);
    EXPECT_FALSE(fs::exists(fs::path(dataFolder_) / "settings.xml"));
}

// A panel over a small group whose first control is an int slider, so that
// the slider's row sits right under the sub-group's bar.
class PanelSliderGLTest : public PanelGLTest {
protected:
    void SetUp() override {
        PanelGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        controls.setName("Controls");
        controls.add(count.set("Count", 5, 0, 10));
        controls.add(level.set("Level", 0.5f, 0.0f, 1.0f));
        controls.add(tint.set("Tint", ofColor(10.0f, 20.0f, 30.0f, 255.0f),
                              ofColor(0.0f, 0.0f, 0.0f, 0.0f),
                              ofColor(255.0f, 255.0f, 255.0f, 255.0f)));
        gui = std::make_unique<ofxPanel>();
        gui->setup("", "settings.xml", 10, 10);
        gui->setName("Parameters");
        gui->add(controls);
        count.addListener([this](int& value) { countsSeen.push_back(value); });
    }

    // Control rows by their centre: window padding 6, then rows one frame
    // height (the font's 13.3 px plus 4) apart with 3 px spacing; the header
    // row and the sub-group's bar come first.
    static double rowY(int row) { return 10 + 6 + 8.7 + 20.3 * (row + 2); }

    ofParameterGroup controls;
    ofParameter<int> count;
    ofParameter<float> level;
    ofParameter<ofColor> tint;
    std::vector<int> countsSeen;
};

TEST_F(PanelSliderGLTest, DragPastTheEndsStopsAtTheRange) {
    frames(3);

    drag(60, rowY(0), 600, rowY(0));
    EXPECT_EQ(count.get(), 10);
    ASSERT_FALSE(countsSeen.empty());
    EXPECT_EQ(countsSeen.back(), 10);

    drag(200, rowY(0), 0, rowY(0));
    EXPECT_EQ(count.get(), 0);
    EXPECT_EQ(countsSeen.back(), 0);
    // Every value the listener saw came from the drag, within the range.
    for (int value : countsSeen) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 10);
    }
    // The other controls were not touched.
    EXPECT_FLOAT_EQ(level.get(), 0.5f);
    EXPECT_TRUE(tint.get() == ofColor(10.0f, 20.0f, 30.0f, 255.0f));
}

TEST_F(PanelSliderGLTest, ValueOutsideTheRangeStaysUntilTheUserDrags) {
    count = 42;
    countsSeen.clear();
    frames(4);
    EXPECT_EQ(count.get(), 42);
    EXPECT_TRUE(countsSeen.empty());

    // A press in the middle of the bar takes the value there.
    drag(140, rowY(0), 140, rowY(0));
    EXPECT_GE(count.get(), 0);
    EXPECT_LE(count.get(), 10);
    EXPECT_FALSE(countsSeen.empty());
}

TEST_F(PanelSliderGLTest, ColourChannelSliderChangesOnlyItsChannel) {
    frames(3);
    // Count, Level, the "Tint" bar, then r, g, b, a.
    int notified = 0;
    tint.addListener([&](ofColor&) { ++notified; });

    drag(60, rowY(4), 600, rowY(4));

    EXPECT_TRUE(tint.get() == ofColor(10.0f, 255.0f, 30.0f, 255.0f))
        << int(tint->r) << ", " << int(tint->g) << ", " << int(tint->b) << ", " << int(tint->a);
    EXPECT_GT(notified, 0);
}

} // namespace
