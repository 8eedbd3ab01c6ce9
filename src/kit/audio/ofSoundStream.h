#pragma once
// The kit's audio input stream. By default it records through RtAudio; a
// process with QUILLARN_NO_AUDIO set (non-empty, not "0") never touches the
// audio library and behaves as if the device had refused to open, so that
// tests and headless runs stay silent and deterministic.
//
// Threads: everything here belongs to the main thread. The back end's audio
// thread only reaches the stream's sink (ofSoundBlockSink), which forwards
// blocks to the input set by setInput and raises flags that the main thread
// turns into console lines in reportStreamProblems: an over/underflow, a
// lost input, and the start and end of a stall. The calls into the back end
// that can hang on a frozen sound server (the device list, the open, the
// close) each run on a thread of their own, waited for a bounded time
// (ofAudioCall.h).

#include "ofBaseApp.h"
#include "ofSoundBlockSink.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ofSoundStreamSettings {
    int numOutputChannels = 0;
    int numInputChannels = 1;
    int sampleRate = 48000;
    int bufferSize = 256; // frames per block
    int numBuffers = 2;
};

// One audio back end. open() starts the stream and, from then on until
// close() returns, calls sink.deliverBlock from its own thread. When the
// device stops giving samples for good (its server ended, it was unplugged)
// the back end calls sink.reportInputLost from that thread and stops
// delivering, without waiting for the main thread.
class ofSoundStreamBackend {
public:
    virtual ~ofSoundStreamBackend() = default;
    // One human-readable line per device.
    virtual std::vector<std::string> listDevices() = 0;
    // Opens and starts the default input. On failure returns false with a
    // one-line reason in `error`; no block is delivered then.
    virtual bool open(const ofSoundStreamSettings& settings, ofSoundBlockSink& sink,
                      std::string& error) = 0;
    // Stops and closes; no block is delivered after it returns. Safe to call
    // when nothing is open. It may hang inside the audio library (a frozen
    // sound server): the stream then gives up waiting and leaves it running
    // on a thread of its own, which destroys the back end once it returns.
    virtual void close() = 0;
    // Main thread, while open: false once the audio library has stopped or
    // closed the stream by itself (its server shut the client down) without
    // a report through the sink. Cheap; asked only while no block comes.
    virtual bool streamRunning() { return true; }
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
    // Longer than this without a block, a running input counts as stalled:
    // well above the scheduling delays of a busy machine (blocks come every
    // 5.3 ms), well below what a listener notices as a frozen form.
    static constexpr std::chrono::milliseconds kStallLimit{500};
    // How long close() waits for the audio library to stop its stream.
    static constexpr std::chrono::seconds kCloseLimit{2};
    // How long the device list and the open each wait for the audio library
    // to answer. A healthy server answers both in well under a second; one
    // that is frozen as the program starts must not keep the window away.
    static constexpr std::chrono::seconds kAnswerLimit{3};

    ofSoundStream();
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
    //
    // When the audio library does not answer the list or the open within
    // kAnswerLimit, one error line says so and the stream gives up on the
    // audio library for good: it stays closed, later setups return false at
    // once, and an open that succeeds late is closed again on its own thread.
    // A stop signal ends these waits early, without a line.
    bool setup(int numOutputChannels, int numInputChannels, int sampleRate, int bufferSize,
               int numBuffers);
    // Where blocks go; blocks that arrive while it is unset are dropped.
    // Clearing it waits until no block handler is inside the old input.
    void setInput(ofBaseSoundInput* input) { sink_->setInput(input); }
    // Stops the stream, waiting at most kCloseLimit for the audio library.
    // When that passes, one warning line says so and the stream goes on
    // closing on its own thread; this stream is then free to be destroyed
    // or set up again, and blocks from the old one reach nothing.
    void close();
    bool isOpen() const { return open_; }

    // What the back end delivers into. Tests use it as the audio thread.
    ofSoundBlockSink& sink() { return *sink_; }

    // Main thread, once per frame: logs "stream over/underflow detected"
    // (warning) once if any block since the last call was flagged; finds a
    // stream that the library stopped by itself, which counts as a lost
    // input; logs one error line naming the cause the first time it finds
    // the input lost; and notes a stall (no block for kStallLimit while the
    // input is not lost), with one notice line as it starts, once the
    // blocks had begun to flow, and one as it ends.
    void reportStreamProblems();

    // Main thread: true once the input has been reported lost.
    bool inputLost() const { return sink_->inputLost(); }
    // Main thread: true from the update that found no block for kStallLimit
    // until the one that sees blocks again, however few came before. Only a
    // stall after the first blocks have flowed is said on the console: a
    // server takes a moment to start sending.
    bool inputStalled() const { return stalled_; }

    // Lists, opens and closes given up on whose thread has not returned yet,
    // in all streams.
    static int callsInFlight();

private:
    ofSoundStreamBackend* backend();
    // Runs `call` on a thread of its own for at most kAnswerLimit; true if
    // it answered. Otherwise gives up on the library (see setup) and leaves
    // the call, and then `ifGivenUp`, to that thread.
    bool askTheLibrary(std::function<void(ofSoundStreamBackend&, ofSoundBlockSink&)> call,
                       std::function<void(ofSoundStreamBackend&)> ifGivenUp);
    // Lets go of the back end and the sink, which a call left behind still
    // holds; the next blocks of this stream, if any, go into a fresh sink.
    void leaveBackendBehind();

    std::shared_ptr<ofSoundStreamBackend> backend_;
    std::shared_ptr<ofSoundBlockSink> sink_;
    bool open_ = false;
    bool libraryGivenUp_ = false;
    ofSoundBlockSink::Clock::time_point openedAt_{};
    // No block for kStallLimit: the analysis hears silence.
    bool stalled_ = false;
    // The stall was said, so its end is said too.
    bool stallSaid_ = false;
    bool lossLogged_ = false;
};
