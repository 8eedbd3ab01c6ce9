#pragma once
// The frame limiter and the frames-per-second estimate, on a clock the
// caller supplies (microseconds), so that both can be checked without
// sleeping. Main thread, once per loop turn.

#include <cstdint>

namespace ofkit {
class FrameTiming {
public:
    // How long to sleep before starting a frame at `nowMicros` so that frame
    // starts are at least 1e6 / targetFrameRate microseconds apart; 0 when
    // the interval has already passed or the target is 0 or less (no limit).
    std::int64_t sleepBeforeFrame(std::int64_t nowMicros, int targetFrameRate) const;

    // Records that a frame started at `nowMicros` and updates the estimate.
    void frameStarted(std::int64_t nowMicros);

    // Smoothed frames per second; 60 until two frames have started.
    float frameRate() const { return frameRate_; }

private:
    std::int64_t lastStart_ = -1;
    float frameRate_ = 60.0f;
    bool seeded_ = false;
};
} // namespace ofkit
