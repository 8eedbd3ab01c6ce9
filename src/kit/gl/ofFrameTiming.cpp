#include "ofFrameTiming.h"

namespace ofkit {
std::int64_t FrameTiming::sleepBeforeFrame(std::int64_t nowMicros, int targetFrameRate) const {
    if (targetFrameRate <= 0 || lastStart_ < 0) {
        return 0;
    }
    const std::int64_t interval = 1000000 / targetFrameRate;
    const std::int64_t due = lastStart_ + interval;
    return due > nowMicros ? due - nowMicros : 0;
}

void FrameTiming::frameStarted(std::int64_t nowMicros) {
    if (lastStart_ >= 0 && nowMicros > lastStart_) {
        const float instant = 1.0e6f / float(nowMicros - lastStart_);
        // The first measured interval replaces the guess; afterwards a short
        // exponential average keeps the readout steady but quick to follow.
        frameRate_ = seeded_ ? frameRate_ * 0.9f + instant * 0.1f : instant;
        seeded_ = true;
    }
    lastStart_ = nowMicros;
}
} // namespace ofkit
