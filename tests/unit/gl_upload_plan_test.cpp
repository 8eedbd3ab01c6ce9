// Which parts of a growing mesh reach the GPU each frame (no GL needed).

#include "ofMeshUploadPlan.h"

#include "ofMesh.h"

#include <gtest/gtest.h>

namespace {
// Appends one row of `n` vertices, joined to the previous row the way the
// mesh builder joins rows (two triangles per pair of neighbours).
void addRow(ofMesh& mesh, int n) {
    // Vertex count before the row, used both as the y of the row's vertices and as the index of
    // its first vertex.
    const auto first = std::uint32_t(mesh.getNumVertices());
    for (int i = 0; i < n; ++i) {
        mesh.addVertex(ofVec3f(float(i), float(first), 0));
        mesh.addColor(ofFloatColor(1, 0, 0, 1));
    }
    // The first row has nothing to join to, so it adds vertices and colours only.
    if (first == 0) {
        return;
    }
    // Assumes the previous row also had n vertices; for n = 100 each later row adds 99 x 6 = 594
    // indices.
    const std::uint32_t prev = first - std::uint32_t(n);
    for (std::uint32_t i = 0; i + 1 < std::uint32_t(n); ++i) {
        for (std::uint32_t v :
             {prev + i, first + i, prev + i + 1, prev + i + 1, first + i, first + i + 1}) {
            mesh.addIndex(v);
        }
    }
}

class UploadPlan : public ::testing::Test {
protected:
    ofMesh mesh;
    // One planner lives through each test, so every plan call is compared with what the previous
    // call recorded.
    ofkit::MeshUploadPlanner planner;
};
} // namespace

TEST_F(UploadPlan, GrowingMeshUploadsOnlyTheNewRow) {
    addRow(mesh, 100);
    auto p = planner.plan(mesh);
    EXPECT_EQ(p.vertices.uploadFrom, 0u);
    EXPECT_EQ(p.vertices.uploadCount, 100u);
    // The first row has no indices, so nothing is drawn yet.
    EXPECT_EQ(p.drawIndexCount, 0u);

    for (int row = 1; row < 50; ++row) {
        addRow(mesh, 100);
        p = planner.plan(mesh);
        ASSERT_EQ(p.vertices.uploadFrom, size_t(row) * 100) << "row " << row;
        ASSERT_EQ(p.vertices.uploadCount, 100u);
        ASSERT_EQ(p.colors.uploadCount, 100u);
        ASSERT_EQ(p.indices.uploadCount, 99u * 6);
        // Row 0 added no indices, so row r's indices start at (r - 1) x 594.
        ASSERT_EQ(p.indices.uploadFrom, size_t(row - 1) * 99 * 6);
        ASSERT_EQ(p.drawIndexCount, mesh.getNumIndices());
        ASSERT_TRUE(p.useColors);
    }
    // The last plan's bytes are 100 vertices x 12 (three floats) + 100 colours x 16 (four floats)
    // + 594 indices x 4 = 5176.
    EXPECT_EQ(planner.lastUploadBytes(), 100u * 12 + 100u * 16 + 99u * 6 * 4);

    // A frame in which nothing grew sends nothing.
    p = planner.plan(mesh);
    EXPECT_EQ(p.vertices.uploadCount + p.colors.uploadCount + p.indices.uploadCount, 0u);
    EXPECT_EQ(planner.lastUploadBytes(), 0u);
    EXPECT_EQ(p.drawIndexCount, mesh.getNumIndices());
}

TEST_F(UploadPlan, BuffersGrowGeometricallyAndKeepWhatTheyHold) {
    size_t reallocations = 0;
    size_t lastCapacity = 0;
    // 2000 rows of 100 vertices reach 200000 vertices.
    for (int row = 0; row < 2000; ++row) {
        addRow(mesh, 100);
        const auto p = planner.plan(mesh);
        ASSERT_GE(p.vertices.capacity, mesh.getNumVertices());
        if (p.vertices.grow) {
            ++reallocations;
            // Everything uploaded before survives the move.
            ASSERT_EQ(p.vertices.keep, p.vertices.uploadFrom);
            ASSERT_GE(p.vertices.capacity, 2 * lastCapacity);
        }
        lastCapacity = p.vertices.capacity;
    }
    // 200000 vertices from 1024 in doublings: a handful, not one per row.
    EXPECT_LE(reallocations, 9u);
}

