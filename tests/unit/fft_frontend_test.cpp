// The FFT front end and the sound stream, fed with known blocks: the sliding
// window, the magnitude scale, the hand-over between the audio thread and
// the main thread, and every way the audio input can fail.

#include "CaseNames.h"
#include "Deadline.h"
#include "FakeSoundDevice.h"
#include "FeederBackend.h"
#include "LogCapture.h"
#include "ofLog.h"
#include "ofSoundStream.h"
#include "ofxEasyFft.h"
#include "ofxFft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSize = 16384;
constexpr int kBins = kSize / 2 + 1;
constexpr int kBlock = 256;
constexpr double kPi = 3.14159265358979323846;

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUILLARN_NO_AUDIO", "1", 1); }
    void TearDown() override { ofSetSoundStreamBackendFactory(nullptr); }

    // Feeds `count` samples of A sin(2 pi k n / N), continuing the phase.
    void feedSine(ofxEasyFft& fft, double bin, float amplitude, int count) {
        std::vector<float> block(kBlock);
        for (int done = 0; done < count; done += kBlock) {
            for (int i = 0; i < kBlock; ++i) {
                const double n = static_cast<double>(sample_ + i);
                block[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * bin * n / kSize));
            }
            sample_ += kBlock;
            fft.audioReceived(block.data(), kBlock, 1);
        }
    }

    long sample_ = 0;
    LogCapture log;
};

TEST_F(FrontEnd, SetupWithAudioDisabledSizesSilentBuffersAndSaysSoOnce) {
    ofxEasyFft fft;
    fft.setUseNormalization(false);
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    fft.update();

    EXPECT_FALSE(fft.isStreamOpen());
    ASSERT_EQ(fft.getBins().size(), static_cast<size_t>(kBins));
    ASSERT_EQ(fft.getAudio().size(), static_cast<size_t>(kSize));
    EXPECT_TRUE(
        std::all_of(fft.getBins().begin(), fft.getBins().end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(log.at(OF_LOG_ERROR).empty());
    const auto notices = log.at(OF_LOG_NOTICE);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].module, "ofRtAudioSoundStream");
    EXPECT_NE(notices[0].message.find("audio input is disabled"), std::string::npos);
}

// The front end asks the device for no output and one input channel in
// two buffers, at the rate and block size it was given.
TEST_F(FrontEnd, SetupAsksTheDeviceForOneInputChannelAtTheGivenRateAndBlockSize) {
    auto device = installFakeSoundDevice();
    ofxEasyFft fft;
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, 512, 44100);

    ASSERT_TRUE(fft.isStreamOpen());
    EXPECT_EQ(device->opens, 1);
    const ofSoundStreamSettings& asked = device->requested;
    EXPECT_EQ(asked.numOutputChannels, 0);
    EXPECT_EQ(asked.numInputChannels, 1);
    EXPECT_EQ(asked.sampleRate, 44100);
    EXPECT_EQ(asked.bufferSize, 512);
    EXPECT_EQ(asked.numBuffers, 2);
}

TEST(AudioSwitch, OnlyANonEmptyValueOtherThanZeroDisablesTheInput) {
    struct Case {
        const char* value; // nullptr: unset
        bool disabled;
    };
    for (const Case c : {Case{"1", true}, Case{"yes", true}, Case{"0", false}, Case{"", false},
                         Case{nullptr, false}}) {
        if (c.value == nullptr) {
            unsetenv("QUILLARN_NO_AUDIO");
        } else {
            setenv("QUILLARN_NO_AUDIO", c.value, 1);
        }
        EXPECT_EQ(ofIsAudioInputDisabled(), c.disabled) << (c.value ? c.value : "unset");
    }
    setenv("QUILLARN_NO_AUDIO", "1", 1);
}

struct SineCase {
    int bin;
    float amplitude;
};

void PrintTo(const SineCase& c, std::ostream* out) {
    *out << "bin " << c.bin << " at " << c.amplitude;
}

class FrontEndSine : public FrontEnd, public ::testing::WithParamInterface<SineCase> {};

