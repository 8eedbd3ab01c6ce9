/*
 * Converts numbers to text with std::to_chars, resolves file names against a data folder chosen on
 * first use, and reports wall-clock and elapsed time. Elapsed time can be frozen by a stored
 * override.
 */
#include "ofUtils.h"

#include <array>
#include <charconv>
#include <chrono>
#include <climits>
#include <sys/time.h>
#include <unistd.h>

namespace {
// 32 chars hold any 64-bit integer with its sign (at most 20 digits), so to_chars cannot run out
// of room here.
template <typename T> std::string integerText(T value) {
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// Gives six significant digits in general form: 0.0001 gives "0.0001" and 0.00001 gives "1e-05".
std::string generalText(double value) {
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::general, 6);
    return std::string(buffer.data(), result.ptr);
}

// A negative precision counts as 0. If the fixed form does not fit in 512 chars, such as 1e300
// with 300 decimals, the general form is returned instead.
std::string fixedText(double value, int precision) {
    std::array<char, 512> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::fixed, precision < 0 ? 0 : precision);
    if (result.ec != std::errc()) {
        return generalText(value);
    }
    return std::string(buffer.data(), result.ptr);
}

// An empty value means no root has been chosen yet, and ofGetDataPathRoot fills it on demand.
std::string& dataRoot() {
    static std::string root;
    return root;
}

std::string executableFolder() {
    std::array<char, PATH_MAX> buffer{};
    // One byte is held back and the returned length is used, because readlink does not terminate
    // the string. Failure or an empty result gives "./".
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return "./";
    }
    std::string path(buffer.data(), static_cast<size_t>(length));
    const auto slash = path.rfind('/');
    // The trailing slash is kept: "/opt/app/bin/tool" gives "/opt/app/bin/".
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

using Clock = std::chrono::steady_clock;
// The start time is set on the first call, so elapsed time counts from the first query or reset.
Clock::time_point& clockStart() {
    static Clock::time_point start = Clock::now();
    return start;
}
// Any negative value, including the initial -1, means no override is set.
double& elapsedOverride() {
    static double value = -1.0;
    return value;
}
} // namespace

std::string ofToString(int value) { return integerText(value); }
std::string ofToString(long value) { return integerText(value); }
std::string ofToString(unsigned long long value) { return integerText(value); }
std::string ofToString(unsigned long value) { return integerText(value); }
std::string ofToString(float value) { return generalText(static_cast<double>(value)); }
std::string ofToString(double value) { return generalText(value); }
std::string ofToString(bool value) { return value ? "1" : "0"; }
std::string ofToString(float value, int precision) {
    return fixedText(static_cast<double>(value), precision);
}
std::string ofToString(double value, int precision) { return fixedText(value, precision); }

std::string ofGetDataPathRoot() {
    // Setting the root to an empty string makes the next call compute it again.
    if (dataRoot().empty()) {
        dataRoot() = executableFolder() + "data/";
    }
    return dataRoot();
}

void ofSetDataPathRoot(const std::string& folder) {
    dataRoot() = folder;
    // A missing slash is added so paths can be joined by plain concatenation: "assets" becomes
    // "assets/". An empty folder stays empty.
    if (!dataRoot().empty() && dataRoot().back() != '/') {
        dataRoot() += '/';
    }
}

std::string ofToDataPath(const std::string& path) {
    // Only a leading '/' counts as absolute, so "./x" and "~/x" are both joined to the data root.
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    return ofGetDataPathRoot() + path;
}

std::uint64_t ofGetSystemTime() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Microseconds are truncated: a tv_usec of 999999 adds 999 ms.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_usec) / 1000u;
}

float ofGetElapsedTimef() {
    // Any non-negative override, zero included, freezes the clock at that value.
    if (elapsedOverride() >= 0.0) {
        return static_cast<float>(elapsedOverride());
    }
    const std::chrono::duration<double> elapsed = Clock::now() - clockStart();
    return static_cast<float>(elapsed.count());
}

void ofResetElapsedTimeCounter() { clockStart() = Clock::now(); }
void ofSetElapsedTimeOverride(double seconds) { elapsedOverride() = seconds; }
