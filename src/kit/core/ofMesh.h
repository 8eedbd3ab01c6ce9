#pragma once
// A triangle mesh: vertices, one float colour per vertex, 32-bit indices in
// triples. It only grows by appending until it is cleared; renderers use
// getGeneration() and the element counts to upload only what was appended.
// Main thread only.

#include "ofColor.h"
#include "ofVec3f.h"

#include <cstdint>
#include <string>
#include <vector>

enum ofPrimitiveMode { OF_PRIMITIVE_TRIANGLES = 0 };

class ofMesh {
public:
    void addVertex(const ofVec3f& v) { vertices_.push_back(v); }
    void addColor(const ofFloatColor& c) { colors_.push_back(c); }
    void addIndex(std::uint32_t i) { indices_.push_back(i); }

    // Removes every vertex, colour and index; the mode stays.
    void clear();

    std::size_t getNumVertices() const { return vertices_.size(); }
    std::size_t getNumColors() const { return colors_.size(); }
    std::size_t getNumIndices() const { return indices_.size(); }
    bool hasColors() const { return !colors_.empty(); }

    const std::vector<ofVec3f>& getVertices() const { return vertices_; }
    const std::vector<ofFloatColor>& getColors() const { return colors_; }
    const std::vector<std::uint32_t>& getIndices() const { return indices_; }

    ofPrimitiveMode getMode() const { return OF_PRIMITIVE_TRIANGLES; }

    // Changes at every clear: a renderer's copy of an older generation is stale.
    std::uint64_t getGeneration() const { return generation_; }
    // Unique per mesh object, for renderer-side caches.
    std::uint64_t getId() const { return id_; }

    // Every triangle of the index list, filled or as outlines, with the
    // per-vertex colours, through the current renderer.
    void draw() const;
    void drawWireframe() const;

    // Writes the mesh as a PLY file (ASCII when useBinary is false) at
    // ofToDataPath(path). Returns false, after logging why, when the file
    // cannot be written.
    bool save(const std::string& path, bool useBinary = false) const;

    ofMesh();
    ofMesh(const ofMesh& other);
    ofMesh& operator=(const ofMesh& other);

private:
    std::vector<ofVec3f> vertices_;
    std::vector<ofFloatColor> colors_;
    std::vector<std::uint32_t> indices_;
    std::uint64_t generation_ = 0;
    std::uint64_t id_ = 0;
};
