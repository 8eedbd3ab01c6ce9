// The hand-over of audio blocks between the audio thread and the main
// thread: a thread of our own plays the audio device, delivering blocks to
// the FFT front end at audio rate or as fast as it can, while the main
// thread runs the frame's analysis. Run under ThreadSanitizer this shows
// any unguarded access; on its own it shows torn windows (a window read
// while a block is half written is no longer one clean sine) and any
// allocation on the audio thread, which must never wait on the allocator.

#include "Deadline.h"
#include "SpectrumAnalyzer.h"
#include "ofxEasyFft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Allocations are counted only on a thread that asks for it, so the main
// thread and the test framework allocate freely.
namespace {
thread_local bool countAllocations = false;
std::atomic<long> audioThreadAllocations{0};

void* allocate(std::size_t size) {
    if (countAllocations) {
        audioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

constexpr int kWindow = 16384;
constexpr int kToneBin = 150; // 439.453125 Hz at 48000 Hz
constexpr float kTonePeak = 0.5f;
constexpr double kPi = 3.14159265358979323846;

// One period of the test signal covers the whole window exactly, so any
// 16384 consecutive samples of it are the same clean sine, whichever block
// boundary the window starts at. A window that mixes an older and a newer
// stretch jumps in phase and spreads energy over the whole spectrum.
std::vector<float> tonePeriod() {
    std::vector<float> period(kWindow);
    for (int n = 0; n < kWindow; ++n) {
        period[static_cast<std::size_t>(n)] =
            kTonePeak * static_cast<float>(std::sin(2.0 * kPi * kToneBin * n / kWindow));
    }
    return period;
}

// The largest bin well away from the tone: near zero for a clean window.
float strayEnergy(const std::vector<float>& bins) {
    float largest = 0.0f;
    for (std::size_t b = 0; b < bins.size(); ++b) {
        if (b + 8 < static_cast<std::size_t>(kToneBin) ||
            b > static_cast<std::size_t>(kToneBin) + 8) {
            largest = std::max(largest, bins[b]);
        }
    }
    return largest;
}

struct Pacing {
    const char* name;
    int framesPerBlock;
    int channels;
    bool audioRate; // sleep one block's duration between blocks, else flood
    int frames;     // main-thread updates against it
};

void PrintTo(const Pacing& pacing, std::ostream* out) {
    *out << pacing.name;
}

// Plays the tone into `fft` on its own thread, from the block after the
// last one delivered, until told to stop. Every sample buffer it uses is
// made before it starts, as a real audio callback's would be.
class AudioThread {
public:
    AudioThread(ofxEasyFft& fft, const Pacing& pacing) : fft_(fft), pacing_(pacing) {
        const std::vector<float> period = tonePeriod();
        const auto frames = static_cast<std::size_t>(pacing.framesPerBlock);
        const auto channels = static_cast<std::size_t>(pacing.channels);
        // Enough blocks to cover whole periods, interleaved; the second
        // channel carries a loud square that must never reach the window.
        blocks_ = static_cast<std::size_t>(kWindow) / std::min(frames, std::size_t{kWindow});
        if (blocks_ == 0) {
            blocks_ = 1;
        }
        samples_.resize(blocks_ * frames * channels);
        std::size_t n = 0;
        for (std::size_t f = 0; f < blocks_ * frames; ++f) {
            samples_[f * channels] = period[n];
            for (std::size_t c = 1; c < channels; ++c) {
                samples_[f * channels + c] = (f / 7) % 2 ? 0.9f : -0.9f;
            }
            n = (n + 1) % period.size();
        }
        thread_ = std::thread([this] { run(); });
    }
    ~AudioThread() { stop(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void stop() {
        running_.store(false);
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    long delivered() const { return delivered_.load(); }
    // True once `count` blocks are in, false if that takes past the deadline.
    bool waitForBlocks(long count, const Deadline& deadline) const {
        return deadline.waitFor([&] { return delivered_.load() >= count; },
                                std::chrono::microseconds(200));
    }

private:
    void run() {
        const auto frames = static_cast<std::size_t>(pacing_.framesPerBlock);
        const auto stride = frames * static_cast<std::size_t>(pacing_.channels);
        const auto blockTime =
            std::chrono::microseconds(static_cast<long>(1e6 * pacing_.framesPerBlock / 48000.0));
        auto next = std::chrono::steady_clock::now();
        std::size_t block = 0;
        countAllocations = true;
        while (running_.load(std::memory_order_relaxed)) {
            fft_.audioReceived(samples_.data() + block * stride, pacing_.framesPerBlock,
                               pacing_.channels);
            block = (block + 1) % blocks_;
            delivered_.fetch_add(1);
            if (pacing_.audioRate) {
                next += blockTime;
                std::this_thread::sleep_until(next);
            }
        }
        countAllocations = false;
    }

    ofxEasyFft& fft_;
    Pacing pacing_;
    std::vector<float> samples_;
    std::size_t blocks_ = 1;
    std::atomic<bool> running_{true};
    std::atomic<long> delivered_{0};
    std::thread thread_;
};

// Blocks whose frame count divides the window keep it one clean period; a
// block longer than the window keeps only its newest frames.
const Pacing kPacings[] = {
    {"AudioRateMono256", 256, 1, true, 600},
    {"FloodMono256", 256, 1, false, 3000},
    {"FloodStereo256", 256, 2, false, 2000},
    // Each of these blocks refills the whole window under the lock, which
    // a race detector makes slow; fewer frames see as many hand-overs.
    {"FloodMono32768", 32768, 1, false, 300},
};

// A whole window's worth of blocks, so that the waiting copy is full.
long blocksPerWindow(const Pacing& pacing) {
    return kWindow / std::min(pacing.framesPerBlock, kWindow) + 1;
}

// How long the main thread goes on with its frames: at least the pacing's
// count of them, and until the audio thread has delivered two windows'
// worth of blocks while they ran, so that every run checks real hand-overs
// however the two threads are scheduled. The deadline only ends a run whose
// audio thread is stuck.
class FramesAgainstBlocks {
public:
    FramesAgainstBlocks(const AudioThread& audio, const Pacing& pacing)
        : audio_(audio), frames_(pacing.frames), blocks_(2 * blocksPerWindow(pacing)),
          first_(audio.delivered()), deadline_(std::chrono::seconds(120)) {}

    bool more(int frame) const {
        return frame < frames_ || (blocksDuring() < blocks_ && !deadline_.passed());
    }
    long blocksDuring() const { return audio_.delivered() - first_; }
    long blocksWanted() const { return blocks_; }

private:
    const AudioThread& audio_;
    int frames_;
    long blocks_;
    long first_;
    Deadline deadline_;
};

class HandoffTest : public ::testing::TestWithParam<Pacing> {
protected:
    void SetUp() override { audioThreadAllocations.store(0); }

    // The audio thread gets a generous while to fill the window first.
    static void waitForAFullWindow(const AudioThread& audio) {
        const Deadline deadline(std::chrono::seconds(60));
        ASSERT_TRUE(audio.waitForBlocks(blocksPerWindow(GetParam()), deadline))
            << "the audio thread delivered " << audio.delivered() << " blocks in 60 s";
    }
};

// The front end on its own: every frame's bins come from one whole window.
TEST_P(HandoffTest, FrontEndFramesSeeOnlyWholeWindows) {
    ofxEasyFft fft;
    fft.setUseNormalization(false);
    fft.setup(kWindow, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, 256, 48000);
    ASSERT_FALSE(fft.isStreamOpen()); // the test is the only producer

    AudioThread audio(fft, GetParam());
    waitForAFullWindow(audio);
    if (HasFatalFailure()) {
        return;
    }

    const FramesAgainstBlocks run(audio, GetParam());
    float worstStray = 0.0f;
    float lowestTone = 1e9f;
    for (int frame = 0; run.more(frame); ++frame) {
        fft.update();
        const std::vector<float>& bins = fft.getBins();
        ASSERT_EQ(bins.size(), static_cast<std::size_t>(kWindow / 2 + 1));
        worstStray = std::max(worstStray, strayEnergy(bins));
        lowestTone = std::min(lowestTone, bins[kToneBin]);
    }
    audio.stop();

    RecordProperty("worst_stray_bin", std::to_string(worstStray));
    EXPECT_GE(run.blocksDuring(), run.blocksWanted()) << "too few blocks arrived during the frames";
    EXPECT_NEAR(lowestTone, kTonePeak, 1e-3f);
    EXPECT_LT(worstStray, 1e-4f) << "a window mixed two stretches of the signal";
    EXPECT_EQ(audioThreadAllocations.load(), 0) << "the block handler allocated";
}

// The analyser's frame step over the same hand-over, with its histories
// and band values rebuilt each frame on the main thread.
TEST_P(HandoffTest, AnalyserUpdatesWhileBlocksArrive) {
    SpectrumAnalyzer analyzer;
    analyzer.setup();
    analyzer.collectHistory = true;

    AudioThread audio(analyzer.fft, GetParam());
    waitForAFullWindow(audio);
    if (HasFatalFailure()) {
        return;
    }

    const FramesAgainstBlocks run(audio, GetParam());
    float firstLoudest = -1.0f;
    for (int frame = 0; run.more(frame); ++frame) {
        analyzer.update();
        ASSERT_EQ(analyzer.spectrum.size(), 32u);
        ASSERT_TRUE(std::isfinite(analyzer.loudestValue));
        if (firstLoudest < 0.0f) {
            firstLoudest = analyzer.loudestValue;
        }
        // A steady tone gives the same loudest band value every frame.
        ASSERT_NEAR(analyzer.loudestValue, firstLoudest, 1e-3f * firstLoudest) << "frame " << frame;
        ASSERT_LE(analyzer.maxHistory.size(), 201u);
    }
    audio.stop();

    EXPECT_GE(run.blocksDuring(), run.blocksWanted()) << "too few blocks arrived during the frames";
    EXPECT_GT(firstLoudest, 1.0f);
    EXPECT_EQ(audioThreadAllocations.load(), 0) << "the block handler allocated";
}

// Our own counter works: an allocation on a counting thread is seen.
TEST(HandoffAllocationCounter, CountsOnlyTheCountingThread) {
    audioThreadAllocations.store(0);
    auto plain = std::make_unique<int>(1);
    EXPECT_EQ(audioThreadAllocations.load(), 0);
    std::thread([] {
        countAllocations = true;
        auto counted = std::make_unique<std::vector<int>>(8);
        countAllocations = false;
    }).join();
    EXPECT_EQ(audioThreadAllocations.load(), 2);
}

INSTANTIATE_TEST_SUITE_P(Pacings, HandoffTest, ::testing::ValuesIn(kPacings),
                         [](const ::testing::TestParamInfo<Pacing>& info) {
                             return info.param.name;
                         });

} // namespace
