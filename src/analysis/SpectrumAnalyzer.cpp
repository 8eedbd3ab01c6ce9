#include "SpectrumAnalyzer.h"

#include "ofMath.h"

#include <cmath>
#include <cstddef>

namespace {
// Amplitudes of about 1e-4 (a quiet input) become band values of about 1,
// the level at which the mesh starts to grow.
constexpr float kBinScale = 10000.0f;

// The history length as a count. A negative length (only an edited settings
// file can give one), read as unsigned, would never trim anything and let
// every history grow by one entry per frame for the rest of the run; it is
// taken as 0 instead, so each history keeps the length it has (an update
// still drops at most one entry and appends one).
std::size_t historyLimit(int historySize) {
    return historySize < 0 ? 0u : static_cast<std::size_t>(historySize);
}

void dropOldest(std::vector<float>& history) {
    if (!history.empty()) {
        history.erase(history.begin());
    }
}
} // namespace

void SpectrumAnalyzer::setup() {
    fft.setUseNormalization(false);
    fft.setup(16384, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, 256, 48000);

    historySize = 200;
    lowHistory.assign(static_cast<std::size_t>(historySize), 0.0f);
    midHistory.assign(static_cast<std::size_t>(historySize), 0.0f);
    highHistory.assign(static_cast<std::size_t>(historySize), 0.0f);
    superLowHistory.assign(static_cast<std::size_t>(historySize), 0.0f);
    maxHistory.assign(200, 200.0f);

    collectHistory = false;
    exponent = 1.0f;
    numFFTBins = 32;
    fftPercentage = 0.14f;
    avgMaxValue = 0.0f;
    loudestValue = 0.0f;
    noisiness = 0.0f;
    loudBand = 0;
    delta = 0.0f;
    normalize = false;
    volumeRange = 400;
}

void SpectrumAnalyzer::update() {
    fft.update();

    const std::size_t limit = historyLimit(historySize);
    if (collectHistory && highHistory.size() > limit) {
        dropOldest(highHistory);
        dropOldest(midHistory);
        dropOldest(lowHistory);
        dropOldest(superLowHistory);
    }
    if (maxHistory.size() > limit) {
        dropOldest(maxHistory);
    }

    calculateFFT(fft.getBins(), fftPercentage, numFFTBins);
}

void SpectrumAnalyzer::calculateFFT(std::vector<float>& bins, float percentage, int numBands) {
    numFFTBins = limitBandCount(numBands);
    fftPercentage = percentage;
    spectrum.clear();
    loudestValue = 0.0f;

    const int n = numFFTBins;
    if (n > 0) {
        spectrum.assign(static_cast<std::size_t>(n), 0.0f);
    }

    const int binCount = static_cast<int>(bins.size());
    const float binsInUse = fftPercentage * static_cast<float>(bins.size());
    // A fraction of 0, below 0 or NaN (or no bins at all) leaves no bin to
    // read and a band width of 0: every band is 0 then, rather than the NaN
    // that 0 / 0 would give and the running values would keep for good.
    const bool anyBinInUse = binsInUse > 0.0f;
    const float r = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    for (int b = 0; b < n; ++b) {
        float& band = spectrum[static_cast<std::size_t>(b)];
        if (anyBinInUse) {
            const float start = (static_cast<float>(b) / static_cast<float>(n)) * binsInUse;
            const float end = start + binsInUse * r;
            // A fraction above 1 reaches past the last bin: the sum stops at
            // the last bin, never beyond.
            const int first =
                start < static_cast<float>(binCount) ? static_cast<int>(start) : binCount;
            for (int j = first; static_cast<float>(j) < end && j < binCount; ++j) {
                band += bins[static_cast<std::size_t>(j)] * kBinScale;
            }
            const float width = binsInUse / static_cast<float>(n);
            band = std::fabs(
                (band / width) *
                (std::pow(static_cast<float>(b), exponent) / static_cast<float>(n) + 1.0f));
        }
        if (band > loudestValue) {
            loudestValue = band;
            loudBand = b;
        }
    }

    maxHistory.push_back(loudestValue);
    float sum = 0.0f;
    for (float value : maxHistory) {
        sum += value;
    }
    avgMaxValue = sum / static_cast<float>(maxHistory.size());

    // With no bands there is nothing to average and the divisor below is 0:
    // the running values keep what they had.
    if (n > 0) {
        const double bands = static_cast<double>(n);
        // Below 4 bands the divisor 0.333 * n is at most 1, so a running value
        // that carried the previous one would never settle (and grow without
        // bound below 3 bands): such small counts average this update alone.
        if (bands * 0.333 <= 1.0) {
            lowAvg = 0.0f;
            midAvg = 0.0f;
            highAvg = 0.0f;
        }
        for (int i = 0; i < n; ++i) {
            float& band = spectrum[static_cast<std::size_t>(i)];
            if (normalize) {
                band = ofMap(band, 0.0f, avgMaxValue, 0.0f, 1.0f, true);
            }
            if (i == 1) {
                superLowAvg = spectrum[0];
            }
            const double index = static_cast<double>(i);
            if (i >= 1 && index < bands * 0.333) {
                lowAvg += band;
            }
            if (index > bands * 0.33 && index < bands * 0.666) {
                midAvg += band;
            }
            if (index > bands * 0.666 && i < n) {
                highAvg += band;
            }
        }
        const double divisor = bands * 0.333;
        lowAvg = static_cast<float>(static_cast<double>(lowAvg) / divisor);
        midAvg = static_cast<float>(static_cast<double>(midAvg) / divisor);
        highAvg = static_cast<float>(static_cast<double>(highAvg) / divisor);
    }

    if (collectHistory) {
        superLowHistory.push_back(superLowAvg);
        lowHistory.push_back(lowAvg);
        midHistory.push_back(midAvg);
        highHistory.push_back(highAvg);
    }
}
