#include "ofSoundBlockSink.h"

#include <algorithm>
#include <cstring>
#include <thread>

void ofSoundBlockSink::deliverBlock(float* input, int frames, int channels, bool xrun) {
    if (inputState_.load(std::memory_order_relaxed) != kInputLive) {
        return;
    }
    // A clock read is a vDSO call: no system call, nothing to wait on.
    // Counted after the time is stored: a reader that sees the count sees
    // that block's time too.
    lastBlockTicks_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    blockCount_.fetch_add(1, std::memory_order_release);
    if (xrun) {
        xrunPending_.store(true, std::memory_order_relaxed);
    }
    // Counting ourselves in before looking at the input, both in the single
    // order of sequentially consistent operations, is what lets
    // setInput(nullptr) know that no handler still holds the old input.
    delivering_.fetch_add(1, std::memory_order_seq_cst);
    ofBaseSoundInput* target = input_.load(std::memory_order_seq_cst);
    if (target != nullptr && input != nullptr && frames > 0 && channels > 0) {
        target->audioIn(input, frames, channels);
    }
    delivering_.fetch_sub(1, std::memory_order_release);
}

void ofSoundBlockSink::reportInputLost(const char* cause) {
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

void ofSoundBlockSink::setInput(ofBaseSoundInput* input) {
    input_.store(input, std::memory_order_seq_cst);
    if (input != nullptr) {
        return;
    }
    // A handler inside the input only copies one block under a lock that the
    // main thread holds briefly: this wait is a few microseconds at most.
    // The load that sees 0 reads the handler's releasing decrement, so all
    // it did inside the input happens before whatever the caller does next.
    while (delivering_.load(std::memory_order_seq_cst) != 0) {
        std::this_thread::yield();
    }
}

ofSoundBlockSink::Clock::time_point ofSoundBlockSink::lastBlockTime() const {
    return Clock::time_point(Clock::duration(lastBlockTicks_.load(std::memory_order_relaxed)));
}

void ofSoundBlockSink::rearm() {
    lastBlockTicks_.store(0, std::memory_order_relaxed);
    blockCount_.store(0, std::memory_order_relaxed);
    xrunPending_.store(false, std::memory_order_relaxed);
    inputState_.store(kInputLive, std::memory_order_release);
}
