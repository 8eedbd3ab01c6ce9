// The orbit camera's maths, fed mouse input directly (no window, no GL).

#include "ofEasyCam.h"

#include "ofAppState.h"
#include "ofRecordingRenderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {
// A 1280 by 800 viewport whose centre is (640, 400); the fixture starts the mouse there, and the
// tests expect the target to project there.
const ofRectangle kViewport(0.0f, 0.0f, 1280.0f, 800.0f);

// Where a world point lands on the viewport, in window pixels (y down).
glm::vec2 project(const ofEasyCam& cam, const glm::vec3& p) {
    // Takes the point through projection and model-view into clip space, then divides by w to get
    // normalised coordinates from -1 to 1.
    const glm::vec4 clip =
        cam.getProjectionMatrix(kViewport) * cam.getModelViewMatrix() * glm::vec4(p, 1.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps the normalised coordinates to pixels and flips y so that it grows downwards; for
    // example ndc (0, 0) gives (640, 400), and ndc y = 1 gives the top row, 0.
    return {(ndc.x + 1.0f) / 2.0f * kViewport.width, (1.0f - ndc.y) / 2.0f * kViewport.height};
}

// Drives one camera through whole frames of input, like the frame loop.
class CameraDrag : public ::testing::Test {
protected:
    ofEasyCam cam;
    ofEasyCam::Input in;
    // Input time in seconds. Each frame stamps it and then adds 1/60 s, so the gap between two
    // presses is the frames in between plus any jump a test adds.
    double now = 10.0;

    // Puts the mouse at the viewport centre and runs one frame, so the camera has seen the
    // viewport before any button goes down.
    void SetUp() override {
        in.viewport = kViewport;
        in.mouseX = 640;
        in.mouseY = 400;
        frame();
    }
    void frame() {
        in.timeSeconds = now;
        cam.update(in);
        now += 1.0 / 60.0;
    }
    // Sets the held state and also bumps the press count. The count is what a test raises by
    // itself to stand for presses that came and went between two frames.
    void press(int button) {
        in.buttons[size_t(button)] = true;
        ++in.presses[size_t(button)];
        frame();
    }
    void release(int button) {
        in.buttons[size_t(button)] = false;
        frame();
    }
    // Splits the move into equal parts with one frame each; for example 200 px over 4 steps moves
    // 50 px per frame.
    void moveBy(float dx, float dy, int steps = 4) {
        for (int i = 0; i < steps; ++i) {
            in.mouseX += dx / float(steps);
            in.mouseY += dy / float(steps);
            frame();
        }
    }
    // A drag takes six frames, about 100 ms. The extra second afterwards keeps the next press well
    // outside the 200 ms double-click window.
    void drag(int button, float dx, float dy) {
        press(button);
        moveBy(dx, dy);
        release(button);
        now += 1.0; // far from any double click
    }
};
} // namespace

// With the vertical field of view at 60°, half the height (400 px) divided by tan 30° gives about
// 692.8. At that distance 100 world units at the target span 100 pixels. begin() needs a current
// renderer, so a recording one is set and then cleared.
TEST(Camera, DefaultDistanceMakesOneUnitAtTheTargetOnePixel) {
    ofEasyCam cam;
    ofRecordingRenderer recorder;
    ofSetCurrentRenderer(&recorder);
    cam.begin(kViewport);
    cam.end();
    ofSetCurrentRenderer(nullptr);

    EXPECT_NEAR(cam.getDistance(), 400.0f / std::tan(glm::radians(30.0f)), 1e-3f);
    const glm::vec2 origin = project(cam, {0, 0, 0});
    const glm::vec2 right = project(cam, {100, 0, 0});
    const glm::vec2 up = project(cam, {0, 100, 0});
    EXPECT_NEAR(origin.x, 640.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 400.0f, 1e-3f);
    EXPECT_NEAR(right.x - origin.x, 100.0f, 1e-2f);
    // World y points up, so it goes up the window.
    EXPECT_NEAR(origin.y - up.y, 100.0f, 1e-2f);
}

// Drives the camera through the shared app state and the frame listeners, as the frame loop does:
// a press, then a 100 px move to the right. Running the listeners again after the camera's scope
// has ended checks that it has left the list.
TEST(Camera, RegistersForFrameUpdatesForItsLifetimeOnly) {
    auto& state = ofkit::appState();
    state.mouseButtons = {};
    state.width = 1280;
    state.height = 800;
    {
        ofEasyCam cam;
        state.mouseX = 600;
        state.mouseY = 400;
        ofkit::runFrameUpdateListeners();
        state.mouseButtons[0] = true;
        ++state.mousePresses[0];
        ofkit::runFrameUpdateListeners();
        state.mouseX = 700;
        ofkit::runFrameUpdateListeners();
        state.mouseButtons[0] = false;
        EXPECT_GT(std::abs(glm::angle(cam.getOrientation())), 0.1f)
            << "the frame listener did not move the camera";
    }
    // A destroyed camera must not be called any more.
    ofkit::runFrameUpdateListeners();
    // Puts the shared mouse position back for the tests that follow.
    state.mouseX = 0;
    state.mouseY = 0;
}

