#include "ofxEasyFft.h"

#include "ofLog.h"
#include "ofSoundStream.h"
#include "ofxFft.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The audio thread's window is a ring that lives in the hand-over buffer
// itself: a block is written over the oldest samples and the write position
// moves on, all under the lock. The main thread unrolls the ring, oldest
// first, into its own copy under the same lock. That is exactly "shift the
// window, append the block, replace the waiting copy", without the audio
// thread moving or copying 64 KiB per block: it copies the block only.
struct ofxEasyFft::Impl {
    int signalSize = 0;
    bool useNormalization = true;

    Poco::FastMutex mutex;
    std::vector<float> ring;     // guarded by mutex
    std::size_t writePos = 0;    // guarded by mutex: index of the oldest sample
    std::vector<float> window;   // main thread: the newest samples, oldest first
    std::vector<float> bins;     // main thread
    bool windowSilenced = false; // main thread: cleared for a loss or a stall

    std::unique_ptr<ofxFft> fft;
    // Last, so that it is destroyed first: no block can arrive once the
    // buffers above start to go.
    ofSoundStream stream;
};

namespace {
void divideByLargestMagnitude(std::vector<float>& values) {
    float largest = 0.0f;
    for (float v : values) {
        largest = std::max(largest, std::fabs(v));
    }
    if (largest > 0.0f) {
        for (float& v : values) {
            v /= largest;
        }
    }
}
} // namespace

ofxEasyFft::ofxEasyFft() : impl_(std::make_unique<Impl>()) {}

ofxEasyFft::~ofxEasyFft() {
    impl_->stream.setInput(nullptr);
    impl_->stream.close();
}

void ofxEasyFft::setUseNormalization(bool normalize) {
    impl_->useNormalization = normalize;
}

void ofxEasyFft::setup(int bufferSize, fftWindowType windowType, fftImplementation implementation,
                       int audioBufferSize, int audioSampleRate) {
    Impl& s = *impl_;
    // A second setup replaces the first: stop the old stream before its
    // buffers are resized under it.
    s.stream.setInput(nullptr);
    s.stream.close();

    s.fft = ofxFft::create(bufferSize, windowType, implementation);
    if (!s.fft) {
        ofLogError("ofxEasyFft") << "setup(): unusable transform size " << bufferSize
                                 << " (needs an even number of at least 2); the spectrum stays "
                                    "empty";
        s.signalSize = 0;
        s.ring.clear();
        s.window.clear();
        s.bins.clear();
        return;
    }
    s.signalSize = bufferSize;
    const auto size = static_cast<std::size_t>(bufferSize);
    s.ring.assign(size, 0.0f);
    s.writePos = 0;
    s.window.assign(size, 0.0f);
    s.windowSilenced = false;
    s.bins.assign(static_cast<std::size_t>(s.fft->getBinSize()), 0.0f);

    s.stream.listDevices();
    s.stream.setup(0, 1, audioSampleRate, audioBufferSize, 2);
    s.stream.setInput(this);
}

void ofxEasyFft::audioReceived(float* input, int bufferSize, int nChannels) {
    Impl& s = *impl_;
    if (input == nullptr || bufferSize <= 0 || nChannels <= 0 || s.ring.empty()) {
        return;
    }
    const std::size_t size = s.ring.size();
    const auto channels = static_cast<std::size_t>(nChannels);
    auto frames = static_cast<std::size_t>(bufferSize);
    const float* first = input;
    if (frames > size) {
        // Only the newest `size` frames can stay in the window.
        first += (frames - size) * channels;
        frames = size;
    }

    Poco::FastMutex::ScopedLock lock(s.mutex);
    std::size_t pos = s.writePos;
    if (channels == 1) {
        const std::size_t head = std::min(frames, size - pos);
        std::memcpy(s.ring.data() + pos, first, head * sizeof(float));
        std::memcpy(s.ring.data(), first + head, (frames - head) * sizeof(float));
        pos = (pos + frames) % size;
    } else {
        for (std::size_t f = 0; f < frames; ++f) {
            s.ring[pos] = first[f * channels];
            pos = pos + 1 == size ? 0 : pos + 1;
        }
    }
    s.writePos = pos;
}

void ofxEasyFft::update() {
    Impl& s = *impl_;
    s.stream.reportStreamProblems();
    if (!s.fft) {
        return;
    }
    {
        Poco::FastMutex::ScopedLock lock(s.mutex);
        // The window still holds the last sound the device gave; left there
        // through a loss or a stall, it would read as a tone that never
        // ends. Blocks that come after a stall fill it again as usual.
        const bool silent = s.stream.inputLost() || s.stream.inputStalled();
        if (silent && !s.windowSilenced) {
            std::fill(s.ring.begin(), s.ring.end(), 0.0f);
        }
        s.windowSilenced = silent;
        const std::size_t size = s.ring.size();
        const std::size_t oldest = s.writePos;
        std::memcpy(s.window.data(), s.ring.data() + oldest, (size - oldest) * sizeof(float));
        std::memcpy(s.window.data() + (size - oldest), s.ring.data(), oldest * sizeof(float));
    }
    if (s.useNormalization) {
        divideByLargestMagnitude(s.window);
    }
    s.fft->amplitudesOf(s.window.data(), s.bins.data());
    if (s.useNormalization) {
        divideByLargestMagnitude(s.bins);
    }
}

std::vector<float>& ofxEasyFft::getBins() {
    return impl_->bins;
}

const std::vector<float>& ofxEasyFft::getAudio() const {
    return impl_->window;
}

bool ofxEasyFft::isStreamOpen() const {
    return impl_->stream.isOpen();
}
