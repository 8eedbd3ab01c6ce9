#include "ofSoundStream.h"

#include "ofLog.h"
#include "ofRtAudioBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
const char* const kModule = "ofRtAudioSoundStream";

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

ofSoundStream::~ofSoundStream() {
    close();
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
    // No audio thread runs between close() and open(): nothing races these.
    inputState_.store(kInputLive, std::memory_order_release);
    lossLogged_ = false;
    std::string error;
    if (!audio->open(settings, *this, error)) {
        ofLogError(kModule) << "could not open the audio input, going on without sound: " << error;
        return false;
    }
    open_ = true;
    return true;
}

void ofSoundStream::close() {
    if (backend_) {
        backend_->close();
    }
    open_ = false;
}

void ofSoundStream::deliverBlock(float* input, int frames, int channels, bool xrun) {
    if (inputState_.load(std::memory_order_relaxed) != kInputLive) {
        return;
    }
    if (xrun) {
        xrunPending_.store(true, std::memory_order_relaxed);
    }
    ofBaseSoundInput* target = input_.load(std::memory_order_acquire);
    if (target != nullptr && input != nullptr && frames > 0 && channels > 0) {
        target->audioIn(input, frames, channels);
    }
}

void ofSoundStream::reportInputLost(const char* cause) {
    int live = kInputLive;
    if (!inputState_.compare_exchange_strong(live, kInputFailing, std::memory_order_acq_rel)) {
        return;
    }
    const char* text = cause != nullptr && cause[0] != '\0' ? cause : "no reason given";
    const std::size_t length = std::min(std::strlen(text), lostCause_.size() - 1);
    std::memcpy(lostCause_.data(), text, length);
    lostCause_[length] = '\0';
    inputState_.store(kInputLost, std::memory_order_release);
}

void ofSoundStream::reportStreamProblems() {
    if (xrunPending_.exchange(false, std::memory_order_relaxed)) {
        ofLogWarning(kModule) << "stream over/underflow detected";
    }
    if (!lossLogged_ && inputLost()) {
        lossLogged_ = true;
        ofLogError(kModule) << "lost the audio input, going on without sound: "
                            << lostCause_.data();
    }
}
