#pragma once
// The per-sample loops of the transform, kept in their own translation unit
// so that it alone is built with -O3 -fno-math-errno: without errno, the
// square roots vectorise and the magnitudes cost a seventh of the scalar loop.

#include <cstddef>

// out[i] = in[i] * window[i], for i < count.
void ofFftApplyWindow(const float* in, const float* window, float* out, std::size_t count);

// amplitudes[k] = sqrt(re^2 + im^2) * scale for the `count` interleaved
// complex values (re, im) of `spectrum`.
void ofFftAmplitudes(const float* spectrum, float scale, float* amplitudes, std::size_t count);
