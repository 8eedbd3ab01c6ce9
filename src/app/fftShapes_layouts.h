#pragma once
// What the eight shape layouts share: the turn of a row with its depth, the
// tests that decide whether a row gets its edge vertices, and the fixed
// edge-vertex colours. Internal to the fftShapes_*_layouts.cpp files.
//
// All arithmetic is single precision, in the order the layouts' formulas are
// written, so that the same inputs give the same vertices bit for bit.
// Products of panel integers (band count times spacing) are formed in 64
// bits: for every value the panel can set they equal the plain int product,
// and a hand-edited settings file cannot make them overflow.

#include "ofColor.h"
#include "ofMath.h"

#include <cstdint>

namespace layouts {

// 2 pi as the single-precision constant the angle mappings use.
constexpr float kTwoPi = 6.2831855f;

// The angle of a row at depth z: one full turn per maxLength / spinSpeed of
// depth. Radians. A maxLength of 0 can only come from a settings file; the
// kit's mapping would then answer 0 with a warning line for every vertex of
// every row, so the angle is 0 without one (the row growth reports the bad
// length once).
inline float rowAngle(int z, int maxLength, float spinSpeed) {
    if (maxLength == 0) {
        return 0.0f * spinSpeed;
    }
    const float t = ofMap(static_cast<float>(z), 0.0f, static_cast<float>(maxLength), 0.0f, kTwoPi);
    return t * spinSpeed;
}

// n * W, the span of a row of n bands W apart.
inline std::int64_t rowSpan(int numBands, int spacing) {
    return static_cast<std::int64_t>(numBands) * spacing;
}

// The leading pair comes before band 0, and only when that band stands out
// (a value of exactly 0 leaves the pair out; NaN does not).
inline bool isFirstBandWithEdge(int i, float value) {
    return i == 0 && value != 0.0f;
}

// The trailing pair comes after band n - 1, at i == n * W - W.
inline bool isLastBandWithEdge(int i, int numBands, int spacing, float value) {
    return static_cast<std::int64_t>(i) == rowSpan(numBands, spacing) - spacing && value != 0.0f;
}

// An edge colour given as 8-bit channels with alpha 255, converted to the
// mesh's float colour (each channel times 1/255 in single precision).
inline ofFloatColor edgeColor(float red, float green, float blue) {
    return ofFloatColor(ofColor_<unsigned char>(red, green, blue, 255.0f));
}

} // namespace layouts
