// Key and mouse events from the window callbacks to the application, in the
// order the frame loop delivers them (no window needed).

#include "ofEventQueue.h"
#include "ofKeyCodes.h"

#include "ofAppState.h"
#include "ofBaseApp.h"

#include <GLFW/glfw3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Writes every callback as a line, so one comparison checks order and values.
class RecordingApp : public ofBaseApp {
public:
    // Each callback becomes one string, e.g. "down 10,20 b0", so one ElementsAre checks both order
    // and values.
    std::vector<std::string> calls;
    void keyPressed(int key) override { calls.push_back("press " + std::to_string(key)); }
    void keyReleased(int key) override { calls.push_back("release " + std::to_string(key)); }
    // -1 marks events that have no button, so add leaves out the " bN" part.
    void mouseMoved(int x, int y) override { add("moved", x, y, -1); }
    void mouseDragged(int x, int y, int b) override { add("dragged", x, y, b); }
    void mousePressed(int x, int y, int b) override { add("down", x, y, b); }
    void mouseReleased(int x, int y, int b) override { add("up", x, y, b); }
    void windowResized(int w, int h) override { add("resized", w, h, -1); }

private:
    void add(const char* what, int x, int y, int b) {
        std::string s = std::string(what) + " " + std::to_string(x) + "," + std::to_string(y);
        // Button 0 is a real button, so the test is >= 0 rather than > 0.
        if (b >= 0) {
            s += " b" + std::to_string(b);
        }
        calls.push_back(s);
    }
};

// appState() is global, so the input fields are reset before and after each test; otherwise held
// keys, positions or press counts would carry over from one test into the next.
class Input : public ::testing::Test {
protected:
    ofkit::EventQueue queue;
    RecordingApp app;
    void SetUp() override { clearState(); }
    void TearDown() override { clearState(); }
    static void clearState() {
        auto& s = ofkit::appState();
        s.keysHeld = {};
        s.mouseButtons = {};
        s.mousePresses = {};
        s.mouseX = s.mouseY = 0;
    }
};
} // namespace

// Special keys map to kit codes, and everything else gives -1 because its character arrives
// through pushChar. The arrows are 356 to 359 and the function keys are 256 + n (F1 257, F5 261,
// F12 268); F13, keypad digits and space get no code.
TEST(KeyCodes, SpecialKeysGetTheKitCodesAndPrintableKeysNone) {
    struct Case {
        int glfw;
        int kit;
    };
    const Case cases[] = {
        {GLFW_KEY_ESCAPE, OF_KEY_ESC},
        {GLFW_KEY_ENTER, OF_KEY_RETURN},
        {GLFW_KEY_KP_ENTER, OF_KEY_RETURN},
        {GLFW_KEY_TAB, OF_KEY_TAB},
        {GLFW_KEY_BACKSPACE, OF_KEY_BACKSPACE},
        {GLFW_KEY_DELETE, OF_KEY_DEL},
        {GLFW_KEY_LEFT, 356},
        {GLFW_KEY_UP, 357},
        {GLFW_KEY_RIGHT, 358},
        {GLFW_KEY_DOWN, 359},
        {GLFW_KEY_F1, 257},
        {GLFW_KEY_F5, 261},
        {GLFW_KEY_F12, 268},
        {GLFW_KEY_PAGE_UP, OF_KEY_PAGE_UP},
        {GLFW_KEY_END, OF_KEY_END},
        {GLFW_KEY_RIGHT_SHIFT, OF_KEY_SHIFT},
        {GLFW_KEY_A, -1},
        {GLFW_KEY_M, -1},
        {GLFW_KEY_1, -1},
        {GLFW_KEY_SPACE, -1},
        {GLFW_KEY_KP_1, -1},
        {GLFW_KEY_F13, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ofkit::specialKeyFromGlfw(c.glfw), c.kit) << "GLFW key " << c.glfw;
    }
    // Held keys use the lowercase letter or the digit character, and special keys use their kit
    // code.
    EXPECT_EQ(ofkit::heldKeyFromGlfw(GLFW_KEY_M), 'm');
    EXPECT_EQ(ofkit::heldKeyFromGlfw(GLFW_KEY_7), '7');
    EXPECT_EQ(ofkit::heldKeyFromGlfw(GLFW_KEY_UP), OF_KEY_UP);
}

