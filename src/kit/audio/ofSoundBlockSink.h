#pragma once
// Where an audio back end puts what its device gives: the blocks, and the
// news that the device gives no more. It is the half of a sound stream that
// the audio thread touches, kept in an object of its own so that it can
// outlive the stream: when a back end cannot be stopped in time (a frozen
// sound server), the stream is torn down without it, and a block handler
// that wakes up later still finds a live sink with no input behind it.
//
// Threads: deliverBlock and reportInputLost run on the audio device's
// thread and neither allocate, nor log, nor lock. setInput, lastBlockTime,
// takeXrun, inputLost and lostCause are for the main thread. reportInputLost
// may also be called from the main thread, when the main thread is the one
// that finds the stream gone.

#include "ofBaseApp.h"

#include <array>
#include <atomic>
#include <chrono>

class ofSoundBlockSink {
public:
    using Clock = std::chrono::steady_clock;

    ofSoundBlockSink() = default;
    ofSoundBlockSink(const ofSoundBlockSink&) = delete;
    ofSoundBlockSink& operator=(const ofSoundBlockSink&) = delete;

    // Audio thread: one block of `frames` interleaved frames of `channels`
    // samples each; `xrun` is the device's over/underflow flag for it.
    // Dropped once the input is lost.
    void deliverBlock(float* input, int frames, int channels, bool xrun);

    // The device gives no more samples; `cause` is the audio library's
    // reason (kept up to a few hundred bytes). The first report counts: no
    // block reaches the input after it.
    void reportInputLost(const char* cause);

    // Main thread: where blocks go. Clearing it returns only once no block
    // handler is still inside the old input, so the input may be destroyed
    // right after.
    void setInput(ofBaseSoundInput* input);

    // Main thread: when the newest block arrived; meaningful once
    // blockCount() is above 0.
    Clock::time_point lastBlockTime() const;

    // Main thread: blocks delivered since the last rearm().
    unsigned blockCount() const { return blockCount_.load(std::memory_order_acquire); }

    // Main thread, before the device opens: a live input with no block yet.
    void rearm();

    // Main thread: true once if any block since the last call was flagged.
    bool takeXrun() { return xrunPending_.exchange(false, std::memory_order_relaxed); }

    bool inputLost() const { return inputState_.load(std::memory_order_acquire) == kInputLost; }
    // Meaningful once inputLost().
    const char* lostCause() const { return lostCause_.data(); }

private:
    std::atomic<ofBaseSoundInput*> input_{nullptr};
    // Block handlers inside input_ right now; setInput(nullptr) waits for 0.
    std::atomic<int> delivering_{0};
    std::atomic<bool> xrunPending_{false};
    // Clock ticks of the newest block.
    std::atomic<Clock::rep> lastBlockTicks_{0};
    std::atomic<unsigned> blockCount_{0};

    // Live until the first loss report claims the cause buffer (failing),
    // lost once the cause is written there.
    enum : int { kInputLive, kInputFailing, kInputLost };
    std::atomic<int> inputState_{kInputLive};
    std::array<char, 512> lostCause_{};
};
