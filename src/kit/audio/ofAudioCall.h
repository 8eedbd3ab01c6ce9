#pragma once
// One call into the audio library, run on a thread of its own and waited
// for a bounded time. A frozen sound server keeps the library inside a call
// for as long as it stays frozen (libpulse gives up on each request after
// 30 s, libjack never does), and the main thread must still bring up the
// window, draw, and quit when told to.
//
// The call holds whatever it needs by shared ownership. When the caller
// stops waiting, the call carries on alone and touches nothing freed when
// it returns: `ifGivenUp` then runs on that thread right after it, in place
// of the caller taking the result, and both are destroyed there.
//
// Threads: ofRunAudioCall is for the main thread; `call` and `ifGivenUp` run
// on the call's own thread.

#include <chrono>
#include <functional>

enum class ofAudioCallOutcome {
    answered, // the call returned in time; what it wrote is the caller's
    timedOut, // the limit passed first
    stopped,  // a stop signal came first (or before: the call never started)
};

// Runs `call` and waits at most `limit` for it. With stopSignalEndsWait a
// stop signal (SIGINT, SIGTERM, ...) also ends the wait, checked every few
// tens of milliseconds. On an answer the call's thread is joined before
// this returns.
ofAudioCallOutcome ofRunAudioCall(std::function<void()> call, std::function<void()> ifGivenUp,
                                  std::chrono::milliseconds limit, bool stopSignalEndsWait);

// Calls given up on whose thread has not returned yet.
int ofAudioCallsInFlight();
