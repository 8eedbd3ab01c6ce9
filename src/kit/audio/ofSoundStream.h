#pragma once
// The kit's audio input stream. By default it records through RtAudio; a
// process with QUILLARN_NO_AUDIO set (non-empty, not "0") never touches the
// audio library and behaves as if the device had refused to open, so that
// tests and headless runs stay silent and deterministic.
//
// Threads: setup, close, listDevices, reportStreamProblems and inputLost
// belong to the main thread. deliverBlock and reportInputLost run on the
// audio device's thread; they neither allocate, nor log, nor lock:
// deliverBlock forwards the block to the input set by setInput and raises a
// flag for an over/underflow, which the main thread logs from
// reportStreamProblems, as it logs a lost input.

#include "ofBaseApp.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ofSoundStream;

struct ofSoundStreamSettings {
    int numOutputChannels = 0;
    int numInputChannels = 1;
    int sampleRate = 48000;
    int bufferSize = 256; // frames per block
    int numBuffers = 2;
};

// One audio back end. open() starts the stream and, from then on until
// close() returns, calls stream.deliverBlock from its own thread. When the
// device stops giving samples for good (its server ended, it was unplugged)
// the back end calls stream.reportInputLost from that thread and stops
// delivering, without waiting for the main thread.
class ofSoundStreamBackend {
public:
    virtual ~ofSoundStreamBackend() = default;
    // One human-readable line per device.
    virtual std::vector<std::string> listDevices() = 0;
    // Opens and starts the default input. On failure returns false with a
    // one-line reason in `error`; no block is delivered then.
    virtual bool open(const ofSoundStreamSettings& settings, ofSoundStream& stream,
                      std::string& error) = 0;
    // Stops and closes; no block is delivered after it returns. Safe to call
    // when nothing is open.
    virtual void close() = 0;
};

using ofSoundStreamBackendFactory = std::function<std::unique_ptr<ofSoundStreamBackend>()>;
// Tests install a back end of their own (a failing device, a feeder thread);
// an empty factory restores the default. Read when a stream first needs its
// back end; main thread only.
void ofSetSoundStreamBackendFactory(ofSoundStreamBackendFactory factory);

// True when QUILLARN_NO_AUDIO asks for no audio input.
bool ofIsAudioInputDisabled();

class ofSoundStream {
public:
    ofSoundStream() = default;
    // Closes the stream first, so no block arrives in a destroyed input.
    ~ofSoundStream();
    ofSoundStream(const ofSoundStream&) = delete;
    ofSoundStream& operator=(const ofSoundStream&) = delete;

    // Prints the audio devices, one notice line each (module
    // "ofRtAudioSoundStream"). Prints nothing while audio input is disabled.
    void listDevices();

    // Opens and starts the default input. A failure logs one error line
    // (module "ofRtAudioSoundStream") and returns false; the stream then stays
    // closed. With audio input disabled it logs one notice line instead.
    // A new setup starts with a live input again.
    bool setup(int numOutputChannels, int numInputChannels, int sampleRate, int bufferSize,
               int numBuffers);
    // Where blocks go; blocks that arrive while it is unset are dropped.
    void setInput(ofBaseSoundInput* input) { input_.store(input, std::memory_order_release); }
    void close();
    bool isOpen() const { return open_; }

    // Audio thread: one block of `frames` interleaved frames of `channels`
    // samples each. `xrun` is the device's over/underflow flag for it.
    // Dropped once the input is lost.
    void deliverBlock(float* input, int frames, int channels, bool xrun);

    // Audio thread: the device gives no more samples; `cause` is the audio
    // library's reason (kept up to a few hundred bytes). The first report
    // counts: no block reaches the input after it.
    void reportInputLost(const char* cause);

    // Main thread: logs "stream over/underflow detected" (warning, module
    // "ofRtAudioSoundStream") once if any block since the last call was
    // flagged, and one error line naming the cause the first time it finds
    // the input lost.
    void reportStreamProblems();

    // Main thread: true once the input has been reported lost.
    bool inputLost() const { return inputState_.load(std::memory_order_acquire) == kInputLost; }

private:
    ofSoundStreamBackend* backend();

    std::unique_ptr<ofSoundStreamBackend> backend_;
    std::atomic<ofBaseSoundInput*> input_{nullptr};
    std::atomic<bool> xrunPending_{false};
    bool open_ = false;

    // Live until the first loss report claims the cause buffer (failing),
    // lost once the cause is written there.
    enum : int { kInputLive, kInputFailing, kInputLost };
    std::atomic<int> inputState_{kInputLive};
    std::array<char, 512> lostCause_{};
    bool lossLogged_ = false;
};
