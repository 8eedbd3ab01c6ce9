#include "ofXmlValueText.h"

#include "ofUtils.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace ofxml {
namespace {

// The C locale's white space, which stream extraction skips.
bool isStreamSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* skipSpace(const char* first, const char* last) {
    while (first != last && isStreamSpace(*first)) {
        ++first;
    }
    return first;
}

// from_chars takes a minus sign but no plus sign; a stream takes either, once.
const char* skipPlus(const char* first, const char* last) {
    if (first != last && *first == '+' && first + 1 != last && *(first + 1) != '-') {
        return first + 1;
    }
    return first;
}

// One int as a stream extracts it from [first, last); on success `first`
// moves past the digits.
std::optional<int> extractInt(const char*& first, const char* last) {
    const char* start = skipPlus(skipSpace(first, last), last);
    int value = 0;
    const auto result = std::from_chars(start, last, value);
    if (result.ec != std::errc()) {
        return std::nullopt;
    }
    first = result.ptr;
    return value;
}

unsigned char lowByte(int value) {
    return static_cast<unsigned char>(static_cast<std::uint32_t>(value) & 0xffu);
}

} // namespace

std::string toValueText(int value) {
    return ofToString(value);
}
std::string toValueText(float value) {
    return ofToString(value);
}
std::string toValueText(bool value) {
    return value ? "1" : "0";
}
std::string toValueText(const ofColor& value) {
    return ofToString(int(value.r)) + ", " + ofToString(int(value.g)) + ", " +
           ofToString(int(value.b)) + ", " + ofToString(int(value.a));
}

std::optional<int> readInt(const std::string& text) {
    const char* first = text.data();
    return extractInt(first, text.data() + text.size());
}

std::optional<float> readFloat(const std::string& text) {
    const char* last = text.data() + text.size();
    const char* start = skipPlus(skipSpace(text.data(), last), last);
    // from_chars also accepts "inf" and "nan", which a stream never reads.
    const char* mantissa = (start != last && *start == '-') ? start + 1 : start;
    if (mantissa == last || !(isDigit(*mantissa) || *mantissa == '.')) {
        return std::nullopt;
    }
    float value = 0.0f;
    const auto result = std::from_chars(start, last, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> readBool(const std::string& text) {
    const auto number = readInt(text);
    if (!number || (*number != 0 && *number != 1)) {
        return std::nullopt;
    }
    return *number == 1;
}

std::optional<ofColor> readColor(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    unsigned char channels[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const auto number = extractInt(first, last);
        if (!number) {
            return std::nullopt;
        }
        channels[i] = lowByte(*number);
        if (i < 3) {
            // The separator is taken as exactly two characters, whatever they are.
            if (last - first < 2) {
                return std::nullopt;
            }
            first += 2;
        }
    }
    ofColor color;
    color.r = channels[0];
    color.g = channels[1];
    color.b = channels[2];
    color.a = channels[3];
    return color;
}

} // namespace ofxml