TEST_F(UploadPlan, ClearStartsAgainFromTheFirstElementWithoutShrinking) {
    for (int row = 0; row < 30; ++row) {
        addRow(mesh, 100);
    }
    const auto full = planner.plan(mesh);
    mesh.clear();
    addRow(mesh, 100);
    auto p = planner.plan(mesh);
    EXPECT_EQ(p.vertices.uploadFrom, 0u);
    EXPECT_EQ(p.vertices.uploadCount, 100u);
    // The cleared mesh's 100 vertices fit the buffer sized for at least 3000, so the buffer is
    // reused rather than reallocated.
    EXPECT_FALSE(p.vertices.grow);
    EXPECT_EQ(p.vertices.capacity, full.vertices.capacity);
    EXPECT_EQ(p.drawIndexCount, 0u);

    // Cleared and refilled to the same size between two frames: the
    // generation tells, not the counts.
    for (int row = 1; row < 30; ++row) {
        addRow(mesh, 100);
    }
    planner.plan(mesh);
    mesh.clear();
    for (int row = 0; row < 30; ++row) {
        addRow(mesh, 100);
    }
    p = planner.plan(mesh);
    EXPECT_EQ(p.vertices.uploadFrom, 0u);
    // The counts match the previous plan's 3000 vertices, so only a fresh upload from 0 shows that
    // the clear was seen.
    EXPECT_EQ(p.vertices.uploadCount, mesh.getNumVertices());
    EXPECT_EQ(p.indices.uploadCount, mesh.getNumIndices());
}

TEST_F(UploadPlan, AnotherMeshIsUploadedWhole) {
    addRow(mesh, 10);
    addRow(mesh, 10);
    planner.plan(mesh);
    ofMesh other = mesh; // same contents, new identity
    // The planner tracks the mesh object rather than its contents, so the copy is sent from
    // element 0.
    const auto p = planner.plan(other);
    EXPECT_EQ(p.vertices.uploadFrom, 0u);
    EXPECT_EQ(p.vertices.uploadCount, 20u);
}

TEST_F(UploadPlan, DrawsOnlyCompleteTrianglesOfExistingVertices) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> indices;
        size_t drawn;
    };
    // Four vertices exist, so any index above 3 is bad. Drawing stops at the first bad or partial
    // triangle and drops any valid ones after it, as in the third case.
    const Case cases[] = {
        {"whole triangles", {0, 1, 2, 2, 1, 3}, 6},
        {"a trailing partial triangle", {0, 1, 2, 2, 1}, 3},
        {"an index past the vertices", {0, 1, 2, 2, 1, 9, 0, 1, 3}, 3},
        {"a bad first triangle", {7, 1, 2, 0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        ofMesh m;
        for (int i = 0; i < 4; ++i) {
            m.addVertex(ofVec3f(float(i), 0, 0));
        }
        for (auto i : c.indices) {
            m.addIndex(i);
        }
        // A fresh planner for each case keeps the previous case's mesh out of the comparison.
        ofkit::MeshUploadPlanner fresh;
        EXPECT_EQ(fresh.plan(m).drawIndexCount, c.drawn) << c.name;
    }
}

TEST_F(UploadPlan, IndicesAheadOfTheirVerticesAreDrawnOnceTheVerticesArrive) {
    for (int i = 0; i < 3; ++i) {
        mesh.addVertex(ofVec3f(float(i), 0, 0));
    }
    for (std::uint32_t i : {0u, 1u, 2u, 1u, 2u, 3u}) {
        mesh.addIndex(i);
    }
    // Index 3 has no vertex yet, so only the first triangle is drawn.
    EXPECT_EQ(planner.plan(mesh).drawIndexCount, 3u);
    mesh.addVertex(ofVec3f(3, 0, 0));
    EXPECT_EQ(planner.plan(mesh).drawIndexCount, 6u);
}

TEST_F(UploadPlan, ColoursAreUsedOnlyWhenEveryVertexHasOne) {
    mesh.addVertex(ofVec3f(0, 0, 0));
    mesh.addVertex(ofVec3f(1, 0, 0));
    mesh.addColor(ofFloatColor(1, 1, 1, 1));
    // One colour for two vertices is not enough.
    EXPECT_FALSE(planner.plan(mesh).useColors);
    mesh.addColor(ofFloatColor(1, 1, 1, 1));
    EXPECT_TRUE(planner.plan(mesh).useColors);
    // An empty mesh has no colours, so colours are not used.
    EXPECT_FALSE(ofkit::MeshUploadPlanner().plan(ofMesh()).useColors);
}
