/*
 * A three-float vector with componentwise arithmetic, exact equality and comma-separated stream
 * output.
 */
#pragma once
// Three 32-bit floats: mesh vertices and screen positions.

#include <ostream>

struct ofVec3f {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    ofVec3f() = default;
    ofVec3f(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}

    ofVec3f operator+(const ofVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ofVec3f operator-(const ofVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ofVec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    // Components are compared exactly, so 0.0f equals -0.0f, and a vector holding NaN is unequal
    // to itself.
    bool operator==(const ofVec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const ofVec3f& o) const { return !(*this == o); }
};

// The output uses the stream's current float formatting, with ", " between components.
inline std::ostream& operator<<(std::ostream& os, const ofVec3f& v) {
    return os << v.x << ", " << v.y << ", " << v.z;
}
