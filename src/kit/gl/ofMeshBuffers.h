#pragma once
// One mesh's positions, colours and indices in GL buffer objects, brought up
// to date before each draw by uploading only what the mesh appended since the
// previous draw (see ofMeshUploadPlan.h). Needs a current GL context for its
// whole life: destroy it before the context goes.
// Main thread, once per draw.

#include "ofColor.h"
#include "ofMeshUploadPlan.h"

class ofMesh;

namespace ofkit {
class MeshBuffers {
public:
    MeshBuffers();
    ~MeshBuffers();
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    // Uploads what is new and draws every complete triangle, filled or as
    // outlines, with the per-vertex colours (or `color` when the mesh has
    // fewer colours than vertices). Restores the GL state it changes.
    void draw(const ofMesh& mesh, bool wireframe, const ofColor& color);

    // Brings the buffers up to date with `mesh` without drawing; draw does
    // this first. Returns what was uploaded.
    MeshUploadPlan upload(const ofMesh& mesh);

    std::size_t lastUploadBytes() const { return planner_.lastUploadBytes(); }

private:
    void apply(unsigned int& buffer, unsigned int target, const StreamUpload& up,
               std::size_t elementSize, const void* data);

    MeshUploadPlanner planner_;
    unsigned int vertexBuffer_ = 0;
    unsigned int colorBuffer_ = 0;
    unsigned int indexBuffer_ = 0;
};
} // namespace ofkit
