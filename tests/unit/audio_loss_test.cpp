// Losing the audio input while the program runs: how the library's reports
// on its own thread are read, and what the stream and the analysis do once
// the device is gone.

#include "CaseNames.h"
#include "Deadline.h"
#include "FeederBackend.h"
#include "LogCapture.h"
#include "SpectrumAnalyzer.h"
#include "ToneBlocks.h"
#include "ofAudioFailureWatch.h"
#include "ofLog.h"
#include "ofSoundStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One run of reports and blocks as the audio thread sees them: 'b' a block,
// 'o' a block flagged as an overflow, 'w' a warning, 'e' an error. Reports
// say "report 1", "report 2", ... in order. `outcome` has one letter per
// event: for a block 'y' (used) or 'n' (dropped), for a report '!' when it
// ends the input at once, '.' when not.
struct WatchCase {
    const char* name;
    const char* events;
    const char* outcome;
    const char* cause; // nullptr: the input is not lost
};

void PrintTo(const WatchCase& c, std::ostream* out) {
    *out << c.name;
}

class FailureWatch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(FailureWatch, ReadsTheLibrarysReportsInOrder) {
    const WatchCase& c = GetParam();
    ofAudioFailureWatch watch;
    std::string outcome;
    int reports = 0;
    for (const char* e = c.events; *e != '\0'; ++e) {
        switch (*e) {
        case 'b':
        case 'o':
            outcome += watch.acceptBlock(*e == 'o') ? 'y' : 'n';
            break;
        default: {
            const std::string text = "report " + std::to_string(++reports);
            outcome += watch.noteReport(*e == 'w', text) ? '!' : '.';
        }
        }
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(watch.lost(), c.cause != nullptr);
    if (c.cause != nullptr) {
        EXPECT_EQ(watch.cause(), c.cause);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, FailureWatch,
    ::testing::Values(
        WatchCase{"blocks alone are used", "bbob", "yyyy", nullptr},
        WatchCase{"a warning before a plain block is a failed read", "bbwbb", "yy.nn", "report 1"},
        WatchCase{"a warning before an overflow is a recovered overrun", "wobwob", ".yy.yy",
                  nullptr},
        WatchCase{"an overrun first does not excuse a later failed read", "wowbo", ".y.nn",
                  "report 2"},
        WatchCase{"the first of several warnings names the cause", "bwwbwb", "y..n.n", "report 1"},
        WatchCase{"an error ends the input at once", "bebo", "y!nn", "report 1"},
        WatchCase{"an error after a warning keeps the warning's words", "wewb", ".!.n",
                  "report 1"}),
    NamedByItsPrint());

TEST(FailureWatchCause, AReportWithoutWordsStillNamesACause) {
    ofAudioFailureWatch watch;
    EXPECT_TRUE(watch.noteReport(false, ""));
    EXPECT_FALSE(watch.cause().empty());
}

// A device that plays a tone on its own thread until the test pulls it, then
// reports the loss from that thread and, as the audio library does after a
// failed read, goes on handing over the last block it read, as fast as it can.
struct DyingDeviceControl {
    std::atomic<bool> pull{false};
    std::atomic<bool> reported{false};
    std::atomic<long> blocksAfterLoss{0};
};

void feedUntilPulled(DyingDeviceControl& control, ofSoundBlockSink& stream, int frames,
                     const std::atomic<bool>& running) {
    std::vector<float> block(static_cast<std::size_t>(frames));
    ToneBlocks tone;
    while (running) {
        if (!control.reported) {
            if (control.pull) {
                stream.reportInputLost(
                    "RtApiPulse::callbackEvent: audio read error, Connection terminated.");
                control.reported = true;
            } else {
                tone.fill(block);
            }
        }
        stream.deliverBlock(block.data(), frames, 1, false);
        if (control.reported) {
            ++control.blocksAfterLoss;
        }
        std::this_thread::yield();
    }
}

class InputLoss : public ::testing::Test {
protected:
    void SetUp() override {
        ofSetSoundStreamBackendFactory([control = control] {
            return std::make_unique<FeederBackend>(
                [control](ofSoundBlockSink& stream, int frames, const std::atomic<bool>& running) {
                    feedUntilPulled(*control, stream, frames, running);
                });
        });
        analyzer.setup();
        ASSERT_TRUE(analyzer.fft.isStreamOpen());
    }
    void TearDown() override { ofSetSoundStreamBackendFactory(nullptr); }

    // Waits until the device has pushed `count` more blocks after the loss.
    void waitForMoreFrozenBlocks(long count) {
        const long target = control->blocksAfterLoss + count;
        ASSERT_TRUE(Deadline(std::chrono::seconds(60)).waitFor([&] {
            return control->blocksAfterLoss >= target;
        })) << "the device stopped pushing blocks";
    }

    bool silent() {
        const std::vector<float> bands = analyzer.getSpectrum();
        const std::vector<float>& window = analyzer.fft.getAudio();
        return analyzer.getUnScaledLoudestValue() == 0.0f &&
               std::all_of(bands.begin(), bands.end(), [](float v) { return v == 0.0f; }) &&
               std::all_of(window.begin(), window.end(), [](float v) { return v == 0.0f; });
    }

    std::shared_ptr<DyingDeviceControl> control = std::make_shared<DyingDeviceControl>();
    LogCapture log;
    SpectrumAnalyzer analyzer;
};

TEST_F(InputLoss, AnalysisFallsSilentAndTheLossIsSaidOnce) {
    // The tone reaches the bands first.
    ASSERT_TRUE(Deadline(std::chrono::seconds(60)).waitFor([&] {
        analyzer.update();
        return analyzer.getUnScaledLoudestValue() > 1.0f;
    })) << "the tone never reached the analysis";
    EXPECT_TRUE(log.at(OF_LOG_ERROR).empty());

    control->pull = true;
    ASSERT_TRUE(
        Deadline(std::chrono::seconds(60)).waitFor([&] { return control->reported.load(); }));
    waitForMoreFrozenBlocks(100);
    analyzer.update();
    EXPECT_TRUE(silent()) << "the last block before the loss still sounds";

    // The device goes on pushing its frozen block: none of it may reach the
    // window, or the analysis would hear it again.
    for (int round = 0; round < 3; ++round) {
        waitForMoreFrozenBlocks(100);
        analyzer.update();
        EXPECT_TRUE(silent()) << "a block after the loss reached the analysis";
    }

    const auto errors = log.at(OF_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].module, "ofRtAudioSoundStream");
    EXPECT_EQ(errors[0].message,
              "lost the audio input, going on without sound: RtApiPulse::callbackEvent: audio "
              "read error, Connection terminated.");
}

} // namespace
