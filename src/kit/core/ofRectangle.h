/*
 * An axis-aligned rectangle whose inside() test includes its left and top edges but excludes its
 * right and bottom edges.
 */
#pragma once

struct ofRectangle {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    ofRectangle() = default;
    ofRectangle(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    bool inside(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};