// Pushing the S key alone delivers nothing; only the character 'S' does (83). The release has no
// character, so it reports the held key 's' (115). Shift comes from the key callback as 365. A
// character with no key event, 0xE9, still arrives as press 233.
TEST_F(Input, TypedCharactersArriveAsCodePointsOncePerPressAndRepeat) {
    // Shift+s: the key callback reports Shift and S, the character callback 'S'.
    queue.pushKey(GLFW_KEY_LEFT_SHIFT, true);
    queue.pushKey(GLFW_KEY_S, true);
    queue.pushChar('S');
    queue.pushKey(GLFW_KEY_S, true); // repeat
    queue.pushChar('S');
    queue.pushKey(GLFW_KEY_S, false);
    queue.pushKey(GLFW_KEY_LEFT_SHIFT, false);
    queue.pushKey(GLFW_KEY_J, true);
    queue.pushChar('j');
    queue.pushChar(0xE9); // é
    // False means Escape was not seen, so no close was requested.
    EXPECT_FALSE(queue.dispatch(app));
    EXPECT_THAT(app.calls,
                ::testing::ElementsAre("press 365", "press 83", "press 83", "release 115",
                                       "release 365", "press 106", "press 233"));
    EXPECT_TRUE(queue.empty());
}

// The press, the repeat and the release all come through the key callback: KP_ENTER gives 13 and
// F3 gives 256 + 3 = 259.
TEST_F(Input, SpecialKeysArriveFromTheKeyCallbackAndNeverOnRelease) {
    queue.pushKey(GLFW_KEY_RIGHT, true);
    queue.pushKey(GLFW_KEY_RIGHT, true);
    queue.pushKey(GLFW_KEY_RIGHT, false);
    queue.pushKey(GLFW_KEY_KP_ENTER, true);
    queue.pushKey(GLFW_KEY_F3, true);
    queue.dispatch(app);
    EXPECT_THAT(app.calls, ::testing::ElementsAre("press 358", "press 358", "release 358",
                                                  "press 13", "press 259"));
}

TEST_F(Input, EscapeAsksToCloseAfterTheHandlerHasSeenIt) {
    queue.pushKey(GLFW_KEY_ESCAPE, true);
    queue.pushChar('x');
    // The 'x' queued after Escape is still delivered before dispatch returns true.
    EXPECT_TRUE(queue.dispatch(app));
    EXPECT_THAT(app.calls, ::testing::ElementsAre("press 27", "press 120"));
    // With the queue empty, the next dispatch returns false, so the close request does not stick.
    EXPECT_FALSE(queue.dispatch(app));
}

TEST_F(Input, HeldKeysAreKeptInBothCasesForLetters) {
    queue.pushKey(GLFW_KEY_M, true);
    queue.dispatch(app);
    // Both cases count as held, and a single release clears both.
    EXPECT_TRUE(ofGetKeyPressed('m'));
    EXPECT_TRUE(ofGetKeyPressed('M'));
    queue.pushKey(GLFW_KEY_M, false);
    queue.dispatch(app);
    EXPECT_FALSE(ofGetKeyPressed('m'));
    EXPECT_FALSE(ofGetKeyPressed('M'));
}

TEST_F(Input, MouseEventsMoveDragAndCountPresses) {
    // Positions are truncated to whole pixels (10.7, 20.2 becomes 10,20). A button event uses the
    // last position moved to, a move with a button held is reported as a drag, and a move after
    // the release is a plain move.
    queue.pushMouseMove(10.7, 20.2);
    queue.pushMouseButton(0, true);
    queue.pushMouseMove(30, 40);
    queue.pushMouseButton(0, false);
    queue.pushMouseButton(2, true);
    queue.pushMouseMove(35, 45);
    queue.pushMouseButton(2, false);
    queue.pushMouseMove(50, 60);
    queue.pushResize(800, 600);
    queue.dispatch(app);
    EXPECT_THAT(app.calls,
                ::testing::ElementsAre("moved 10,20", "down 10,20 b0", "dragged 30,40 b0",
                                       "up 30,40 b0", "down 30,40 b2", "dragged 35,45 b2",
                                       "up 35,45 b2", "moved 50,60", "resized 800,600"));
    const auto& s = ofkit::appState();
    EXPECT_EQ(s.mouseX, 50);
    EXPECT_EQ(s.mouseY, 60);
    // mousePresses counts presses per button, while mouseButtons holds only the current up or down
    // state.
    EXPECT_EQ(s.mousePresses[0], 1);
    EXPECT_EQ(s.mousePresses[2], 1);
    EXPECT_FALSE(s.mouseButtons[0]);
}

TEST_F(Input, EventsQueuedByAHandlerWaitForTheNextDispatch) {
    class Reentrant : public RecordingApp {
    public:
        ofkit::EventQueue* queue = nullptr;
        void keyPressed(int key) override {
            RecordingApp::keyPressed(key);
            if (key == 'a') {
                // This char is queued during dispatch and waits for the next one, so a handler
                // that keeps queueing cannot keep a single dispatch looping.
                queue->pushChar('b');
            }
        }
    } reentrant;
    // keyPressed dereferences this pointer, so it must be set before the first dispatch.
    reentrant.queue = &queue;
    queue.pushChar('a');
    queue.dispatch(reentrant);
    EXPECT_THAT(reentrant.calls, ::testing::ElementsAre("press 97"));
    queue.dispatch(reentrant);
    EXPECT_THAT(reentrant.calls, ::testing::ElementsAre("press 97", "press 98"));
}
