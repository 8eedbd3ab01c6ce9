#include "ofAudioCall.h"

#include "ofAppState.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often a wait looks for a stop signal: the handler only notes it, and
// nothing wakes a waiting thread for it.
constexpr auto kStopSignalPoll = 20ms;

std::atomic<int> gCallsInFlight{0};

// Shared by the caller and the call's thread; whoever comes second learns
// from it what the other did.
struct CallState {
    std::mutex mutex;
    std::condition_variable returned;
    enum class Phase { running, answered, givenUp } phase = Phase::running;
};
} // namespace

int ofAudioCallsInFlight() {
    return gCallsInFlight.load(std::memory_order_acquire);
}

ofAudioCallOutcome ofRunAudioCall(std::function<void()> call, std::function<void()> ifGivenUp,
                                  std::chrono::milliseconds limit, bool stopSignalEndsWait) {
    const auto stopSignalled = [stopSignalEndsWait] {
        return stopSignalEndsWait && ofkit::stopSignalReceived() != 0;
    };
    if (stopSignalled()) {
        return ofAudioCallOutcome::stopped;
    }
    auto state = std::make_shared<CallState>();
    std::thread worker([state, call = std::move(call), ifGivenUp = std::move(ifGivenUp)]() mutable {
        call();
        bool givenUp = false;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            givenUp = state->phase == CallState::Phase::givenUp;
            if (!givenUp) {
                state->phase = CallState::Phase::answered;
            }
        }
        state->returned.notify_all();
        if (givenUp) {
            if (ifGivenUp) {
                ifGivenUp();
            }
            // The caller let go of what these hold: it goes here.
            call = nullptr;
            ifGivenUp = nullptr;
            gCallsInFlight.fetch_sub(1, std::memory_order_acq_rel);
        }
    });

    const Clock::time_point deadline = Clock::now() + limit;
    ofAudioCallOutcome outcome = ofAudioCallOutcome::answered;
    std::unique_lock<std::mutex> lock(state->mutex);
    while (state->phase == CallState::Phase::running) {
        if (stopSignalled()) {
            outcome = ofAudioCallOutcome::stopped;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            outcome = ofAudioCallOutcome::timedOut;
            break;
        }
        state->returned.wait_until(lock, std::min(deadline, now + kStopSignalPoll));
    }
    if (state->phase == CallState::Phase::answered) {
        // An answer that came just as the wait ended still counts.
        lock.unlock();
        worker.join();
        return ofAudioCallOutcome::answered;
    }
    // Counted while the lock is held, so the call's thread, which reads the
    // phase under it, can only count itself out after this.
    state->phase = CallState::Phase::givenUp;
    gCallsInFlight.fetch_add(1, std::memory_order_acq_rel);
    lock.unlock();
    worker.detach();
    return outcome;
}
