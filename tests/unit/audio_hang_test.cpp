// An audio library that does not answer as the program starts (a sound
// server frozen before it): the start goes on without sound within the
// limit, a stop signal ends the wait sooner, and the answer that comes once
// the server thaws touches nothing freed and leaves no stream running.

#include "CaseNames.h"
#include "Deadline.h"
#include "LogCapture.h"
#include "SpectrumAnalyzer.h"
#include "ofAppState.h"
#include "ofLog.h"
#include "ofSoundStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class Hangs { list, open };

// What the test tells the device, and what the device did.
struct HangControl {
    Hangs hangs = Hangs::list;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> entered{false};
    std::atomic<int> lists{0};
    std::atomic<int> opens{0};
    std::atomic<int> closesWhileOpen{0};
    std::atomic<bool> lateBlockSent{false};
    std::atomic<bool> destroyed{false};
};

// A device whose list or open waits until the test releases it, as the
// audio library does on a frozen server. Once released, an open hands one
// block to its sink (which must still be alive) and succeeds.
class HangingDevice : public ofSoundStreamBackend {
public:
    explicit HangingDevice(std::shared_ptr<HangControl> control) : control_(std::move(control)) {}
    ~HangingDevice() override { control_->destroyed = true; }

    std::vector<std::string> listDevices() override {
        ++control_->lists;
        hangIf(Hangs::list);
        return {"[0] Hanging Input [in:1 out:0]"};
    }

    bool open(const ofSoundStreamSettings& settings, ofSoundBlockSink& sink,
              std::string&) override {
        ++control_->opens;
        hangIf(Hangs::open);
        std::vector<float> block(static_cast<std::size_t>(settings.bufferSize), 0.25f);
        sink.deliverBlock(block.data(), settings.bufferSize, 1, false);
        control_->lateBlockSent = control_->hangs == Hangs::open;
        open_ = true;
        return true;
    }

    void close() override {
        if (open_) {
            ++control_->closesWhileOpen;
        }
        open_ = false;
    }

private:
    void hangIf(Hangs where) {
        if (control_->hangs == where) {
            control_->entered = true;
            control_->released.wait();
        }
    }

    std::shared_ptr<HangControl> control_;
    bool open_ = false;
};

struct HangCase {
    const char* name;
    Hangs hangs;
};

void PrintTo(const HangCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kNoAnswer = "the audio system did not answer within 3 s, going on without sound";

class InputHang : public ::testing::TestWithParam<HangCase> {
protected:
    void SetUp() override {
        control->hangs = GetParam().hangs;
        ofSetSoundStreamBackendFactory(
            [control = control] { return std::make_unique<HangingDevice>(control); });
    }
    void TearDown() override {
        // Whatever happened, nothing is left waiting on the device.
        releaseOnce();
        EXPECT_TRUE(Deadline(30s).waitFor([] { return ofSoundStream::callsInFlight() == 0; }))
            << "a call left behind never finished";
        ofSetSoundStreamBackendFactory(nullptr);
        ofkit::noteStopSignal(0);
    }

    void releaseOnce() {
        if (!releasedYet) {
            releasedYet = true;
            control->release.set_value();
        }
    }

    // Sets up an analyser on another thread, so that a start that hangs
    // fails the test instead of hanging it; true once it is done.
    bool analyzerSetUpWithin(std::chrono::seconds limit) {
        std::atomic<bool> done{false};
        analyzer = std::make_unique<SpectrumAnalyzer>();
        std::thread start([&] {
            analyzer->setup();
            done = true;
        });
        const bool finished = Deadline(limit).waitFor([&] { return done.load(); });
        if (!finished) {
            releaseOnce();
        }
        start.join();
        return finished;
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const auto& line : log.at(OF_LOG_ERROR)) {
            found.push_back(line.message);
        }
        return found;
    }

    std::shared_ptr<HangControl> control = std::make_shared<HangControl>();
    bool releasedYet = false;
    LogCapture log;
    std::unique_ptr<SpectrumAnalyzer> analyzer;
};

TEST_P(InputHang, StartGoesOnWithoutSoundAndTheLateAnswerReachesNothingFreed) {
    ASSERT_TRUE(analyzerSetUpWithin(30s)) << "the start waited for a library that never answers";
    EXPECT_TRUE(control->entered);
    EXPECT_EQ(errors(), std::vector<std::string>{kNoAnswer});
    EXPECT_FALSE(analyzer->fft.isStreamOpen());
    // Once given up on, the library is not asked again: the open after a
    // list that hung would hang as long again.
    EXPECT_EQ(control->lists + control->opens, GetParam().hangs == Hangs::list ? 1 : 2);

    // Without sound the rest goes on: the analysis is silent.
    for (int frame = 0; frame < 3; ++frame) {
        analyzer->update();
    }
    EXPECT_EQ(analyzer->getUnScaledLoudestValue(), 0.0f);
    const std::vector<float>& window = analyzer->fft.getAudio();
    EXPECT_TRUE(std::all_of(window.begin(), window.end(), [](float v) { return v == 0.0f; }));

    // The server thaws once the analyser, its front end and the stream are
    // gone: the late answer lands in storage the call still holds (the
    // sanitizer runs see to it), and a stream it opened is closed again.
    analyzer.reset();
    EXPECT_FALSE(control->destroyed) << "the device went while its call still ran";
    releaseOnce();
    ASSERT_TRUE(Deadline(30s).waitFor([] { return ofSoundStream::callsInFlight() == 0; }))
        << "the call left behind never finished";
    EXPECT_TRUE(control->destroyed);
    if (GetParam().hangs == Hangs::open) {
        EXPECT_TRUE(control->lateBlockSent);
        EXPECT_EQ(control->closesWhileOpen, 1) << "a stream that opened late was left running";
    }
    EXPECT_EQ(errors(), std::vector<std::string>{kNoAnswer}) << "the late answer said something";
}

TEST_P(InputHang, StopSignalEndsTheWaitWithoutALine) {
    std::thread stopper([&] {
        if (Deadline(30s).waitFor([&] { return control->entered.load(); })) {
            ofkit::noteStopSignal(SIGTERM);
        }
    });
    const bool finished = analyzerSetUpWithin(30s);
    stopper.join();
    ASSERT_TRUE(finished) << "a stop signal did not end the wait";
    EXPECT_TRUE(control->entered);
    // Had the wait run out its limit, the line would say so.
    EXPECT_TRUE(errors().empty());
    EXPECT_FALSE(analyzer->fft.isStreamOpen());
    analyzer.reset();
}

INSTANTIATE_TEST_SUITE_P(ListOrOpen, InputHang,
                         ::testing::Values(HangCase{"the device list hangs", Hangs::list},
                                           HangCase{"the open hangs", Hangs::open}),
                         NamedByItsPrint());

} // namespace
