#include "ofSoundStream.h"

#include "ofLog.h"
#include "ofRtAudioBackend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <utility>

namespace {
const char* const kModule = "ofRtAudioSoundStream";

std::atomic<int> gClosesInFlight{0};

// About 0.17 s of 256-frame blocks at 48000 Hz.
constexpr unsigned kBlocksBeforeStallWatch = 32;

ofSoundStreamBackendFactory& backendFactory() {
    static ofSoundStreamBackendFactory factory;
    return factory;
}
} // namespace

void ofSetSoundStreamBackendFactory(ofSoundStreamBackendFactory factory) {
    backendFactory() = std::move(factory);
}

bool ofIsAudioInputDisabled() {
    const char* value = std::getenv("QUILLARN_NO_AUDIO");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

ofSoundStream::ofSoundStream() : sink_(std::make_shared<ofSoundBlockSink>()) {}

ofSoundStream::~ofSoundStream() {
    close();
}

int ofSoundStream::closesInFlight() {
    return gClosesInFlight.load(std::memory_order_acquire);
}

ofSoundStreamBackend* ofSoundStream::backend() {
    if (!backend_) {
        // An installed factory wins over the environment switch: it is how
        // tests stand in for a device without touching the audio library.
        if (backendFactory()) {
            backend_ = backendFactory()();
        } else if (!ofIsAudioInputDisabled()) {
            backend_ = ofCreateRtAudioBackend();
        }
    }
    return backend_.get();
}

void ofSoundStream::listDevices() {
    ofSoundStreamBackend* audio = backend();
    if (audio == nullptr) {
        return;
    }
    for (const std::string& line : audio->listDevices()) {
        ofLogNotice(kModule) << line;
    }
}

bool ofSoundStream::setup(int numOutputChannels, int numInputChannels, int sampleRate,
                          int bufferSize, int numBuffers) {
    close();
    ofSoundStreamBackend* audio = backend();
    if (audio == nullptr) {
        ofLogNotice(kModule) << "audio input is disabled (QUILLARN_NO_AUDIO); the spectrum "
                                "stays silent";
        return false;
    }
    ofSoundStreamSettings settings;
    settings.numOutputChannels = numOutputChannels;
    settings.numInputChannels = numInputChannels;
    settings.sampleRate = sampleRate;
    settings.bufferSize = bufferSize;
    settings.numBuffers = numBuffers;
    // No audio thread delivers into this sink between close() and open().
    sink_->rearm();
    lossLogged_ = false;
    stalled_ = false;
    std::string error;
    if (!audio->open(settings, *sink_, error)) {
        ofLogError(kModule) << "could not open the audio input, going on without sound: " << error;
        return false;
    }
    open_ = true;
    openedAt_ = ofSoundBlockSink::Clock::now();
    return true;
}

void ofSoundStream::close() {
    const bool wasOpen = open_;
    open_ = false;
    stalled_ = false;
    if (!backend_) {
        return;
    }
    if (!wasOpen) {
        // Nothing runs: a failed open has already cleaned up after itself.
        backend_->close();
        return;
    }
    // The library's stop can wait for ever on a frozen sound server, so it
    // runs on a thread of its own that holds the back end and the sink for
    // as long as it takes.
    std::promise<void> stopped;
    std::future<void> done = stopped.get_future();
    gClosesInFlight.fetch_add(1, std::memory_order_acq_rel);
    std::thread closer([backend = backend_, sink = sink_, stopped = std::move(stopped)]() mutable {
        backend->close();
        stopped.set_value();
        // The back end goes first: it may still point into the sink.
        backend.reset();
        sink.reset();
        gClosesInFlight.fetch_sub(1, std::memory_order_acq_rel);
    });
    if (done.wait_for(kCloseLimit) == std::future_status::ready) {
        closer.join();
        return;
    }
    closer.detach();
    ofLogWarning(kModule) << "the audio library did not stop its stream within "
                          << kCloseLimit.count() << " s; leaving without waiting for it";
    // Whatever the stuck stream still delivers lands in the old sink, which
    // has no input any more; this stream starts again with new ones.
    sink_->setInput(nullptr);
    sink_ = std::make_shared<ofSoundBlockSink>();
    backend_.reset();
}

void ofSoundStream::reportStreamProblems() {
    if (sink_->takeXrun()) {
        ofLogWarning(kModule) << "stream over/underflow detected";
    }
    if (open_ && !sink_->inputLost()) {
        const auto now = ofSoundBlockSink::Clock::now();
        const auto quietSince = sink_->blockCount() > 0 ? sink_->lastBlockTime() : openedAt_;
        if (now - quietSince > kStallLimit) {
            // The library may have closed the stream on a thread of its own
            // (a JACK server that shut down) and said nothing through the
            // sink: that is a loss, not a stall.
            if (!backend_->streamRunning()) {
                sink_->reportInputLost("the audio library stopped the stream by itself");
            } else if (!stalled_ && sink_->blockCount() >= kBlocksBeforeStallWatch) {
                // A server takes a moment to start sending: PulseAudio hands
                // over one silent block at once and the first recorded ones
                // two seconds later. Until the blocks flow the window holds
                // next to nothing anyway.
                stalled_ = true;
                ofLogNotice(kModule) << "the audio input stalled: no sound for "
                                     << std::chrono::duration<double>(kStallLimit).count()
                                     << " s, the analysis hears silence until it comes back";
            }
        } else if (stalled_) {
            stalled_ = false;
            ofLogNotice(kModule) << "the audio input is back";
        }
    }
    if (!lossLogged_ && sink_->inputLost()) {
        lossLogged_ = true;
        stalled_ = false;
        ofLogError(kModule) << "lost the audio input, going on without sound: "
                            << sink_->lostCause();
    }
}
