#pragma once
// RGBA colours: 8-bit (ofColor, channels 0..255) and floating point
// (ofFloatColor, channels nominally 0..1).
//
// Conversions, as the rest of the system relies on them:
//  - 8-bit from floats (the four-float constructor): each channel truncated
//    toward zero to a 32-bit integer, only its low 8 bits kept, no clamping;
//    NaN and values outside the 32-bit range give 0 (300 -> 44, -245 -> 11).
//  - float from 8-bit: each channel times 1/255 computed in single precision,
//    so 255 becomes exactly 1.0.
//  - 8-bit from float (copyFrom): clamp to 0..1, times 255 in single
//    precision, truncated (0.5 -> 127, 0.999 -> 254).

#include <cmath>
#include <cstdint>
#include <ostream>

namespace ofkit {
// Truncates toward zero and keeps the low 8 bits, two's complement.
inline unsigned char wrapToByte(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) {
        return 0;
    }
    const auto whole = static_cast<std::int32_t>(value);
    return static_cast<unsigned char>(static_cast<std::uint32_t>(whole) & 0xffu);
}
} // namespace ofkit

template <typename PixelType> struct ofColor_ {
    PixelType r, g, b, a;

    static constexpr float limit();

    ofColor_() : r(fromLimit()), g(fromLimit()), b(fromLimit()), a(fromLimit()) {}
    ofColor_(float gray, float alpha = limit())
        : r(channel(gray)), g(channel(gray)), b(channel(gray)), a(channel(alpha)) {}
    ofColor_(float red, float green, float blue, float alpha = limit())
        : r(channel(red)), g(channel(green)), b(channel(blue)), a(channel(alpha)) {}

    // Cross-type conversion (8-bit <-> float) as described above.
    template <typename SourceType> ofColor_(const ofColor_<SourceType>& other) {
        copyFrom(other);
    }
    template <typename SourceType> void copyFrom(const ofColor_<SourceType>& other);

    void set(float red, float green, float blue, float alpha = limit()) {
        r = channel(red);
        g = channel(green);
        b = channel(blue);
        a = channel(alpha);
    }

    bool operator==(const ofColor_& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    bool operator!=(const ofColor_& o) const { return !(*this == o); }

    static const ofColor_ white;
    static const ofColor_ black;
    static const ofColor_ red;
    static const ofColor_ green;
    static const ofColor_ blue;
    static const ofColor_ yellow;
    static const ofColor_ orange;
    static const ofColor_ orangeRed;
    static const ofColor_ whiteSmoke;
    static const ofColor_ gray;

    // A colour given by 8-bit channel values, in this colour type.
    static ofColor_ fromBytes(int red, int green, int blue, int alpha = 255);

private:
    static PixelType channel(float value);
    static PixelType fromLimit() { return channel(limit()); }
};

template <> constexpr float ofColor_<unsigned char>::limit() { return 255.0f; }
template <> constexpr float ofColor_<float>::limit() { return 1.0f; }

template <> inline unsigned char ofColor_<unsigned char>::channel(float value) {
    return ofkit::wrapToByte(value);
}
template <> inline float ofColor_<float>::channel(float value) { return value; }

template <> template <> inline void ofColor_<unsigned char>::copyFrom(const ofColor_<unsigned char>& o) {
    r = o.r;
    g = o.g;
    b = o.b;
    a = o.a;
}
template <> template <> inline void ofColor_<float>::copyFrom(const ofColor_<float>& o) {
    r = o.r;
    g = o.g;
    b = o.b;
    a = o.a;
}
template <> template <> inline void ofColor_<float>::copyFrom(const ofColor_<unsigned char>& o) {
    const float scale = 1.0f / 255.0f;
    r = o.r * scale;
    g = o.g * scale;
    b = o.b * scale;
    a = o.a * scale;
}
namespace ofkit {
inline unsigned char floatChannelToByte(float c) {
    float clamped = c;
    if (!(clamped > 0.0f)) {
        clamped = 0.0f;
    } else if (clamped > 1.0f) {
        clamped = 1.0f;
    }
    return static_cast<unsigned char>(clamped * (255.0f / 1.0f));
}
} // namespace ofkit
template <> template <> inline void ofColor_<unsigned char>::copyFrom(const ofColor_<float>& o) {
    r = ofkit::floatChannelToByte(o.r);
    g = ofkit::floatChannelToByte(o.g);
    b = ofkit::floatChannelToByte(o.b);
    a = ofkit::floatChannelToByte(o.a);
}

template <> inline ofColor_<unsigned char> ofColor_<unsigned char>::fromBytes(int red, int green,
                                                                            int blue, int alpha) {
    return ofColor_<unsigned char>(float(red), float(green), float(blue), float(alpha));
}
template <>
inline ofColor_<float> ofColor_<float>::fromBytes(int red, int green, int blue, int alpha) {
    return ofColor_<float>(ofColor_<unsigned char>::fromBytes(red, green, blue, alpha));
}

template <typename T> const ofColor_<T> ofColor_<T>::white = ofColor_<T>::fromBytes(255, 255, 255);
template <typename T> const ofColor_<T> ofColor_<T>::black = ofColor_<T>::fromBytes(0, 0, 0);
template <typename T> const ofColor_<T> ofColor_<T>::red = ofColor_<T>::fromBytes(255, 0, 0);
template <typename T> const ofColor_<T> ofColor_<T>::green = ofColor_<T>::fromBytes(0, 255, 0);
template <typename T> const ofColor_<T> ofColor_<T>::blue = ofColor_<T>::fromBytes(0, 0, 255);
template <typename T> const ofColor_<T> ofColor_<T>::yellow = ofColor_<T>::fromBytes(255, 255, 0);
template <typename T> const ofColor_<T> ofColor_<T>::orange = ofColor_<T>::fromBytes(255, 165, 0);
template <typename T>
const ofColor_<T> ofColor_<T>::orangeRed = ofColor_<T>::fromBytes(255, 68, 0);
template <typename T>
const ofColor_<T> ofColor_<T>::whiteSmoke = ofColor_<T>::fromBytes(244, 244, 244);
template <typename T> const ofColor_<T> ofColor_<T>::gray = ofColor_<T>::fromBytes(128, 128, 128);

using ofColor = ofColor_<unsigned char>;
using ofFloatColor = ofColor_<float>;

// "r, g, b, a" with decimal channels, as the settings file writes colours.
inline std::ostream& operator<<(std::ostream& os, const ofColor& c) {
    return os << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a);
}
inline std::ostream& operator<<(std::ostream& os, const ofFloatColor& c) {
    return os << c.r << ", " << c.g << ", " << c.b << ", " << c.a;
}
