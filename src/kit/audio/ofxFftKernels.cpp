/*
 * Multiplies samples by window weights and turns interleaved complex pairs into scaled magnitudes.
 * The __restrict qualifiers promise no overlap, so callers must pass distinct buffers.
 */
#include "ofxFftKernels.h"

#include <cmath>

void ofFftApplyWindow(const float* __restrict in, const float* __restrict window,
                      float* __restrict out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = in[i] * window[i];
    }
}

void ofFftAmplitudes(const float* __restrict spectrum, float scale, float* __restrict amplitudes,
                     std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        amplitudes[k] = std::sqrt(re * re + im * im) * scale;
    }
}