TEST_F(CameraDrag, LeftDragTurnsTheSceneWithTheMouse) {
    struct Case {
        float dx, dy;
        int screenAxis;  // 0: x, 1: y
        float direction; // sign of the move of the point facing the camera
    };
    // Two horizontal drags of ±200 px and two vertical drags of ±150 px. The point at z = 200 must
    // move more than 10 px along the drag's axis, in the sign given by direction.
    const Case cases[] = {{200, 0, 0, +1}, {-200, 0, 0, -1}, {0, 150, 1, +1}, {0, -150, 1, -1}};
    for (const Case& c : cases) {
        // Each case starts again from the default pose, with one frame so the reset is taken in.
        cam.reset();
        frame();
        const glm::vec3 front(0, 0, 200);
        const glm::vec2 before = project(cam, front);
        drag(0, c.dx, c.dy);
        const glm::vec2 after = project(cam, front);
        const float moved = after[c.screenAxis] - before[c.screenAxis];
        EXPECT_GT(moved * c.direction, 10.0f) << "drag " << c.dx << "," << c.dy;
        // The target stays put while rotating.
        const glm::vec2 centre = project(cam, {0, 0, 0});
        EXPECT_NEAR(centre.x, 640.0f, 1e-2f);
        EXPECT_NEAR(centre.y, 400.0f, 1e-2f);
    }
}

// A negative dy drags up and must bring the camera nearer. The drag of -100000 px checks that the
// distance stays above zero however far the drag goes.
TEST_F(CameraDrag, RightDragUpComesNearerAndDownGoesFarther) {
    const float start = cam.getDistance();
    drag(1, 0, -100);
    const float nearer = cam.getDistance();
    EXPECT_LT(nearer, start);
    EXPECT_GT(nearer, 0.0f);
    drag(1, 0, 200);
    EXPECT_GT(cam.getDistance(), start);
    // Zooming leaves the direction of view alone.
    EXPECT_NEAR(glm::angle(cam.getOrientation()), 0.0f, 1e-4f);
    // Far up never reaches or passes the target.
    drag(1, 0, -100000);
    EXPECT_GT(cam.getDistance(), 0.0f);
}

// Both ways of panning must move the target's image by exactly the mouse delta, (120, -80), to
// within 0.05 px, and must leave the orientation alone.
TEST_F(CameraDrag, PanKeepsThePointUnderTheMouse) {
    struct Case {
        const char* name;
        int button;
        bool panKey;
    };
    for (const Case& c : {Case{"middle drag", 2, false}, Case{"left drag with m", 0, true}}) {
        cam.reset();
        frame();
        in.panKeyHeld = c.panKey;
        const glm::vec2 before = project(cam, {0, 0, 0});
        drag(c.button, 120, -80);
        // Cleared right away so the pan key does not leak into the next case.
        in.panKeyHeld = false;
        const glm::vec2 after = project(cam, {0, 0, 0});
        EXPECT_NEAR(after.x - before.x, 120.0f, 0.05f) << c.name;
        EXPECT_NEAR(after.y - before.y, -80.0f, 0.05f) << c.name;
        EXPECT_NEAR(glm::angle(cam.getOrientation()), 0.0f, 1e-4f) << c.name;
    }
}

TEST_F(CameraDrag, DoubleClickWithin200msResetsAndSlowerDoesNot) {
    drag(0, 300, 100);
    drag(1, 0, 50);
    const glm::quat turned = cam.getOrientation();
    ASSERT_GT(glm::angle(turned), 0.1f);

    // Two clicks 300 ms apart: no reset.
    press(0);
    release(0);
    // With the release frame, the two presses are about 0.317 s apart, over the 200 ms limit. The
    // second pair below is about 0.117 s apart, so it resets orientation, distance and target.
    now += 0.3;
    press(0);
    release(0);
    EXPECT_FLOAT_EQ(glm::angle(cam.getOrientation()), glm::angle(turned));

    // A full second here keeps the first click of the next pair from pairing with the click just
    // before it.
    now += 1.0;
    press(0);
    release(0);
    now += 0.1;
    press(0);
    release(0);
    EXPECT_NEAR(glm::angle(cam.getOrientation()), 0.0f, 1e-5f);
    EXPECT_NEAR(cam.getDistance(), ofEasyCam::defaultDistance(kViewport, 60.0f), 1e-3f);
    EXPECT_EQ(cam.getTarget(), glm::vec3(0.0f));
}

// Two presses counted in one frame, with no change in the held state, must still count as a double
// click.
TEST_F(CameraDrag, TwoClicksBetweenTwoFramesAreADoubleClick) {
    drag(0, 300, 0);
    ASSERT_GT(glm::angle(cam.getOrientation()), 0.1f);
    // Both presses and releases were delivered in one event poll.
    in.presses[0] += 2;
    frame();
    EXPECT_NEAR(glm::angle(cam.getOrientation()), 0.0f, 1e-5f);
}

// Moves of 300 by 200 px with no button held must change neither the orientation nor the distance.
TEST_F(CameraDrag, MouseMovesWithoutAButtonDoNothing) {
    moveBy(300, 200);
    EXPECT_NEAR(glm::angle(cam.getOrientation()), 0.0f, 1e-6f);
    EXPECT_NEAR(cam.getDistance(), ofEasyCam::defaultDistance(kViewport, 60.0f), 1e-3f);
}
