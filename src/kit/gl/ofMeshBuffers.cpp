/*
 * Carries out MeshUploadPlanner's plans on three GL buffer objects, one each for positions,
 * colours and indices. upload asks the planner what changed, and apply grows each buffer if needed
 * and then sends only the new range. draw runs upload and binds the buffers as fixed-function
 * client arrays for one indexed triangle draw. Growing replaces a buffer's name, so apply takes it
 * by reference.
 */
#include "ofMeshBuffers.h"

#include "ofMesh.h"

#include <GL/glew.h>

namespace ofkit {
// The byte strides in upload and the tightly packed vertex and colour pointers in draw depend on
// these layouts.
static_assert(sizeof(ofVec3f) == 3 * sizeof(float), "positions are uploaded as packed floats");
static_assert(sizeof(ofFloatColor) == 4 * sizeof(float), "colours are uploaded as RGBA floats");

MeshBuffers::MeshBuffers() {
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &colorBuffer_);
    glGenBuffers(1, &indexBuffer_);
}

MeshBuffers::~MeshBuffers() {
    const GLuint buffers[] = {vertexBuffer_, colorBuffer_, indexBuffer_};
    glDeleteBuffers(3, buffers);
}

void MeshBuffers::apply(unsigned int& buffer, unsigned int target, const StreamUpload& up,
                        std::size_t elementSize, const void* data) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t from = up.uploadFrom;
    if (up.grow) {
        const auto newSize = GLsizeiptr(up.capacity * elementSize);
        // A GPU-side copy needs glCopyBufferSubData (GL 3.1 or ARB_copy_buffer), and with keep 0
        // there is nothing to carry over.
        const bool canCopy = up.keep > 0 && (GLEW_VERSION_3_1 || GLEW_ARB_copy_buffer);
        if (canCopy) {
            // Copy inside the GPU instead of sending the whole mesh again.
            GLuint grown = 0;
            glGenBuffers(1, &grown);
            glBindBuffer(GL_COPY_WRITE_BUFFER, grown);
            glBufferData(GL_COPY_WRITE_BUFFER, newSize, nullptr, GL_DYNAMIC_DRAW);
            glBindBuffer(GL_COPY_READ_BUFFER, buffer);
            // Only the first keep elements move; for example 1024 kept positions copy 12288 bytes
            // into the new store.
            glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                                GLsizeiptr(up.keep * elementSize));
            glBindBuffer(GL_COPY_READ_BUFFER, 0);
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
            glDeleteBuffers(1, &buffer);
            buffer = grown;
        } else {
            glBindBuffer(target, buffer);
            glBufferData(target, newSize, nullptr, GL_DYNAMIC_DRAW);
            from = 0; // the old contents are gone: send them once more
        }
    }
    // The end comes from the plan, not from `from`, so after a reallocation without copy the range
    // becomes [0, end) and the whole stream is sent again.
    const std::size_t end = up.uploadFrom + up.uploadCount;
    glBindBuffer(target, buffer);
    // Skips the transfer when nothing is new, and also when the mesh's vector is empty and has no
    // data pointer.
    if (end > from && data) {
        glBufferSubData(target, GLintptr(from * elementSize),
                        GLsizeiptr((end - from) * elementSize), bytes + from * elementSize);
    }
}

MeshUploadPlan MeshBuffers::upload(const ofMesh& mesh) {
    const MeshUploadPlan p = planner_.plan(mesh);
    apply(vertexBuffer_, GL_ARRAY_BUFFER, p.vertices, sizeof(ofVec3f), mesh.getVertices().data());
    apply(colorBuffer_, GL_ARRAY_BUFFER, p.colors, sizeof(ofFloatColor), mesh.getColors().data());
    apply(indexBuffer_, GL_ELEMENT_ARRAY_BUFFER, p.indices, sizeof(std::uint32_t),
          mesh.getIndices().data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return p;
}

void MeshBuffers::draw(const ofMesh& mesh, bool wireframe, const ofColor& color) {
    const MeshUploadPlan p = upload(mesh);
    // The upload above has already run, so the buffers stay in step with the planner even when no
    // whole valid triangle exists yet.
    if (p.drawIndexCount == 0) {
        return;
    }

    // Saves the polygon mode, the current colour and the client array enables; the pops at the end
    // restore them in reverse order.
    glPushAttrib(GL_POLYGON_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);

    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    if (p.useColors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, colorBuffer_);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
    } else {
        // Without a colour for every vertex, one flat colour is used; glPopAttrib restores the
        // previous current colour.
        glColor4ub(color.r, color.g, color.b, color.a);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // The plan's count is always a multiple of three and stops before any index that points past
    // the vertices.
    glDrawElements(GL_TRIANGLES, GLsizei(p.drawIndexCount), GL_UNSIGNED_INT, nullptr);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}
} // namespace ofkit
