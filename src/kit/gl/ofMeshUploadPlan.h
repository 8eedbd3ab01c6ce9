#pragma once
// Bookkeeping for keeping a growing mesh in GPU buffers: which element
// ranges of each stream (positions, colours, indices) must be uploaded this
// frame, and when a buffer must grow. A mesh only grows until it is cleared
// (ofMesh::getGeneration changes), so after the first frame only what was
// appended since the last frame is uploaded; buffers grow geometrically so
// that growth costs amortised constant time per element.
// Knows nothing of GL, so that it can be checked without a context.
// Main thread, once per draw of the mesh.

#include <cstddef>
#include <cstdint>

class ofMesh;

namespace ofkit {
struct StreamUpload {
    std::size_t capacity = 0; // elements the buffer holds after this plan
    bool grow = false;        // the buffer must be reallocated to `capacity`
    std::size_t keep = 0;     // on growth: leading elements to carry over
    std::size_t uploadFrom = 0;
    std::size_t uploadCount = 0; // elements [uploadFrom, uploadFrom + count)
};

struct MeshUploadPlan {
    StreamUpload vertices;
    StreamUpload colors;
    StreamUpload indices;
    // Draw the first `drawIndexCount` indices: whole triangles only, and
    // none past the first triangle that names a vertex not yet in the mesh.
    std::size_t drawIndexCount = 0;
    // Use the per-vertex colours: every vertex has one.
    bool useColors = false;
};

class MeshUploadPlanner {
public:
    // Smallest buffer allocated, in elements, so that a fresh mesh does not
    // reallocate at every one of its first rows.
    static constexpr std::size_t kMinCapacity = 1024;

    // The uploads that bring the buffers from the last planned state to
    // `mesh`; the planner assumes the caller carries them out.
    MeshUploadPlan plan(const ofMesh& mesh);

    // Forgets what the buffers hold (they were lost or recreated).
    void reset();

    // Bytes the last plan uploads (positions 12, colours 16, indices 4 per
    // element), not counting copies inside the GPU on growth.
    std::size_t lastUploadBytes() const { return lastUploadBytes_; }

private:
    struct Stream {
        std::size_t uploaded = 0;
        std::size_t capacity = 0;
    };
    static StreamUpload planStream(Stream& s, std::size_t size, bool restart);

    bool known_ = false;
    std::uint64_t meshId_ = 0;
    std::uint64_t generation_ = 0;
    Stream vertices_, colors_, indices_;
    std::size_t validIndices_ = 0; // leading indices checked against the vertex count
    std::size_t lastUploadBytes_ = 0;
};
} // namespace ofkit
