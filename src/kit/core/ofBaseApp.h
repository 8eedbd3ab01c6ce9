#pragma once
// Callbacks of an application run by the kit's frame loop. Every callback
// does nothing unless the application overrides it.

class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;
    // One block of interleaved input samples, on the audio device's thread.
    virtual void audioIn(float* /*input*/, int /*bufferSize*/, int /*nChannels*/) {}
};

class ofBaseSoundOutput {
public:
    virtual ~ofBaseSoundOutput() = default;
    virtual void audioOut(float* /*output*/, int /*bufferSize*/, int /*nChannels*/) {}
};

class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    ~ofBaseApp() override = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int /*w*/, int /*h*/) {}
    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}
    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
};

// The kit's key codes for special keys; printable keys arrive as their
// Unicode code point.
enum ofKey {
    OF_KEY_TAB = 9,
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,
    OF_KEY_BACKSPACE = 8,
    OF_KEY_DEL = 127,
    OF_KEY_F1 = 257,
    OF_KEY_F12 = 268,
    OF_KEY_LEFT = 356,
    OF_KEY_UP = 357,
    OF_KEY_RIGHT = 358,
    OF_KEY_DOWN = 359,
    OF_KEY_PAGE_UP = 360,
    OF_KEY_PAGE_DOWN = 361,
    OF_KEY_HOME = 362,
    OF_KEY_END = 363,
    OF_KEY_INSERT = 364,
    OF_KEY_SHIFT = 365,
    OF_KEY_CONTROL = 366,
    OF_KEY_ALT = 367,
    OF_KEY_SUPER = 368,
};
