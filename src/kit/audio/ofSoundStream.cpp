#include "ofSoundStream.h"

#include "ofAudioCall.h"
#include "ofLog.h"
#include "ofRtAudioBackend.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
const char* const kModule = "ofRtAudioSoundStream";

// About 0.17 s of 256-frame blocks at 48000 Hz.
constexpr unsigned kBlocksBeforeStallNotice = 32;

// What a call into the back end holds for as long as it runs. The back end
// is declared last so that it goes first: it may still point into the sink.
struct Held {
    std::shared_ptr<ofSoundBlockSink> sink;
    std::shared_ptr<ofSoundStreamBackend> backend;
};

double seconds(std::chrono::milliseconds limit) {
    return std::chrono::duration<double>(limit).count();
}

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

int ofSoundStream::callsInFlight() {
    return ofAudioCallsInFlight();
}

ofSoundStreamBackend* ofSoundStream::backend() {
    if (!backend_ && !libraryGivenUp_) {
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

void ofSoundStream::leaveBackendBehind() {
    sink_->setInput(nullptr);
    sink_ = std::make_shared<ofSoundBlockSink>();
    backend_.reset();
}

bool ofSoundStream::askTheLibrary(
    std::function<void(ofSoundStreamBackend&, ofSoundBlockSink&)> call,
    std::function<void(ofSoundStreamBackend&)> ifGivenUp) {
    const Held held{sink_, backend_};
    const ofAudioCallOutcome outcome =
        ofRunAudioCall([held, call = std::move(call)] { call(*held.backend, *held.sink); },
                       [held, ifGivenUp = std::move(ifGivenUp)] {
                           if (ifGivenUp) {
                               ifGivenUp(*held.backend);
                           }
                       },
                       kAnswerLimit, true);
    if (outcome == ofAudioCallOutcome::answered) {
        return true;
    }
    // Asking again would only wait as long again: from here on the program
    // runs as it does without a sound server.
    libraryGivenUp_ = true;
    leaveBackendBehind();
    if (outcome == ofAudioCallOutcome::timedOut) {
        ofLogError(kModule) << "the audio system did not answer within " << seconds(kAnswerLimit)
                            << " s, going on without sound";
    }
    return false;
}

void ofSoundStream::listDevices() {
    if (backend() == nullptr) {
        return;
    }
    auto lines = std::make_shared<std::vector<std::string>>();
    if (!askTheLibrary([lines](ofSoundStreamBackend& audio,
                               ofSoundBlockSink&) { *lines = audio.listDevices(); },
                       nullptr)) {
        return;
    }
    for (const std::string& line : *lines) {
        ofLogNotice(kModule) << line;
    }
}

bool ofSoundStream::setup(int numOutputChannels, int numInputChannels, int sampleRate,
                          int bufferSize, int numBuffers) {
    close();
    if (libraryGivenUp_) {
        // Said once already, when the library did not answer.
        return false;
    }
    if (backend() == nullptr) {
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
    stallSaid_ = false;
    struct Opened {
        bool ok = false;
        std::string error;
    };
    auto opened = std::make_shared<Opened>();
    const bool answered = askTheLibrary(
        [settings, opened](ofSoundStreamBackend& audio, ofSoundBlockSink& sink) {
            opened->ok = audio.open(settings, sink, opened->error);
        },
        // A server that thaws after all has a stream for nobody: its blocks
        // would only land in a sink without input.
        [opened](ofSoundStreamBackend& audio) {
            if (opened->ok) {
                audio.close();
            }
        });
    if (!answered) {
        return false;
    }
    if (!opened->ok) {
        ofLogError(kModule) << "could not open the audio input, going on without sound: "
                            << opened->error;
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
    stallSaid_ = false;
    if (!backend_) {
        return;
    }
    if (!wasOpen) {
        // Nothing runs: a failed open has already cleaned up after itself.
        backend_->close();
        return;
    }
    // The library's stop can wait for ever on a frozen sound server. No stop
    // signal cuts this wait short: the program is usually on its way out
    // after one, and a healthy stop must still finish.
    const Held held{sink_, backend_};
    const ofAudioCallOutcome outcome =
        ofRunAudioCall([held] { held.backend->close(); }, nullptr, kCloseLimit, false);
    if (outcome == ofAudioCallOutcome::answered) {
        return;
    }
    ofLogWarning(kModule) << "the audio library did not stop its stream within "
                          << kCloseLimit.count() << " s; leaving without waiting for it";
    // Whatever the stuck stream still delivers lands in the old sink, which
    // has no input any more; this stream starts again with new ones.
    leaveBackendBehind();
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
            } else {
                // However few blocks came, the window must not go on
                // holding them as a tone that never ends.
                stalled_ = true;
                // But a server takes a moment to start sending: PulseAudio
                // hands over one silent block at once and the first recorded
                // ones two seconds later. That gap is no news to the user.
                if (!stallSaid_ && sink_->blockCount() >= kBlocksBeforeStallNotice) {
                    stallSaid_ = true;
                    ofLogNotice(kModule)
                        << "the audio input stalled: no sound for " << seconds(kStallLimit)
                        << " s, the analysis hears silence until it comes back";
                }
            }
        } else {
            stalled_ = false;
            if (stallSaid_) {
                stallSaid_ = false;
                ofLogNotice(kModule) << "the audio input is back";
            }
        }
    }
    if (!lossLogged_ && sink_->inputLost()) {
        lossLogged_ = true;
        stalled_ = false;
        stallSaid_ = false;
        ofLogError(kModule) << "lost the audio input, going on without sound: "
                            << sink_->lostCause();
    }
}
