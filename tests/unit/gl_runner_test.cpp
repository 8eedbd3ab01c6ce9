// The frame loop with a real window (under Xvfb): the order of one turn, the
// frame count, the teardown order, and stop signals from the window's
// opening on.

#include "GLDriverKeptLoaded.h"
#include "ofAppRunner.h"

#include "ofAppState.h"
#include "ofGraphics.h"

#include <GLFW/glfw3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

// Mesa's driver is unloaded when GLFW terminates and leaves a few
// allocations behind, which LeakSanitizer could then not tell from ours.
// Kept loaded, its allocations stay reachable, and any left over are named
// after the driver and let through by that name only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\n";
}
namespace {
std::vector<std::string> journal;
bool contextAliveAtDestruction = false;

class LoopApp : public ofBaseApp {
public:
    LoopApp() {
        listener_ = ofkit::addFrameUpdateListener([] { journal.push_back("listener"); });
    }
    ~LoopApp() override {
        ofkit::removeFrameUpdateListener(listener_);
        contextAliveAtDestruction =
            glfwGetCurrentContext() != nullptr && ofkit::appState().nativeWindow != nullptr;
        journal.push_back("destroyed");
    }
    void setup() override {
        journal.push_back("setup frame " + std::to_string(ofGetFrameNum()));
        ofSetFrameRate(0); // no limiter: the test needs no real time
    }
    void update() override { journal.push_back("update frame " + std::to_string(ofGetFrameNum())); }
    void draw() override {
        journal.push_back("draw frame " + std::to_string(ofGetFrameNum()));
        ofBackgroundGradient(ofColor(100), ofColor::white);
        ofDrawBitmapString("text", 10, 20);
        if (ofGetFrameNum() == 2) {
            ofExit();
        }
    }
    void exit() override { journal.push_back("exit"); }

private:
    int listener_ = 0;
};

::testing::Matcher<std::vector<std::string>> expectedTurns() {
    return ::testing::ElementsAre("setup frame 0", "update frame 0", "listener", "draw frame 0",
                                  "update frame 1", "listener", "draw frame 1", "update frame 2",
                                  "listener", "draw frame 2", "exit", "destroyed");
}
} // namespace

TEST(RunnerGLTest, TurnsRunInOrderAndTheAppGoesBeforeTheWindow) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "no display";
    }
    journal.clear();
    ofkit::appState().exitRequested = false;
    ofSetupOpenGL(400, 300, OF_WINDOW);
    ASSERT_NE(ofkit::appState().nativeWindow, nullptr);
    EXPECT_TRUE(ofkit::appState().verticalSync) << "vertical sync comes on with the context";

    EXPECT_EQ(ofRunApp(std::make_unique<LoopApp>()), 0);

    EXPECT_THAT(journal, expectedTurns());
    EXPECT_TRUE(contextAliveAtDestruction)
        << "the application must be destroyed while the GL context still exists";
    EXPECT_EQ(ofkit::appState().nativeWindow, nullptr);
    EXPECT_EQ(ofGetFrameNum(), 3);
    ofkit::appState().exitRequested = false;
}

TEST(RunnerDeathTest, NoDisplayEndsTheProcessWithAClearMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":9999", 1);
            ofSetupOpenGL(1280, 800, OF_WINDOW);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "\\[ fatal \\] ofAppGLFWWindow: cannot open a window");
}

// Stop signals from the moment the window is asked for: one that comes
// before the loop (while the audio input starts, say) ends the program the
// normal way without a frame; a second one ends the process at once.
TEST(RunnerSignalGLTest, StopBeforeTheLoopEndsTheRunWithoutAFrame) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "no display";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ofSetupOpenGL(400, 300, OF_WINDOW);
            std::raise(SIGTERM);
            const int status = ofRunApp(std::make_unique<LoopApp>());
            std::exit(status == 0 && ofGetFrameNum() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RunnerSignalGLTest, SecondStopSignalEndsTheProcessAtOnce) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "no display";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ofSetupOpenGL(400, 300, OF_WINDOW);
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}
