#pragma once
// Value texts of the settings file, one pair of functions per parameter type.
//
// Writing: int decimal; float in the standard stream's default notation
// (6 significant digits); bool "1"/"0"; colour "r, g, b, a".
// Reading follows stream extraction: leading white space skipped, optional
// sign, digits, stop at the first other character ("12abc" -> 12, "2.5" -> 2
// for an int). A colour is four ints with exactly two characters skipped after
// each of the first three; each channel keeps the low 8 bits (300 -> 44).
// A text that cannot be read gives std::nullopt, so the caller keeps the
// parameter's value; so does an int or float outside its type's range, and
// "inf"/"nan", which no stream extraction produces.
//
// Everything here ignores the process locale: a user whose locale writes
// decimal commas still reads and writes "0.14". Any thread.

#include "ofColor.h"

#include <optional>
#include <string>

namespace ofxml {

std::string toValueText(int value);
std::string toValueText(float value);
std::string toValueText(bool value);
std::string toValueText(const ofColor& value);
inline std::string toValueText(const std::string& value) {
    return value;
}

std::optional<int> readInt(const std::string& text);
std::optional<float> readFloat(const std::string& text);
// Reads an int as readInt does; only 0 and 1 are booleans.
std::optional<bool> readBool(const std::string& text);
std::optional<ofColor> readColor(const std::string& text);

} // namespace ofxml
