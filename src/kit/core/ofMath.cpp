/*
 * Provides linear range mapping with optional clamping, a clamp helper, and uniform random floats
 * from one process-wide Mersenne Twister engine that can be reseeded.
 */
#include "ofMath.h"

#include "ofLog.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <random>
#include <unistd.h>

namespace {
std::mt19937& generator() {
    // The seed is fixed, so sequences repeat from run to run until ofSeedRandom is called.
    static std::mt19937 engine(5489u);
    return engine;
}
} // namespace

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp) {
    if (std::fabs(inputMin - inputMax) < FLT_EPSILON) {
        ofLogWarning("ofMath") << "ofMap(): avoiding possible divide by zero, check inputMin and "
                                  "inputMax: "
                               << inputMin << " " << inputMax;
        return outputMin;
    }
    // For example, value 5 mapped from [0, 10] onto [100, 200] gives 5 / 10 * 100 + 100 = 150.
    float out = ((value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin);
    if (clamp) {
        if (std::isnan(out)) {
            return outputMin;
        }
        // Reversed output range: mapping 12 from [0, 10] onto [200, 100] gives 76, which is below
        // outputMax 100, so it becomes 100.
        if (outputMax < outputMin) {
            if (out < outputMax) {
                out = outputMax;
            } else if (out > outputMin) {
                out = outputMin;
            }
        } else {
            if (out > outputMax) {
                out = outputMax;
            } else if (out < outputMin) {
                out = outputMin;
            }
        }
    }
    return out;
}

float ofClamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}

float ofRandom(float min, float max) {
    // A new distribution is made on each call; only the engine keeps state between calls.
    std::uniform_real_distribution<float> dist(min, max);
    float v = dist(generator());
    // uniform_real_distribution may return max through rounding; keep it half-open.
    return v >= max ? min : v;
}

void ofSeedRandom() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // The clock count is truncated to 32 bits and mixed with the process id, so two processes
    // started in the same tick still get different seeds.
    ofSeedRandom(static_cast<unsigned int>(now) ^ static_cast<unsigned int>(getpid()));
}

void ofSeedRandom(unsigned int seed) { generator().seed(seed); }
