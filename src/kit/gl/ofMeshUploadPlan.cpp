/*
 * Tracks, for each stream, how many elements the GPU already holds and its capacity. From the
 * mesh's id and generation it decides whether to start over. It returns the ranges to upload and
 * how many indices may safely be drawn, checking only indices it has not checked before.
 */
#include "ofMeshUploadPlan.h"

#include "ofMesh.h"

#include <algorithm>

namespace ofkit {
StreamUpload MeshUploadPlanner::planStream(Stream& s, std::size_t size, bool restart) {
    // A stream that became shorter than what was uploaded is treated as new and uploaded again
    // from the start.
    if (restart || size < s.uploaded) {
        s.uploaded = 0;
    }
    StreamUpload up;
    if (size > s.capacity) {
        up.grow = true;
        up.keep = s.uploaded;
        // For example, capacity 1024 and size 1500 give max(1500, 2048, 1024) = 2048; a fresh
        // stream of 10 elements gets 1024.
        s.capacity = std::max({size, s.capacity * 2, kMinCapacity});
    }
    up.capacity = s.capacity;
    up.uploadFrom = s.uploaded;
    up.uploadCount = size - s.uploaded;
    s.uploaded = size;
    return up;
}

MeshUploadPlan MeshUploadPlanner::plan(const ofMesh& mesh) {
    const bool restart = !known_ || mesh.getId() != meshId_ || mesh.getGeneration() != generation_;
    known_ = true;
    meshId_ = mesh.getId();
    generation_ = mesh.getGeneration();

    const std::size_t nv = mesh.getNumVertices();
    const std::size_t ni = mesh.getNumIndices();
    MeshUploadPlan p;
    p.vertices = planStream(vertices_, nv, restart);
    p.colors = planStream(colors_, mesh.getNumColors(), restart);
    p.indices = planStream(indices_, ni, restart);

    if (restart || validIndices_ > ni) {
        validIndices_ = 0;
    }
    // Only the indices after the last checked one are looked at, so this is
    // one row's worth of work per frame while the mesh grows.
    const auto& indices = mesh.getIndices();
    while (validIndices_ < ni && indices[validIndices_] < nv) {
        ++validIndices_;
    }
    // Drops a trailing partial triangle; 7 checked indices give a count of 6.
    p.drawIndexCount = validIndices_ - validIndices_ % 3;
    p.useColors = nv > 0 && mesh.getNumColors() >= nv;

    // The byte counts per element match the packed layouts that ofMeshBuffers.cpp checks with its
    // static_asserts.
    lastUploadBytes_ =
        p.vertices.uploadCount * 12 + p.colors.uploadCount * 16 + p.indices.uploadCount * 4;
    return p;
}

void MeshUploadPlanner::reset() {
    known_ = false;
    vertices_ = {};
    colors_ = {};
    indices_ = {};
    validIndices_ = 0;
    lastUploadBytes_ = 0;
}
} // namespace ofkit
