#pragma once
// Value mapping and random numbers.

// Maps value from [inputMin, inputMax] onto [outputMin, outputMax], linearly,
// in single precision: (value - inputMin) / (inputMax - inputMin) *
// (outputMax - outputMin) + outputMin. With clamp the result is kept inside
// the output range (either orientation); a NaN result then gives outputMin.
// When the input range is narrower than FLT_EPSILON it logs the warning
// "ofMap(): avoiding possible divide by zero, check inputMin and inputMax: "
// followed by both bounds (module "ofMath") and returns outputMin.
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp = false);

float ofClamp(float value, float min, float max);

// Uniform in [min, max) from the kit's generator.
float ofRandom(float min, float max);
// Seeds the generator from the clock and the process id (done once at start).
void ofSeedRandom();
void ofSeedRandom(unsigned int seed);
