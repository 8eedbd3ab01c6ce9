// An audio input that stops sending without being lost: a stalled device
// (the analysis falls silent and comes back with the blocks), one that
// stalls within its first blocks (silent as well, but not said), a stream that
// the audio library stopped by itself without a word (a loss), and a stop
// that never returns (teardown leaves it behind, and a block that comes
// after touches nothing freed).

#include "Deadline.h"
#include "FeederBackend.h"
#include "LogCapture.h"
#include "SpectrumAnalyzer.h"
#include "ToneBlocks.h"
#include "ofLog.h"
#include "ofSoundStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the test tells the device, and what the device did.
struct DeviceControl {
    // One silent block at once, then nothing for a while, then the sound:
    // how PulseAudio starts a recording.
    bool startsSlowly = false;
    // The device sends nothing before this is set, so that no block goes
    // out before the stream has an input to hand it to.
    std::atomic<bool> go{true};
    // While true the device sends nothing, as a suspended sound server.
    std::atomic<bool> paused{false};
    // Above 0: the device pauses by itself once it has sent this many.
    long pauseAfterBlocks = 0;
    // The library stopped the stream by itself: no more blocks, no report.
    std::atomic<bool> stoppedByItself{false};
    // close() waits for this before it returns, as a stop that hangs on a
    // frozen server; the block handler then wakes up once more.
    bool stopHangs = false;
    std::promise<void> releaseStop;
    std::atomic<bool> closeEntered{false};
    std::atomic<bool> lateBlockSent{false};

    std::atomic<long> blocks{0};
    std::atomic<Clock::rep> lastBlockTicks{0};
    // Where the device delivers, from open on.
    std::atomic<ofSoundBlockSink*> sink{nullptr};
};

// Plays the tone from its own thread at about the audio rate, as the
// control says.
void play(DeviceControl& control, ofSoundBlockSink& sink, int frames,
          const std::atomic<bool>& running) {
    std::vector<float> block(static_cast<std::size_t>(frames));
    ToneBlocks tone;
    const auto send = [&](bool silent) {
        if (silent) {
            std::fill(block.begin(), block.end(), 0.0f);
        } else {
            tone.fill(block);
        }
        // Taken before the hand-over, so it is never later than the stream's.
        control.lastBlockTicks = Clock::now().time_since_epoch().count();
        sink.deliverBlock(block.data(), frames, 1, false);
        ++control.blocks;
    };
    if (control.startsSlowly) {
        send(true);
        std::this_thread::sleep_for(3 * ofSoundStream::kStallLimit);
    }
    while (running) {
        if (control.go && !control.paused && !control.stoppedByItself) {
            send(false);
            if (control.blocks == control.pauseAfterBlocks) {
                control.paused = true;
            }
        }
        std::this_thread::sleep_for(5ms);
    }
}

class ScriptedDevice : public FeederBackend {
public:
    explicit ScriptedDevice(std::shared_ptr<DeviceControl> control)
        : FeederBackend(
              [control](ofSoundBlockSink& sink, int frames, const std::atomic<bool>& running) {
                  play(*control, sink, frames, running);
              }),
          control_(std::move(control)) {}

    bool open(const ofSoundStreamSettings& settings, ofSoundBlockSink& sink,
              std::string& error) override {
        sink_ = &sink;
        control_->sink = &sink;
        return FeederBackend::open(settings, sink, error);
    }

    void close() override {
        if (sink_ == nullptr || !control_->stopHangs) {
            FeederBackend::close();
            return;
        }
        control_->closeEntered = true;
        control_->releaseStop.get_future().wait();
        // The player is done before the block handler wakes up once more.
        FeederBackend::close();
        std::vector<float> block(256, 0.25f);
        sink_->deliverBlock(block.data(), static_cast<int>(block.size()), 1, false);
        sink_ = nullptr;
        control_->lateBlockSent = true;
    }

    bool streamRunning() override { return !control_->stoppedByItself; }

private:
    std::shared_ptr<DeviceControl> control_;
    ofSoundBlockSink* sink_ = nullptr;
};

class InputStall : public ::testing::Test {
protected:
    void SetUp() override {
        ofSetSoundStreamBackendFactory(
            [control = control] { return std::make_unique<ScriptedDevice>(control); });
    }
    void TearDown() override { ofSetSoundStreamBackendFactory(nullptr); }

    void setUpAnalyzer() {
        analyzer = std::make_unique<SpectrumAnalyzer>();
        analyzer->setup();
        ASSERT_TRUE(analyzer->fft.isStreamOpen());
    }

    bool toneHeard() {
        analyzer->update();
        return analyzer->getUnScaledLoudestValue() > 1.0f;
    }

    // 64 blocks of 256 fill the 16384-sample window: the sound flows.
    bool toneFillsTheWindow() { return toneHeard() && control->blocks >= 64; }

    bool silent() {
        analyzer->update();
        const std::vector<float> bands = analyzer->getSpectrum();
        const std::vector<float>& window = analyzer->fft.getAudio();
        return analyzer->getUnScaledLoudestValue() == 0.0f &&
               std::all_of(bands.begin(), bands.end(), [](float v) { return v == 0.0f; }) &&
               std::all_of(window.begin(), window.end(), [](float v) { return v == 0.0f; });
    }

    std::vector<std::string> messages(ofLogLevel level) const {
        std::vector<std::string> found;
        for (const auto& line : log.at(level)) {
            EXPECT_EQ(line.module, "ofRtAudioSoundStream");
            found.push_back(line.message);
        }
        return found;
    }

    std::shared_ptr<DeviceControl> control = std::make_shared<DeviceControl>();
    LogCapture log;
    std::unique_ptr<SpectrumAnalyzer> analyzer;
};

