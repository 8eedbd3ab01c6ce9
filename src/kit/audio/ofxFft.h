#pragma once
// A real FFT of a fixed size with a window function, on single-precision
// FFTW. The plan is made once, at create (FFTW_ESTIMATE, about a millisecond
// for 16384 points), never per transform.
//
// Main thread only: FFTW planning is not thread-safe, and the buffers are
// reused by every call.

#include "ofxEasyFft.h"

#include <memory>
#include <vector>

class ofxFft {
public:
    // A transform of `signalSize` points (even, at least 2) with the given
    // window. Both implementations run on FFTW: it is the only back end here.
    // Returns nullptr for an unusable size.
    static std::unique_ptr<ofxFft> create(int signalSize,
                                          fftWindowType windowType = OF_FFT_WINDOW_HAMMING,
                                          fftImplementation implementation = OF_FFT_FFTW);
    ~ofxFft();
    ofxFft(const ofxFft&) = delete;
    ofxFft& operator=(const ofxFft&) = delete;

    int getSignalSize() const { return signalSize_; }
    // signalSize / 2 + 1.
    int getBinSize() const { return signalSize_ / 2 + 1; }

    // The window's weights (computed in double, stored as float) and their sum
    // in float.
    const std::vector<float>& getWindow() const { return window_; }
    float getWindowSum() const { return windowSum_; }

    // Windows `signal` (getSignalSize() samples), transforms it and writes
    // getBinSize() amplitudes sqrt(re^2 + im^2) * 2 / windowSum into
    // `amplitudes`, so that a sine of peak A centred on a bin reads A there.
    void amplitudesOf(const float* signal, float* amplitudes);

    // The bare transform of whatever the input buffer holds; for benchmarks.
    void transformOnly();

private:
    ofxFft(int signalSize, fftWindowType windowType);

    struct Plan;
    int signalSize_ = 0;
    std::vector<float> window_;
    float windowSum_ = 0.0f;
    std::unique_ptr<Plan> plan_;
};