// On the front end's scale a sine of peak A centred on bin k reads A in bin
// k, and no other bin is louder.
TEST_P(FrontEndSine, CentredSineReadsItsPeakAmplitudeInItsBin) {
    const SineCase c = GetParam();
    ofxEasyFft fft;
    fft.setUseNormalization(false);
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    feedSine(fft, c.bin, c.amplitude, kSize);
    fft.update();

    const auto& bins = fft.getBins();
    EXPECT_NEAR(bins[c.bin], c.amplitude, c.amplitude * 2e-3);
    const auto loudest = std::max_element(bins.begin(), bins.end()) - bins.begin();
    EXPECT_EQ(loudest, c.bin);
    // Hamming's main lobe is four bins wide: three bins off the sine it is gone.
    EXPECT_LT(bins[c.bin + 3], c.amplitude * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(KnownSines, FrontEndSine,
                         ::testing::Values(SineCase{150, 0.5f}, SineCase{37, 1.0f},
                                           SineCase{1000, 0.25f}, SineCase{4000, 0.01f},
                                           SineCase{8000, 0.75f}),
                         NamedByItsPrint());

// A sine of twice the frequency reads in twice the bin: the window really is
// the newest samples in time order, not a rotated ring.
TEST_F(FrontEnd, PartlyFilledWindowStillPlacesTheSineInItsBin) {
    ofxEasyFft fft;
    fft.setUseNormalization(false);
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    feedSine(fft, 300, 1.0f, kSize / 2);
    fft.update();
    const auto& bins = fft.getBins();
    EXPECT_EQ(std::max_element(bins.begin(), bins.end()) - bins.begin(), 300);
    // Half the window silent: well below full scale, well above nothing.
    EXPECT_GT(bins[300], 0.3f);
    EXPECT_LT(bins[300], 0.7f);
}

struct BlockCase {
    const char* name;
    std::vector<int> blockSizes;
    int channels;
};

void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class FrontEndWindow : public FrontEnd, public ::testing::WithParamInterface<BlockCase> {};

// Whatever the block sizes and channel count, the window holds the newest
// samples of the first channel, oldest first, newest last, with zeros
// before the first recorded sample.
TEST_P(FrontEndWindow, HoldsTheNewestSamplesOfTheFirstChannelInOrder) {
    const BlockCase c = GetParam();
    ofxEasyFft fft;
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    fft.setUseNormalization(false);

    std::vector<float> recorded;
    float next = 1.0f;
    for (int frames : c.blockSizes) {
        std::vector<float> block(static_cast<size_t>(frames * c.channels));
        for (int f = 0; f < frames; ++f) {
            block[f * c.channels] = next;
            for (int ch = 1; ch < c.channels; ++ch) {
                block[f * c.channels + ch] = -7.0f;
            }
            recorded.push_back(next);
            next += 1.0f;
        }
        fft.audioReceived(block.data(), frames, c.channels);
    }
    fft.update();

    std::vector<float> expected(kSize, 0.0f);
    const size_t keep = std::min(recorded.size(), static_cast<size_t>(kSize));
    std::copy(recorded.end() - keep, recorded.end(), expected.end() - keep);
    EXPECT_EQ(fft.getAudio(), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, FrontEndWindow,
    ::testing::Values(BlockCase{"one block", {256}, 1},
                      BlockCase{"just over one window", std::vector<int>(65, 256), 1},
                      BlockCase{"odd sizes wrap the ring", {100, 256, 16000, 77, 300}, 1},
                      BlockCase{"one block longer than the window", {100, 20000}, 1},
                      BlockCase{"single frames", std::vector<int>(70, 1), 1},
                      BlockCase{"stereo keeps the left channel", std::vector<int>(70, 256), 2}),
    NamedByItsPrint());

TEST_F(FrontEnd, BlocksThatCannotBeUsedAreIgnored) {
    ofxEasyFft fft;
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    std::vector<float> block(kBlock, 1.0f);
    fft.audioReceived(nullptr, kBlock, 1);
    fft.audioReceived(block.data(), 0, 1);
    fft.audioReceived(block.data(), -5, 1);
    fft.audioReceived(block.data(), kBlock, 0);
    fft.update();
    EXPECT_EQ(fft.getAudio(), std::vector<float>(kSize, 0.0f));

    ofxEasyFft notSetUp;
    notSetUp.audioReceived(block.data(), kBlock, 1);
    notSetUp.update();
    EXPECT_TRUE(notSetUp.getBins().empty());
}

// Without a new block, the next update sees the same window again.
TEST_F(FrontEnd, UpdateWithoutANewBlockRepeatsTheSameBins) {
    ofxEasyFft fft;
    fft.setUseNormalization(false);
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    feedSine(fft, 512, 0.3f, kSize);
    fft.update();
    const std::vector<float> first = fft.getBins();
    fft.update();
    EXPECT_EQ(fft.getBins(), first);
    feedSine(fft, 512, 0.3f, kBlock);
    fft.update();
    EXPECT_NE(fft.getBins(), first);
}

// Normalisation is on after construction: the window handed over and the
// bins are each divided by their own largest magnitude.
TEST_F(FrontEnd, NormalisationScalesWindowAndBinsToTheirLargestMagnitude) {
    ofxEasyFft fft;
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    feedSine(fft, 200, 0.25f, kSize);
    fft.update();
    const auto& audio = fft.getAudio();
    const auto& bins = fft.getBins();
    float loudestSample = 0.0f;
    for (float v : audio) {
        loudestSample = std::max(loudestSample, std::fabs(v));
    }
    EXPECT_FLOAT_EQ(loudestSample, 1.0f);
    EXPECT_FLOAT_EQ(*std::max_element(bins.begin(), bins.end()), 1.0f);
    EXPECT_FLOAT_EQ(bins[200], 1.0f);

    // Silence cannot be scaled up: it stays zero rather than NaN.
    ofxEasyFft quiet;
    quiet.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    quiet.update();
    EXPECT_TRUE(std::all_of(quiet.getBins().begin(), quiet.getBins().end(),
                            [](float v) { return v == 0.0f; }));
}

// The window over N - 1, not N: symmetric, both ends at their minimum.
TEST(FftWindow, WindowsAreSymmetricWithTheirTextbookEndsAndSum) {
    struct WindowCase {
        fftWindowType type;
        float end;
        float middle;
        double sum; // of all 16384 weights
    };
    for (const WindowCase c : {WindowCase{OF_FFT_WINDOW_HAMMING, 0.08f, 1.0f, 0.54 * kSize - 0.46},
                               WindowCase{OF_FFT_WINDOW_HANN, 0.0f, 1.0f, 0.5 * kSize - 0.5},
                               WindowCase{OF_FFT_WINDOW_RECTANGULAR, 1.0f, 1.0f, kSize},
                               WindowCase{OF_FFT_WINDOW_BARTLETT, 0.0f, 1.0f, 0.5 * kSize - 0.5}}) {
        auto fft = ofxFft::create(kSize, c.type, OF_FFT_FFTW);
        ASSERT_NE(fft, nullptr);
        EXPECT_EQ(fft->getBinSize(), kBins);
        const auto& w = fft->getWindow();
        ASSERT_EQ(w.size(), static_cast<size_t>(kSize));
        EXPECT_NEAR(w.front(), c.end, 1e-6f) << c.type;
        EXPECT_NEAR(w.back(), c.end, 1e-6f) << c.type;
        // N is even: no weight sits exactly on the centre.
        EXPECT_NEAR(w[kSize / 2], c.middle, 1e-4f) << c.type;
        for (int i = 0; i < kSize / 2; ++i) {
            ASSERT_EQ(w[i], w[kSize - 1 - i]) << c.type << " at " << i;
        }
        // Summed in float, as the scale 2 / sum uses it: close, not exact.
        EXPECT_NEAR(fft->getWindowSum(), c.sum, c.sum * 1e-4) << c.type;
    }
}

TEST_F(FrontEnd, UnusableTransformSizeLogsAnErrorAndLeavesNoBins) {
    for (int size : {0, -16, 1, 16383}) {
        ofxEasyFft fft;
        fft.setup(size, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
        std::vector<float> block(kBlock, 1.0f);
        fft.audioReceived(block.data(), kBlock, 1);
        fft.update();
        EXPECT_TRUE(fft.getBins().empty()) << size;
        EXPECT_FALSE(fft.isStreamOpen()) << size;
    }
    EXPECT_EQ(log.at(OF_LOG_ERROR).size(), 4u);
}

// A device that refuses the format: one clear error line under the stream's
// module, the device list before it, silent bins after it, no crash.
TEST_F(FrontEnd, RefusedDeviceLogsOneErrorLineAndLeavesTheBinsSilent) {
    auto device = installFakeSoundDevice();
    device->refuse = true;
    device->reason = "device refuses 48000 Hz";
    ofxEasyFft fft;
    fft.setUseNormalization(false);
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    fft.update();

    EXPECT_FALSE(fft.isStreamOpen());
    const auto errors = log.at(OF_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].module, "ofRtAudioSoundStream");
    EXPECT_NE(errors[0].message.find("device refuses 48000 Hz"), std::string::npos);
    const auto notices = log.at(OF_LOG_NOTICE);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, "[0] Fake Input [in:1 out:0]");
    EXPECT_EQ(fft.getBins(), std::vector<float>(kBins, 0.0f));
}

// The over/underflow flag is raised on the audio thread and logged on the
// main thread, once per update however many blocks were flagged; the
// flagged block still counts.
TEST_F(FrontEnd, OverflowIsLoggedFromTheMainThreadOncePerUpdate) {
    auto device = installFakeSoundDevice();
    ofxEasyFft fft;
    fft.setUseNormalization(false);
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    ASSERT_TRUE(fft.isStreamOpen());
    ASSERT_NE(device->stream, nullptr);

    std::vector<float> block(kBlock, 0.5f);
    std::thread audio([&] {
        for (int i = 0; i < 3; ++i) {
            device->stream->deliverBlock(block.data(), kBlock, 1, true);
        }
    });
    audio.join();
    EXPECT_TRUE(log.at(OF_LOG_WARNING).empty()) << "logged from the audio thread";

    fft.update();
    auto warnings = log.at(OF_LOG_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].module, "ofRtAudioSoundStream");
    EXPECT_EQ(warnings[0].message, "stream over/underflow detected");
    EXPECT_EQ(fft.getAudio().back(), 0.5f);

    fft.update();
    EXPECT_EQ(log.at(OF_LOG_WARNING).size(), 1u);
    device->stream->deliverBlock(block.data(), kBlock, 1, false);
    fft.update();
    EXPECT_EQ(log.at(OF_LOG_WARNING).size(), 1u);
}

// A feeder thread writes a ramp while the main thread updates: every window
// handed over must be one unbroken run of consecutive samples (a torn copy
// would show a jump), and destroying the front end must stop the feeder
// before the buffers go.
void feedRamp(ofSoundBlockSink& stream, int frames, const std::atomic<bool>& running) {
    std::vector<float> block(static_cast<size_t>(frames));
    float next = 1.0f;
    while (running) {
        for (float& v : block) {
            v = next;
            next += 1.0f;
            if (next > 8000000.0f) {
                next = 1.0f; // stays exact in float
            }
        }
        stream.deliverBlock(block.data(), frames, 1, false);
        std::this_thread::yield();
    }
}

TEST_F(FrontEnd, HandOverUnderConcurrentBlocksNeverTearsAndStopsBeforeDestruction) {
    auto closed = std::make_shared<std::atomic<bool>>(false);
    ofSetSoundStreamBackendFactory([closed] {
        return std::make_unique<FeederBackend>(feedRamp, [closed] { *closed = true; });
    });
    {
        ofxEasyFft fft;
        fft.setUseNormalization(false);
        fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
        // The feeder runs on its own thread: on a busy machine it may need
        // seconds to fill the first window, however many updates the main
        // thread gets through meanwhile.
        constexpr int kWindows = 50;
        const Deadline deadline(std::chrono::seconds(60));
        int checked = 0;
        float lastFront = 0.0f;
        while (checked < kWindows && !deadline.passed()) {
            fft.update();
            const auto& audio = fft.getAudio();
            if (audio.front() == 0.0f || audio.back() < audio.front() ||
                audio.front() == lastFront) {
                // Not yet full, the ramp restarted inside this window, or no
                // block arrived since the last window checked.
                std::this_thread::yield();
                continue;
            }
            lastFront = audio.front();
            ++checked;
            for (size_t i = 1; i < audio.size(); ++i) {
                ASSERT_EQ(audio[i] - audio[i - 1], 1.0f) << "torn window at sample " << i;
            }
        }
        EXPECT_EQ(checked, kWindows)
            << "the feeder filled only " << checked << " new windows in 60 s";
    }
    EXPECT_TRUE(*closed);
}

} // namespace
