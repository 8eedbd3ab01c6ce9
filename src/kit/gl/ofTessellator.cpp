#include "ofTessellator.h"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <memory>

namespace ofkit {
namespace {
#ifndef CALLBACK
#define CALLBACK
#endif
using TessCallback = void(CALLBACK*)();

struct TessOutput {
    std::vector<ofVec3f> triangles;
    // Vertices the tessellator invents where edges cross. GLU keeps a pointer
    // to each until the polygon ends and reads three doubles through it, so
    // each vertex is one element (a deque never moves its elements on
    // push_back, and never splits one across its blocks).
    std::deque<std::array<GLdouble, 3>> created;
};

void CALLBACK onVertex(void* vertex, void* user) {
    auto* out = static_cast<TessOutput*>(user);
    const auto* v = static_cast<const GLdouble*>(vertex);
    out->triangles.emplace_back(float(v[0]), float(v[1]), float(v[2]));
}

void CALLBACK onCombine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4],
                        void** result, void* user) {
    auto* out = static_cast<TessOutput*>(user);
    out->created.push_back({coords[0], coords[1], coords[2]});
    *result = out->created.back().data();
}

// Only set so that GLU emits separate triangles instead of fans and strips.
void CALLBACK onEdgeFlag(GLboolean, void*) {}
void CALLBACK onBegin(GLenum, void*) {}
void CALLBACK onEnd(void*) {}

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};
} // namespace

std::vector<ofVec3f> tessellatePolygon(const std::vector<ofVec3f>& outline) {
    TessOutput out;
    if (outline.size() < 3) {
        return out.triangles;
    }
    static std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess) {
        return out.triangles;
    }
    GLUtesselator* t = tess.get();
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(onBegin));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(onVertex));
    gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(onEnd));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(onCombine));
    gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(onEdgeFlag));
    gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);

    std::vector<GLdouble> coords;
    coords.reserve(outline.size() * 3);
    for (const ofVec3f& v : outline) {
        coords.push_back(v.x);
        coords.push_back(v.y);
        coords.push_back(v.z);
    }
    gluTessBeginPolygon(t, &out);
    gluTessBeginContour(t);
    for (size_t i = 0; i < outline.size(); ++i) {
        gluTessVertex(t, &coords[i * 3], &coords[i * 3]);
    }
    gluTessEndContour(t);
    gluTessEndPolygon(t);
    // A failed tessellation (GLU reports errors only through a callback)
    // may leave a partial triangle: drop it rather than draw garbage.
    out.triangles.resize(out.triangles.size() - out.triangles.size() % 3);
    return out.triangles;
}
} // namespace ofkit
