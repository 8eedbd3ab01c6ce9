#include "ofMesh.h"

#include "ofGraphics.h"

#include <atomic>

namespace {
std::uint64_t nextMeshId() {
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}
} // namespace

ofMesh::ofMesh() : id_(nextMeshId()) {}

ofMesh::ofMesh(const ofMesh& other)
    : vertices_(other.vertices_), colors_(other.colors_), indices_(other.indices_),
      generation_(0), id_(nextMeshId()) {}

ofMesh& ofMesh::operator=(const ofMesh& other) {
    if (this != &other) {
        vertices_ = other.vertices_;
        colors_ = other.colors_;
        indices_ = other.indices_;
        ++generation_;
    }
    return *this;
}

void ofMesh::clear() {
    // Keep the capacity: a mesh that wraps at its row limit refills to the
    // same size, so reusing the storage avoids reallocating every wrap.
    vertices_.clear();
    colors_.clear();
    indices_.clear();
    ++generation_;
}

void ofMesh::draw() const { ofGetCurrentRenderer().drawMesh(*this, false, ofGetStyle()); }
void ofMesh::drawWireframe() const { ofGetCurrentRenderer().drawMesh(*this, true, ofGetStyle()); }