const std::string kStalled =
    "the audio input stalled: no sound for 0.5 s, the analysis hears silence until it comes back";
const std::string kBack = "the audio input is back";

TEST_F(InputStall, AnalysisFallsSilentWhileNoBlockComesAndHearsTheBlocksAgain) {
    setUpAnalyzer();
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return toneFillsTheWindow(); }))
        << "the tone never reached the analysis";

    control->paused = true;
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return silent(); }))
        << "the analysis still hears the last window of a stalled input";
    // Not before the limit: the blocks of a busy machine come late, not never.
    const Clock::time_point lastBlock{Clock::duration(control->lastBlockTicks.load())};
    EXPECT_GE(Clock::now() - lastBlock, ofSoundStream::kStallLimit);
    EXPECT_TRUE(analyzer->fft.isStreamOpen());

    control->paused = false;
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return toneHeard(); }))
        << "blocks after the stall never reached the analysis";

    EXPECT_EQ(messages(OF_LOG_NOTICE), (std::vector<std::string>{kStalled, kBack}));
    EXPECT_TRUE(log.at(OF_LOG_ERROR).empty()) << "a stall is not a loss";
    EXPECT_TRUE(log.at(OF_LOG_WARNING).empty());

    analyzer.reset();
    EXPECT_TRUE(log.at(OF_LOG_WARNING).empty()) << "a healthy stream stops without waiting";
    EXPECT_EQ(ofSoundStream::callsInFlight(), 0);
}

TEST_F(InputStall, StallWithinTheFirstBlocksSilencesTheAnalysisWithoutANotice) {
    // A dozen blocks: far fewer than a normal start sends before the stall
    // notice is armed.
    control->go = false;
    control->pauseAfterBlocks = 12;
    setUpAnalyzer();
    control->go = true;
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return control->paused.load(); }))
        << "the device never sent its blocks";
    ofSoundBlockSink& sink = *control->sink.load();

    // The first update once the limit has passed since the last block hears
    // silence: within the limit and a frame.
    bool limitPassed = false;
    const Deadline deadline(60s);
    while (!limitPassed && !deadline.passed()) {
        limitPassed = Clock::now() - sink.lastBlockTime() > ofSoundStream::kStallLimit;
        const bool quiet = silent();
        if (limitPassed) {
            EXPECT_TRUE(quiet) << "the analysis still hears the blocks sent before the stall";
        } else {
            std::this_thread::sleep_for(16ms);
        }
    }
    ASSERT_TRUE(limitPassed);

    // Sound again: neither a stall that was never said nor its end is said.
    control->paused = false;
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return toneHeard(); }))
        << "blocks after the stall never reached the analysis";
    EXPECT_TRUE(log.at(OF_LOG_NOTICE).empty());
    EXPECT_TRUE(log.at(OF_LOG_ERROR).empty());
}

TEST_F(InputStall, ServerThatTakesAWhileToStartSendingIsNoStall) {
    control->startsSlowly = true;
    setUpAnalyzer();
    // The first block is silence: a tone can only be heard after the gap.
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return toneHeard(); }))
        << "the tone never reached the analysis";
    EXPECT_GT(control->blocks, 1);
    EXPECT_TRUE(log.at(OF_LOG_NOTICE).empty());
}

TEST_F(InputStall, StreamTheLibraryStoppedByItselfIsALossSaidOnce) {
    setUpAnalyzer();
    // Past the start-up guard, so that a stall said instead of the loss
    // would show.
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return toneFillsTheWindow(); }))
        << "the tone never reached the analysis";

    control->stoppedByItself = true;
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return silent(); }))
        << "the analysis still hears a stream that the library closed";
    // However long the frames go on, it stays silent and is said once.
    const Deadline later(2 * ofSoundStream::kStallLimit);
    while (!later.passed()) {
        ASSERT_TRUE(silent());
        std::this_thread::sleep_for(16ms);
    }
    EXPECT_EQ(messages(OF_LOG_ERROR),
              (std::vector<std::string>{"lost the audio input, going on without sound: the audio "
                                        "library stopped the stream by itself"}));
    EXPECT_TRUE(log.at(OF_LOG_NOTICE).empty()) << "a closed stream is a loss, not a stall";
}

TEST_F(InputStall, TeardownLeavesAStopThatHangsBehindAndItsLateBlockReachesNothing) {
    control->stopHangs = true;
    setUpAnalyzer();
    ASSERT_TRUE(Deadline(60s).waitFor([&] { return toneHeard(); }))
        << "the tone never reached the analysis";

    // The analyser, its front end with the window the audio thread writes
    // into, and the stream all go while the device's stop still hangs.
    std::atomic<bool> tornDown{false};
    std::thread teardown([&] {
        analyzer.reset();
        tornDown = true;
    });
    const bool finished = Deadline(30s).waitFor([&] { return tornDown.load(); });
    control->releaseStop.set_value();
    teardown.join();
    ASSERT_TRUE(finished) << "teardown waited for a stop that hangs";
    EXPECT_TRUE(control->closeEntered);

    EXPECT_EQ(messages(OF_LOG_WARNING),
              (std::vector<std::string>{"the audio library did not stop its stream within 2 s; "
                                        "leaving without waiting for it"}));

    // The released stop hands over one more block, into storage that must
    // still be alive (the sanitizer runs see to it) and reach no input.
    ASSERT_TRUE(Deadline(30s).waitFor([&] { return ofSoundStream::callsInFlight() == 0; }))
        << "the stop left behind never finished";
    EXPECT_TRUE(control->lateBlockSent);
}

} // namespace
