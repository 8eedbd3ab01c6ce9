#pragma once
// Splits a polygon outline that need not be convex (it may even cross
// itself) into triangles with the GLU tessellator, odd winding rule: the
// regions a ray leaves an odd number of times are filled. Needs no GL
// context. Main thread (the GLU tessellator object is reused).

#include "ofVec3f.h"

#include <vector>

namespace ofkit {
// Triangles as consecutive vertex triples; empty when fewer than three
// vertices are given or the outline encloses no area.
std::vector<ofVec3f> tessellatePolygon(const std::vector<ofVec3f>& outline);
} // namespace ofkit
