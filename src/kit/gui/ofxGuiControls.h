#pragma once
// One ImGui control per parameter, bound to the parameter's shared value:
// the value is read every frame and, only when the user changes it, assigned
// back through the parameter so that its listeners run. Drawing alone never
// writes, so a value outside the slider's range (set by code or a settings
// file) is shown as it is and kept.
// Main thread only, inside an ImGui window.

#include "ofParameter.h"

#include <string>

namespace ofkit {
// A slider for int and float, a toggle for bool, four channel sliders for an
// 8-bit colour, a label for text. Returns false for types the panel has no
// control for (nothing is drawn then).
bool drawParameterControl(ofAbstractParameter& parameter);

// Slider limits that ImGui accepts for any range a parameter can hold:
// ordered, finite and within half of the type's range.
struct IntSliderRange {
    int min;
    int max;
};
IntSliderRange intSliderRange(int min, int max);
struct FloatSliderRange {
    float min;
    float max;
    bool usable; // false when a limit is not finite: the value is shown as text
};
FloatSliderRange floatSliderRange(float min, float max);

// Decimals the float slider keeps while dragging: about a thousandth of the range.
int floatSliderDecimals(float min, float max);
} // namespace ofkit
