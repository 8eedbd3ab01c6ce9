/*
 * Builds a fixed-size real-to-complex FFTW transform with precomputed window weights and turns a
 * signal into scaled magnitudes. create checks the size, builds the object and rejects it if a
 * buffer allocation or the plan failed. Plan owns the input and output buffers and the plan bound
 * to them. amplitudesOf writes the windowed samples into that input, executes the plan and reads
 * the output as interleaved float pairs.
 */
#include "ofxFft.h"

#include "ofxFftKernels.h"

#include <fftw3.h>

#include <cmath>

// FFTW plans are bound to the buffers they were made with, so amplitudesOf must fill `input` and
// read `output` rather than pass arrays of its own.
struct ofxFft::Plan {
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;

    explicit Plan(int size) {
        input = fftwf_alloc_real(static_cast<std::size_t>(size));
        // A real transform of `size` points gives size / 2 + 1 complex bins: 16384 points give
        // 8193.
        output = fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
        for (int i = 0; i < size; ++i) {
            input[i] = 0.0f;
        }
        // ESTIMATE leaves the buffers alone and picks the same plan in every
        // process; MEASURE would take ~0.4 s and vary from run to run.
        plan = fftwf_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE);
    }
    ~Plan() {
        if (plan != nullptr) {
            fftwf_destroy_plan(plan);
        }
        fftwf_free(output);
        fftwf_free(input);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

namespace {
// The weights divide by size - 1, so both end points sit at the window's edges. For example, with
// a Hann window of 4 points, last = 3, and i = 0 and i = 3 both give 0.
double windowWeight(fftWindowType type, int i, int size) {
    const double pi = 3.14159265358979323846;
    const double last = static_cast<double>(size - 1);
    const double x = static_cast<double>(i);
    switch (type) {
    case OF_FFT_WINDOW_RECTANGULAR:
        return 1.0;
    case OF_FFT_WINDOW_BARTLETT:
        return 1.0 - std::fabs((x - last / 2.0) / (last / 2.0));
    case OF_FFT_WINDOW_HANN:
        return 0.5 - 0.5 * std::cos(2.0 * pi * x / last);
    case OF_FFT_WINDOW_SINE:
        return std::sin(pi * x / last);
    case OF_FFT_WINDOW_HAMMING:
        break;
    }
    // Hamming is reached by its own case and by any value outside the listed ones.
    return 0.54 - 0.46 * std::cos(2.0 * pi * x / last);
}
} // namespace

std::unique_ptr<ofxFft> ofxFft::create(int signalSize, fftWindowType windowType,
                                       fftImplementation /*implementation*/) {
    if (signalSize < 2 || signalSize % 2 != 0) {
        return nullptr;
    }
    std::unique_ptr<ofxFft> fft(new ofxFft(signalSize, windowType));
    // Any failed allocation or plan yields nullptr; the unique_ptr then destroys the object, and
    // Plan's destructor skips a null plan.
    if (fft->plan_->plan == nullptr || fft->plan_->input == nullptr ||
        fft->plan_->output == nullptr) {
        return nullptr;
    }
    return fft;
}

ofxFft::ofxFft(int signalSize, fftWindowType windowType)
    : signalSize_(signalSize), window_(static_cast<std::size_t>(signalSize)),
      plan_(std::make_unique<Plan>(signalSize)) {
    for (int i = 0; i < signalSize; ++i) {
        window_[static_cast<std::size_t>(i)] =
            static_cast<float>(windowWeight(windowType, i, signalSize));
    }
    // With a rectangular window of 16384 points the sum is 16384, so amplitudesOf scales by 2 /
    // 16384.
    float sum = 0.0f;
    for (float weight : window_) {
        sum += weight;
    }
    windowSum_ = sum;
}

ofxFft::~ofxFft() = default;

void ofxFft::amplitudesOf(const float* signal, float* amplitudes) {
    ofFftApplyWindow(signal, window_.data(), plan_->input, window_.size());
    fftwf_execute(plan_->plan);
    // A zero-sum window (Bartlett of 2 points) would divide by zero: scale 0
    // then, silent bins rather than infinities.
    const float scale = windowSum_ != 0.0f ? 2.0f / windowSum_ : 0.0f;
    // fftwf_complex is float[2], so the output reads as (re, im) pairs.
    ofFftAmplitudes(reinterpret_cast<const float*>(plan_->output), scale, amplitudes,
                    static_cast<std::size_t>(getBinSize()));
}

void ofxFft::transformOnly() {
    fftwf_execute(plan_->plan);
}
