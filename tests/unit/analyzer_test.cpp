// The spectrum analyser: band layout, loudest band, histories, running
// averages and normalisation, fed with hand-made bins and with sines through
// the real FFT front end.

#include "CaseNames.h"
#include "FakeSoundDevice.h"
#include "LogCapture.h"
#include "SpectrumAnalyzer.h"
#include "ofLog.h"
#include "ofSoundStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 16384;
constexpr int kBins = 8193;
constexpr double kPi = 3.14159265358979323846;
// U / n for the defaults: 0.14 x 8193 bins over 32 bands.
constexpr float kDefaultWidth = 35.844376f;

class Analyzer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUILLARN_NO_AUDIO", "1", 1);
        analyzer.setup();
        log.lines.clear();
    }

    // Default band b's value for a band sum of `sum` raw bin amplitudes.
    static float defaultBand(int b, float sum) {
        return sum * 10000.0f / kDefaultWidth * (1.0f + b / 32.0f);
    }

    void feedSine(double bin, float amplitude) {
        std::vector<float> block(256);
        for (long start = 0; start < kSize; start += 256) {
            for (int i = 0; i < 256; ++i) {
                block[i] =
                    static_cast<float>(amplitude * std::sin(2.0 * kPi * bin * (start + i) / kSize));
            }
            analyzer.fft.audioReceived(block.data(), 256, 1);
        }
    }

    LogCapture log;
    SpectrumAnalyzer analyzer;
};

TEST(AnalyzerBeforeSetup, GetSpectrumIsEmptyAndNumbersAreZero) {
    SpectrumAnalyzer analyzer;
    EXPECT_TRUE(analyzer.getSpectrum().empty());
    EXPECT_EQ(analyzer.getNumFFTbins(), 0);
    EXPECT_TRUE(analyzer.maxHistory.empty());
    EXPECT_FALSE(analyzer.getNormalized());
}

TEST_F(Analyzer, SetupLeavesTheDefaults) {
    EXPECT_EQ(analyzer.historySize, 200);
    EXPECT_EQ(analyzer.numFFTBins, 32);
    EXPECT_FLOAT_EQ(analyzer.fftPercentage, 0.14f);
    EXPECT_EQ(analyzer.exponent, 1.0f);
    EXPECT_EQ(analyzer.volumeRange, 400);
    EXPECT_FALSE(analyzer.normalize);
    EXPECT_FALSE(analyzer.collectHistory);
    EXPECT_EQ(analyzer.maxHistory, std::vector<float>(200, 200.0f));
    for (const auto* history : {&analyzer.lowHistory, &analyzer.midHistory, &analyzer.highHistory,
                                &analyzer.superLowHistory}) {
        EXPECT_EQ(*history, std::vector<float>(200, 0.0f));
    }
    EXPECT_TRUE(analyzer.getSpectrum().empty());
    EXPECT_EQ(analyzer.fft.getBins().size(), static_cast<size_t>(kBins));
}

// Which default bands a single bin lands in: band 0 is bins 0..35, band 1
// 35..71, band 2 71..107, ..., band 31 1111..1147; a boundary bin counts in
// both of its bands, and nothing past bin 1147 is used.
struct BinCase {
    int bin;
    std::set<int> bands;
};

void PrintTo(const BinCase& c, std::ostream* out) {
    *out << "bin " << c.bin;
    if (c.bands.empty()) {
        *out << " in no band";
        return;
    }
    *out << (c.bands.size() == 1 ? " in band" : " in bands");
    const char* separator = " ";
    for (int band : c.bands) {
        *out << separator << band;
        separator = " and ";
    }
}

class AnalyzerLayout : public Analyzer, public ::testing::WithParamInterface<BinCase> {};

