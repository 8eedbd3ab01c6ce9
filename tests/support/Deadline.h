#pragma once
// Waiting on another thread or process by the clock. How many rounds a
// feeder thread, a display server or a driver gets through in a while says
// nothing on a busy machine with two cores; a generous deadline in seconds
// only fails when the other side is really stuck.

#include <chrono>
#include <thread>

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(Clock::duration limit) : end_(Clock::now() + limit) {}

    bool passed() const { return Clock::now() >= end_; }

    // Calls `done` until it holds or the deadline passes; true if it held.
    // The short sleep between polls leaves the core to whoever must make
    // the condition come true.
    template <class Condition>
    bool waitFor(Condition done, Clock::duration poll = std::chrono::milliseconds(1)) const {
        for (;;) {
            if (done()) {
                return true;
            }
            if (passed()) {
                return false;
            }
            std::this_thread::sleep_for(poll);
        }
    }

private:
    Clock::time_point end_;
};
