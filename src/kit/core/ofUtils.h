#pragma once
// Text conversion, data-folder paths and time.

#include <cstdint>
#include <string>

// Numbers to text, independent of the process locale.
//  int, long, unsigned long long: decimal.
//  float, double: the standard stream's default notation (6 significant
//    digits, like printf "%g": 0.14, 95.1087, 1.23457e+06).
//  bool: "1" or "0".
std::string ofToString(int value);
std::string ofToString(long value);
std::string ofToString(unsigned long long value);
std::string ofToString(unsigned long value);
std::string ofToString(float value);
std::string ofToString(double value);
std::string ofToString(bool value);
inline std::string ofToString(const std::string& value) { return value; }
inline std::string ofToString(const char* value) { return value; }
// Fixed-point with the given number of decimals ("0.03", "333.30").
std::string ofToString(float value, int precision);
std::string ofToString(double value, int precision);

template <typename T> std::string ofToString(const T& value);
template <> inline std::string ofToString<int>(const int& v) { return ofToString(v); }
template <> inline std::string ofToString<float>(const float& v) { return ofToString(v); }
template <> inline std::string ofToString<bool>(const bool& v) { return ofToString(v); }
template <> inline std::string ofToString<unsigned long long>(const unsigned long long& v) {
    return ofToString(v);
}
template <typename T> std::string ofToString(const T& value, int precision);
template <> inline std::string ofToString<float>(const float& v, int precision) {
    return ofToString(v, precision);
}

// Resolves a relative name inside the data folder (the folder "data" beside
// the executable, whatever the working directory); absolute names are
// returned unchanged.
std::string ofToDataPath(const std::string& path);
// The data folder, with a trailing slash.
std::string ofGetDataPathRoot();
// Tests and tools point the data folder elsewhere.
void ofSetDataPathRoot(const std::string& folder);

// Wall clock, milliseconds since the Unix epoch.
std::uint64_t ofGetSystemTime();

// Seconds since the kit's clock started (program start). Tests may replace
// the clock with a fixed value; a negative override restores the real clock.
float ofGetElapsedTimef();
void ofResetElapsedTimeCounter();
void ofSetElapsedTimeOverride(double seconds);