TEST_P(AnalyzerLayout, ABinCountsInExactlyTheBandsThatCoverIt) {
    const BinCase c = GetParam();
    std::vector<float> bins(kBins, 0.0f);
    bins[c.bin] = 1e-4f;
    analyzer.calculateFFT(bins, 0.14f, 32);
    const auto spectrum = analyzer.getSpectrum();
    ASSERT_EQ(spectrum.size(), 32u);
    for (int b = 0; b < 32; ++b) {
        const float expected = c.bands.count(b) ? defaultBand(b, 1e-4f) : 0.0f;
        EXPECT_NEAR(spectrum[b], expected, 1e-5f) << "band " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(DefaultBands, AnalyzerLayout,
                         ::testing::Values(BinCase{0, {0}}, BinCase{34, {0}}, BinCase{35, {0, 1}},
                                           BinCase{36, {1}}, BinCase{71, {1, 2}}, BinCase{72, {2}},
                                           BinCase{107, {2, 3}}, BinCase{1111, {30, 31}},
                                           BinCase{1147, {31}}, BinCase{1148, {}},
                                           BinCase{8192, {}}),
                         NamedByItsPrint());

TEST_F(Analyzer, WholeNumberBandStartsShareNoBin) {
    // 100 bins, all of them, in 4 bands: starts 0, 25, 50, 75.
    for (int bin : {24, 25, 49, 50}) {
        std::vector<float> bins(100, 0.0f);
        bins[bin] = 1e-4f;
        analyzer.calculateFFT(bins, 1.0f, 4);
        const auto spectrum = analyzer.getSpectrum();
        int used = 0;
        for (float v : spectrum) {
            used += v > 0.0f;
        }
        EXPECT_EQ(used, 1) << "bin " << bin;
        EXPECT_GT(spectrum[bin / 25], 0.0f) << "bin " << bin;
    }
}

// The weighting 1 + b/n runs from 1 for band 0 to 1.96875 for band 31.
TEST_F(Analyzer, BandsAreWeightedTowardsTheHighEnd) {
    std::vector<float> bins(kBins, 1e-4f);
    analyzer.calculateFFT(bins, 0.14f, 32);
    const auto spectrum = analyzer.getSpectrum();
    // Band 0 sums 36 bins, band 31 sums 37.
    EXPECT_NEAR(spectrum[0], 36.0f / kDefaultWidth, 1e-4f);
    EXPECT_NEAR(spectrum[31], 37.0f / kDefaultWidth * 1.96875f, 1e-4f);
}

TEST_F(Analyzer, LoudestBandPrefersTheLowerOfEqualBandsAndSurvivesSilence) {
    // Without the weighting equal band sums give equal band values.
    analyzer.exponent = 0.0f;
    std::vector<float> bins(100, 0.0f);
    bins[30] = 0.5f; // band 3 of 10
    bins[70] = 0.5f; // band 7 of 10
    analyzer.calculateFFT(bins, 1.0f, 10);
    ASSERT_EQ(analyzer.getSpectrum()[3], analyzer.getSpectrum()[7]);
    EXPECT_EQ(analyzer.getLoudBand(), 3.0f);

    analyzer.exponent = 1.0f;
    std::vector<float> silence(100, 0.0f);
    analyzer.calculateFFT(silence, 1.0f, 10);
    EXPECT_EQ(analyzer.getLoudBand(), 3.0f) << "silence keeps the earlier index";
    EXPECT_EQ(analyzer.getUnScaledLoudestValue(), 0.0f);
    EXPECT_EQ(analyzer.maxHistory.back(), 0.0f);

    std::vector<float> withNaN(100, 0.0f);
    withNaN[20] = std::numeric_limits<float>::quiet_NaN();
    withNaN[55] = 0.01f;
    analyzer.calculateFFT(withNaN, 1.0f, 10);
    EXPECT_EQ(analyzer.getLoudBand(), 5.0f) << "a NaN band is never the loudest";
}

// Sines of known frequency and amplitude through the real front end land in
// the expected band. A Hamming-windowed centred sine puts A in its bin and
// 0.426 A in each neighbour, so a band holding all three sums 1.852 A.
struct SineCase {
    int bin;
    float amplitude;
    int band;
};

void PrintTo(const SineCase& c, std::ostream* out) {
    *out << "bin " << c.bin << " at " << c.amplitude << " in band " << c.band;
}

class AnalyzerSine : public Analyzer, public ::testing::WithParamInterface<SineCase> {};

TEST_P(AnalyzerSine, LandsInItsBandWithTheExpectedValue) {
    const SineCase c = GetParam();
    feedSine(c.bin, c.amplitude);
    analyzer.update();
    const auto spectrum = analyzer.getSpectrum();
    ASSERT_EQ(spectrum.size(), 32u);
    EXPECT_EQ(analyzer.getLoudBand(), static_cast<float>(c.band));
    const float expected = defaultBand(c.band, 1.852f * c.amplitude);
    EXPECT_NEAR(spectrum[c.band], expected, expected * 0.01f);
    EXPECT_EQ(analyzer.getUnScaledLoudestValue(), spectrum[c.band]);
    for (int b = 0; b < 32; ++b) {
        if (b != c.band) {
            EXPECT_LT(spectrum[b], expected * 0.02f) << "band " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KnownSines, AnalyzerSine,
                         ::testing::Values(SineCase{18, 0.1f, 0}, SineCase{160, 0.5f, 4},
                                           SineCase{600, 0.05f, 16}, SineCase{1130, 0.2f, 31},
                                           SineCase{1000, 0.001f, 27}),
                         NamedByItsPrint());

TEST_F(Analyzer, SilenceGivesZeroBandsAndAFallingMean) {
    analyzer.update();
    const auto spectrum = analyzer.getSpectrum();
    EXPECT_EQ(spectrum, std::vector<float>(32, 0.0f));
    EXPECT_EQ(analyzer.getUnScaledLoudestValue(), 0.0f);
    EXPECT_EQ(analyzer.getLoudBand(), 0.0f);
    ASSERT_EQ(analyzer.maxHistory.size(), 201u);
    EXPECT_EQ(analyzer.maxHistory.back(), 0.0f);
    EXPECT_FLOAT_EQ(analyzer.avgMaxValue, 40000.0f / 201.0f);
    EXPECT_LT(analyzer.avgMaxValue, 200.0f);
    for (int i = 0; i < 250; ++i) {
        analyzer.update();
    }
    EXPECT_EQ(analyzer.avgMaxValue, 0.0f) << "every 200.0 entry has left the history";
}

// A history grows by one entry per update up to historySize + 1 entries and
// then keeps that length; lowering the length never shortens it; with
// collection off the band histories neither grow nor shrink.
struct HistoryCase {
    const char* name;
    int historySize;
    bool collect;
    int updates;
    size_t maxLength;
    size_t bandLength;
};

void PrintTo(const HistoryCase& c, std::ostream* out) {
    *out << c.name;
}

class AnalyzerHistory : public Analyzer, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(AnalyzerHistory, GrowsToOneMoreThanItsLengthAndStays) {
    const HistoryCase c = GetParam();
    analyzer.collectHistory = c.collect;
    analyzer.setHistorySize(c.historySize);
    for (int i = 0; i < c.updates; ++i) {
        analyzer.update();
    }
    EXPECT_EQ(analyzer.maxHistory.size(), c.maxLength);
    for (const auto* history : {&analyzer.lowHistory, &analyzer.midHistory, &analyzer.highHistory,
                                &analyzer.superLowHistory}) {
        EXPECT_EQ(history->size(), c.bandLength);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, AnalyzerHistory,
    ::testing::Values(HistoryCase{"first_update_appends", 200, false, 1, 201, 200},
                      HistoryCase{"default_length_holds_201", 200, false, 50, 201, 200},
                      HistoryCase{"panel_length_grows_one_per_update", 600, false, 300, 500, 200},
                      HistoryCase{"panel_length_full_after_401", 600, false, 401, 601, 200},
                      HistoryCase{"panel_length_then_steady", 600, false, 450, 601, 200},
                      HistoryCase{"collecting_trims_together", 200, true, 30, 201, 201},
                      HistoryCase{"collecting_grows_together", 600, true, 30, 230, 230},
                      HistoryCase{"shorter_length_never_shortens", 50, true, 30, 200, 200},
                      HistoryCase{"zero_length_keeps_length", 0, true, 30, 200, 200},
                      HistoryCase{"negative_length_does_not_grow", -1, true, 30, 200, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Analyzer, RaisingTheLengthAfterTrimmingLetsTheHistoryGrowAgain) {
    for (int i = 0; i < 10; ++i) {
        analyzer.update();
    }
    analyzer.setHistorySize(100);
    for (int i = 0; i < 10; ++i) {
        analyzer.update();
    }
    EXPECT_EQ(analyzer.maxHistory.size(), 201u);
    analyzer.setHistorySize(205);
    for (int i = 0; i < 10; ++i) {
        analyzer.update();
    }
    EXPECT_EQ(analyzer.maxHistory.size(), 206u);
}

// The running values are not reset between updates: for a steady range sum
// S each settles at S / (0.333 n - 1), not S / (0.333 n).
struct RangeCase {
    int bands;
    int lowLast; // low: bands 1..lowLast
    int midLast; // mid: lowLast+1..midLast, high: midLast+1..bands-1
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.bands << " bands, low to " << c.lowLast << ", mid to " << c.midLast;
}

class AnalyzerRunning : public Analyzer, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(AnalyzerRunning, RunningAveragesSettleAtRangeSumOverOneLessThanTheDivisor) {
    const RangeCase c = GetParam();
    std::vector<float> bins(kBins, 2e-4f);
    for (int i = 0; i < 3000; ++i) {
        analyzer.calculateFFT(bins, 0.14f, c.bands);
    }
    const auto spectrum = analyzer.getSpectrum();
    auto sum = [&](int first, int last) {
        double total = 0.0;
        for (int b = first; b <= last; ++b) {
            total += spectrum[b];
        }
        return total;
    };
    const double settle = 0.333 * c.bands - 1.0;
    EXPECT_NEAR(analyzer.lowAvg, sum(1, c.lowLast) / settle, 1e-4 * sum(1, c.lowLast));
    EXPECT_NEAR(analyzer.midAvg, sum(c.lowLast + 1, c.midLast) / settle,
                1e-4 * sum(c.lowLast + 1, c.midLast));
    EXPECT_NEAR(analyzer.highAvg, sum(c.midLast + 1, c.bands - 1) / settle,
                1e-4 * sum(c.midLast + 1, c.bands - 1));
    EXPECT_EQ(analyzer.superLowAvg, spectrum[0]);
}

INSTANTIATE_TEST_SUITE_P(BandCounts, AnalyzerRunning,
                         ::testing::Values(RangeCase{32, 10, 21}, RangeCase{16, 5, 10},
                                           RangeCase{64, 21, 42}, RangeCase{4, 1, 2},
                                           RangeCase{100, 33, 66}),
                         NamedByItsPrint());

TEST_F(Analyzer, NormalisationDividesByTheHistoryMeanAndClampsAtOne) {
    analyzer.setNormalize(true);
    std::vector<float> bins(kBins, 0.0f);
    bins[18] = 0.5f;  // band 0, below the mean
    bins[600] = 1.0f; // band 16, above it
    analyzer.calculateFFT(bins, 0.14f, 32);

    const float band0 = defaultBand(0, 0.5f);
    const float band16 = defaultBand(16, 1.0f);
    const float mean = (40000.0f + band16) / 201.0f;
    const auto spectrum = analyzer.getSpectrum();
    EXPECT_FLOAT_EQ(analyzer.avgMaxValue, mean);
    EXPECT_NEAR(spectrum[0], band0 / mean, 1e-5f);
    EXPECT_EQ(spectrum[16], 1.0f);
    EXPECT_EQ(spectrum[5], 0.0f);
    EXPECT_EQ(analyzer.superLowAvg, spectrum[0]) << "super-low is band 0 after normalisation";
    EXPECT_NEAR(analyzer.getUnScaledLoudestValue(), band16, band16 * 1e-6f)
        << "the loudest value is taken before normalisation";
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(Analyzer, NormalisingOverASilentHistoryGivesZerosAndOneWarningPerBand) {
    analyzer.maxHistory.assign(200, 0.0f);
    analyzer.setNormalize(true);
    analyzer.update();
    EXPECT_EQ(analyzer.getSpectrum(), std::vector<float>(32, 0.0f));
    const auto warnings = log.at(OF_LOG_WARNING);
    ASSERT_EQ(warnings.size(), 32u);
    EXPECT_EQ(warnings[0].module, "ofMath");
    EXPECT_EQ(warnings[0].message,
              "ofMap(): avoiding possible divide by zero, check inputMin and inputMax: 0 0");
}

TEST_F(Analyzer, SettersActFromTheNextUpdate) {
    analyzer.update();
    analyzer.setNumFFTBins(16);
    analyzer.setFFTpercentage(0.3f);
    EXPECT_EQ(analyzer.getNumFFTbins(), 16);
    EXPECT_EQ(analyzer.getSpectrum().size(), 32u);
    analyzer.update();
    EXPECT_EQ(analyzer.getSpectrum().size(), 16u);
    EXPECT_FLOAT_EQ(analyzer.fftPercentage, 0.3f);
    analyzer.setVolumeRange(1);
    EXPECT_EQ(analyzer.volumeRange, 1);
}

// Values that only an edited settings file can bring: never a bin read past
// the end, never a NaN or an infinity that would stay in the running values.
struct OddCase {
    const char* name;
    float fraction;
    int bands;
};

void PrintTo(const OddCase& c, std::ostream* out) {
    *out << c.name;
}

class AnalyzerOddValues : public Analyzer, public ::testing::WithParamInterface<OddCase> {};

TEST_P(AnalyzerOddValues, StayFiniteAndReadNoBinPastTheEnd) {
    const OddCase c = GetParam();
    // A sentinel in the spare capacity behind the last bin: a read past the
    // end would pull a huge value into a band.
    std::vector<float> bins;
    bins.reserve(kBins * 4);
    bins.assign(kBins * 4, 1e30f);
    bins.resize(kBins);
    std::fill(bins.begin(), bins.end(), 0.01f);

    for (int i = 0; i < 2000; ++i) {
        analyzer.calculateFFT(bins, c.fraction, c.bands);
    }
    const auto spectrum = analyzer.getSpectrum();
    const int expectedBands = std::min(std::max(c.bands, 0), SpectrumAnalyzer::kMaxBands);
    EXPECT_EQ(spectrum.size(), static_cast<size_t>(expectedBands));
    EXPECT_EQ(analyzer.getNumFFTbins(), std::min(c.bands, SpectrumAnalyzer::kMaxBands));
    for (float v : spectrum) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(v, 1e6f);
    }
    for (float v : {analyzer.lowAvg, analyzer.midAvg, analyzer.highAvg, analyzer.superLowAvg,
                    analyzer.avgMaxValue, analyzer.getUnScaledLoudestValue()}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(v, 1e7f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EditedSettings, AnalyzerOddValues,
    ::testing::Values(OddCase{"no_bands", 0.14f, 0}, OddCase{"negative_bands", 0.14f, -3},
                      OddCase{"one_band", 0.14f, 1}, OddCase{"two_bands", 0.14f, 2},
                      OddCase{"three_bands", 0.14f, 3}, OddCase{"zero_fraction", 0.0f, 32},
                      OddCase{"negative_fraction", -0.5f, 32},
                      OddCase{"nan_fraction", std::numeric_limits<float>::quiet_NaN(), 32},
                      OddCase{"whole_spectrum", 1.0f, 32}, OddCase{"past_the_end", 2.5f, 32},
                      OddCase{"huge_fraction", 1e30f, 32},
                      OddCase{"infinite_fraction", std::numeric_limits<float>::infinity(), 8},
                      OddCase{"many_bands", 0.5f, 5000},
                      OddCase{"more_bands_than_bins", 0.5f, 9000},
                      OddCase{"huge_band_count", 0.14f, std::numeric_limits<int>::max()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Analyzer, EmptyBinsGiveSilentBands) {
    std::vector<float> none;
    analyzer.calculateFFT(none, 0.14f, 32);
    EXPECT_EQ(analyzer.getSpectrum(), std::vector<float>(32, 0.0f));
}

// What the analyser asks of the audio input and of the transform: every
// band's frequency rests on the rate, the transform size and the window.
class AnalyzerRequest : public ::testing::Test {
protected:
    void TearDown() override { ofSetSoundStreamBackendFactory(nullptr); }

    LogCapture log;
};

TEST_F(AnalyzerRequest, SetupAsksFor48000HzInBlocksOf256AndA16384PointHammingTransform) {
    auto device = installFakeSoundDevice();
    SpectrumAnalyzer analyzer;
    analyzer.setup();
    ASSERT_TRUE(analyzer.fft.isStreamOpen());
    ASSERT_NE(device->stream, nullptr);

    const ofSoundStreamSettings& asked = device->requested;
    EXPECT_EQ(asked.numOutputChannels, 0);
    EXPECT_EQ(asked.numInputChannels, 1);
    EXPECT_EQ(asked.sampleRate, 48000);
    EXPECT_EQ(asked.bufferSize, 256);
    EXPECT_EQ(asked.numBuffers, 2);

    // An impulse and then silence, delivered as the audio thread would:
    // after exactly 16384 samples the impulse is the oldest sample of the
    // window, where the window weighs it by its end value, and its spectrum
    // is flat at 2 w(0) / sum(w). Hamming gives 0.16 / (0.54 N - 0.46); Hann,
    // Bartlett or sine windows give 0, no window 2 / N; a shorter transform
    // has lost the impulse and a longer one weighs it by its middle.
    std::vector<float> block(256, 0.0f);
    block[0] = 1.0f;
    device->stream->deliverBlock(block.data(), 256, 1, false);
    block[0] = 0.0f;
    for (int b = 1; b < kSize / 256; ++b) {
        device->stream->deliverBlock(block.data(), 256, 1, false);
    }
    analyzer.update();

    const std::vector<float>& bins = analyzer.fft.getBins();
    ASSERT_EQ(bins.size(), static_cast<size_t>(kBins));
    const float flat = static_cast<float>(0.16 / (0.54 * kSize - 0.46));
    for (int bin : {0, 1, 150, 4096, 8192}) {
        EXPECT_NEAR(bins[static_cast<size_t>(bin)], flat, flat * 1e-3f) << "bin " << bin;
    }
}

// A device that refuses to open: one error line, silent bins, every band 0
// at every update, the loudest band left at 0.
class RefusingBackend : public ofSoundStreamBackend {
public:
    std::vector<std::string> listDevices() override { return {}; }
    bool open(const ofSoundStreamSettings&, ofSoundBlockSink&, std::string& error) override {
        error = "no input device";
        return false;
    }
    void close() override {}
};

TEST(AnalyzerNoDevice, StartsWithOneErrorLineAndSilentBands) {
    ofSetSoundStreamBackendFactory([] { return std::make_unique<RefusingBackend>(); });
    LogCapture log;
    SpectrumAnalyzer analyzer;
    analyzer.setup();
    for (int i = 0; i < 5; ++i) {
        analyzer.update();
        EXPECT_EQ(analyzer.getSpectrum(), std::vector<float>(32, 0.0f));
        EXPECT_EQ(analyzer.getUnScaledLoudestValue(), 0.0f);
        EXPECT_EQ(analyzer.getLoudBand(), 0.0f);
    }
    ofSetSoundStreamBackendFactory(nullptr);
    const auto errors = log.at(OF_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].module, "ofRtAudioSoundStream");
    EXPECT_NE(errors[0].message.find("no input device"), std::string::npos);
    EXPECT_FALSE(analyzer.fft.isStreamOpen());
}

} // namespace
