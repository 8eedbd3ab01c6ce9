// A long run of the mesh builder at its largest mesh, without a window:
// loud noise goes through the FFT front end's block handler every frame,
// a row is built every frame, and the row counter wraps the mesh several
// times. Throughout, every index names an existing vertex; after a wrap the
// mesh refills into the storage of the first fill, so neither its capacity
// nor the process's resident memory grows from one fill to the next.
//
// Under AddressSanitizer (whose allocator and shadow memory make the full
// size slow and its resident figures meaningless) the same run is made on a
// smaller mesh: the same wraps, the same checks.

#include "fftShapes.h"
#include "ofAppState.h"
#include "ofLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLARN_SOAK_SMALL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLARN_SOAK_SMALL 1
#endif
#endif

namespace {

#ifdef QUILLARN_SOAK_SMALL
constexpr int kMeshLength = 1500;
#else
constexpr int kMeshLength = 15000;
#endif
constexpr int kBands = 96;
constexpr int kFills = 3; // two wraps to compare, and the fill after the second
constexpr int kBlock = 256;
constexpr int kCheckEvery = 1000;

// Resident memory in bytes, from the kernel's page counts.
long residentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) {
        return -1;
    }
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// White noise from a fixed generator: every band is loud, so every row is
// a full row of n + 4 vertices and the mesh reaches its largest size.
class Noise {
public:
    void fill(std::vector<float>& block) {
        for (float& sample : block) {
            state_ = state_ * 1664525u + 1013904223u;
            sample = static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
        }
    }

private:
    std::uint32_t state_ = 12345u;
};

struct Fill {
    std::size_t vertices = 0;
    std::size_t indices = 0;
    std::size_t vertexCapacity = 0;
    std::size_t colorCapacity = 0;
    std::size_t indexCapacity = 0;
    long resident = 0;
};

// The mesh's own promises: whole triangles, one colour per vertex, and no
// index that names a vertex past the end.
::testing::AssertionResult meshIsSound(const ofMesh& mesh) {
    if (mesh.getNumIndices() % 3 != 0) {
        return ::testing::AssertionFailure() << mesh.getNumIndices() << " indices";
    }
    if (mesh.getNumColors() != mesh.getNumVertices()) {
        return ::testing::AssertionFailure()
               << mesh.getNumColors() << " colours for " << mesh.getNumVertices() << " vertices";
    }
    const std::size_t count = mesh.getNumVertices();
    const std::vector<std::uint32_t>& indices = mesh.getIndices();
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (indices[k] >= count) {
            return ::testing::AssertionFailure()
                   << "index " << k << " is " << indices[k] << " of " << count << " vertices";
        }
    }
    return ::testing::AssertionSuccess();
}

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUILLARN_NO_AUDIO", "1", 0);
        // The run logs nothing by design; anything that does is kept.
        ofSetLogSink([this](ofLogLevel, const std::string& module, const std::string& message) {
            if (log.size() < 20) {
                log.push_back(module + ": " + message);
            }
        });
        ofkit::appState().frameNum = 0;
        shapes.setup();
        shapes.maxMeshLength = kMeshLength;
        shapes.numBins = kBands;
        shapes.sampleFrameSkip = 1;
        log.clear(); // the notice that audio input is off
    }
    void TearDown() override {
        ofSetLogSink({});
        ofkit::appState().frameNum = 0;
    }

    // One frame: a block of sound arrives, then the frame's update.
    void frame() {
        noise.fill(block);
        shapes.analyzer.fft.audioReceived(block.data(), kBlock, 1);
        shapes.update();
        ++ofkit::appState().frameNum;
    }

    fftShapes shapes;
    Noise noise;
    std::vector<float> block = std::vector<float>(kBlock);
    std::vector<std::string> log;
};

TEST_F(SoakTest, LargestMeshWrapsIntoTheSameStorage) {
    // Fill the sample window before the first frame, as a running input has.
    for (int k = 0; k < 16384 / kBlock; ++k) {
        noise.fill(block);
        shapes.analyzer.fft.audioReceived(block.data(), kBlock, 1);
    }

    std::vector<Fill> fills;
    const std::size_t fullRow = kBands + 4;
    long frames = 0;
    while (static_cast<int>(fills.size()) < kFills) {
        frame();
        ++frames;
        ASSERT_LT(frames, static_cast<long>(kFills + 1) * kMeshLength) << "the mesh never wrapped";

        if (shapes.rowCount == kMeshLength - 1) {
            // The last frame before the wrap: the mesh at its largest.
            ASSERT_TRUE(meshIsSound(shapes.mesh)) << "fill " << fills.size() + 1;
            Fill fill;
            fill.vertices = shapes.mesh.getNumVertices();
            fill.indices = shapes.mesh.getNumIndices();
            fill.vertexCapacity = shapes.mesh.getVertices().capacity();
            fill.colorCapacity = shapes.mesh.getColors().capacity();
            fill.indexCapacity = shapes.mesh.getIndices().capacity();
            fill.resident = residentBytes();
            ASSERT_EQ(fill.vertices, static_cast<std::size_t>(kMeshLength - 1) * fullRow);
            fills.push_back(fill);

            frame();
            ++frames;
            ASSERT_EQ(shapes.rowCount, 0) << "the counter did not wrap at the mesh length";
            ASSERT_EQ(shapes.mesh.getNumVertices(), 0u) << "the wrap did not clear the mesh";
        } else if (frames % kCheckEvery == 0) {
            ASSERT_TRUE(meshIsSound(shapes.mesh)) << "frame " << frames;
            ASSERT_EQ(shapes.mesh.getNumVertices(),
                      static_cast<std::size_t>(shapes.rowCount) * fullRow);
        }
        // The loudest-value history grows to the history length and stays
        // there: one entry in and one out per frame.
        ASSERT_LE(shapes.analyzer.maxHistory.size(),
                  static_cast<std::size_t>(shapes.historyLength.get()) + 1);
    }

    for (std::size_t k = 0; k < fills.size(); ++k) {
        const Fill& f = fills[k];
        RecordProperty("fill" + std::to_string(k + 1) + "_resident_kib",
                       std::to_string(f.resident / 1024));
        RecordProperty("fill" + std::to_string(k + 1) + "_vertices", std::to_string(f.vertices));
        RecordProperty("fill" + std::to_string(k + 1) + "_indices", std::to_string(f.indices));
    }
    for (std::size_t k = 1; k < fills.size(); ++k) {
        SCOPED_TRACE("fill " + std::to_string(k + 1) + " against fill 1");
        EXPECT_EQ(fills[k].vertices, fills[0].vertices);
        EXPECT_EQ(fills[k].indices, fills[0].indices);
        EXPECT_EQ(fills[k].vertexCapacity, fills[0].vertexCapacity);
        EXPECT_EQ(fills[k].colorCapacity, fills[0].colorCapacity);
        EXPECT_EQ(fills[k].indexCapacity, fills[0].indexCapacity);
#ifndef QUILLARN_SOAK_SMALL
        // A little slack for the allocator's own bookkeeping; one more
        // fill's worth of mesh would be tens of megabytes.
        EXPECT_LE(fills[k].resident, fills[0].resident + 2L * 1024 * 1024);
#endif
    }
    EXPECT_TRUE(log.empty()) << log.front();
}

} // namespace
