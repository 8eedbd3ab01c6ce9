// One frame's own CPU cost with the largest mesh the panel allows (15000 rows
// of 100 vertices: 1.5 million vertices, about 9 million indices) against a
// nearly empty mesh, in the same run: the mesh builder's update with its FFT,
// analysis and new row, then bringing the mesh's GPU buffers up to date. The
// rasterisation is not part of it, nor are the rare frames in which a GPU
// buffer doubles (see bufferGrowth). Compare the two times; the
// "upload_bytes" counter is what one frame sends to the GPU (one row's worth
// while the mesh grows). With a display the buffers are real GL buffers;
// without one only the upload bookkeeping runs.

#include "fftShapes.h"
#include "ofAppGLFWWindow.h"
#include "ofAppState.h"
#include "ofMeshBuffers.h"
#include "ofMeshUploadPlan.h"

#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
constexpr int kBands = 96; // 100 vertices per row with both edge pairs
constexpr int kBlock = 256;

// A loud sine, so that every frame's loudest band passes the row threshold.
struct Tone {
    std::vector<float> block = std::vector<float>(kBlock);
    double phase = 0.0;
    void feed(ofxEasyFft& fft, int blocks) {
        for (int b = 0; b < blocks; ++b) {
            for (float& s : block) {
                s = float(0.5 * std::sin(phase));
                phase += 2.0 * 3.14159265358979 * 440.0 / 48000.0;
            }
            fft.audioReceived(block.data(), kBlock, 1);
        }
    }
};

struct Display {
    std::unique_ptr<ofAppGLFWWindow> window;
    Display() {
        if (std::getenv("DISPLAY")) {
            window = std::make_unique<ofAppGLFWWindow>();
            std::string error;
            if (!window->open(64, 64, error)) {
                window.reset();
            }
        }
    }
};

Display& display() {
    static Display d;
    return d;
}

void frame(benchmark::State& state, int rowsBefore, int meshLength, bool afterWrap = false) {
    setenv("QUILLARN_NO_AUDIO", "1", 1);
    const bool gl = display().window != nullptr;
    auto shapes = std::make_unique<fftShapes>();
    shapes->setup();
    shapes->numBins = kBands;
    shapes->sampleFrameSkip = 1;
    shapes->shapeType = int(SHAPE_DISC);
    // No wrap while measuring the full mesh; a short one keeps the small
    // mesh small. Parameters are not clamped, so the limit may pass the
    // panel's range.
    shapes->maxMeshLength = meshLength;
    ofkit::appState().frameNum = 0;

    Tone tone;
    tone.feed(shapes->analyzer.fft, 16384 / kBlock);
    std::unique_ptr<ofkit::MeshBuffers> buffers;
    if (gl) {
        buffers = std::make_unique<ofkit::MeshBuffers>();
    }
    ofkit::MeshUploadPlanner planner;
    auto bringUp = [&]() -> std::size_t {
        if (buffers) {
            buffers->upload(shapes->mesh);
            return buffers->lastUploadBytes();
        }
        planner.plan(shapes->mesh);
        return planner.lastUploadBytes();
    };

    // The first update computes the bands that the rows before it reuse.
    // The buffers follow row by row, as in the program, so that they have
    // grown the way they do there and keep the same headroom.
    shapes->update();
    bringUp();
    if (afterWrap) {
        // The program's steady state: the mesh has filled and wrapped once,
        // so its storage (and the buffers) are already at full size and the
        // pages behind them already touched.
        shapes->maxMeshLength = rowsBefore;
        for (int i = 1; i <= rowsBefore; ++i) {
            shapes->buildMainShape();
            bringUp();
        }
        shapes->maxMeshLength = meshLength;
    }
    for (int i = 1; i < rowsBefore; ++i) {
        shapes->buildMainShape();
        bringUp();
    }

    std::size_t bytes = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // The sound that arrives during one frame at 60 fps.
        tone.feed(shapes->analyzer.fft, 3);
        shapes->update();
        bytes += bringUp();
        ++frames;
    }
    if (gl) {
        glFinish();
    }
    state.counters["vertices"] = double(shapes->mesh.getNumVertices());
    state.counters["upload_bytes"] = frames ? double(bytes) / double(frames) : 0.0;
    state.counters["gl"] = gl ? 1.0 : 0.0;
    buffers.reset();
}

void fullMesh(benchmark::State& state) {
    frame(state, 15000, 1000000);
}
// The largest mesh again, after it has wrapped once: growing into storage
// that is already there, as every fill after the first does.
void fullMeshAfterWrap(benchmark::State& state) {
    frame(state, 14400, 1000000, true);
}
void nearlyEmptyMesh(benchmark::State& state) {
    frame(state, 0, 10);
}

// The one frame in which the buffers of a mesh of 1.5 million vertices
// double: a new buffer of twice the size and a copy inside the GPU. It
// happens about once per doubling of the mesh, never after the mesh first
// wrapped (a cleared mesh keeps the buffers).
void fillMesh(ofMesh& mesh, std::size_t vertices) {
    mesh.clear();
    for (std::size_t i = 0; i < vertices; ++i) {
        mesh.addVertex(ofVec3f(float(i), 0, 0));
        mesh.addColor(ofFloatColor(1, 1, 1, 1));
    }
    for (std::size_t i = 0; i < 6 * vertices; ++i) {
        mesh.addIndex(std::uint32_t(i % vertices));
    }
}

void bufferGrowth(benchmark::State& state) {
    if (!display().window) {
        state.SkipWithError("needs a display for real GL buffers");
        return;
    }
    ofMesh mesh;
    for (auto _ : state) {
        state.PauseTiming();
        fillMesh(mesh, 1500000);
        ofkit::MeshBuffers buffers;
        buffers.upload(mesh); // exactly full
        mesh.addVertex(ofVec3f(0, 0, 0));
        mesh.addColor(ofFloatColor(1, 1, 1, 1));
        mesh.addIndex(0);
        glFinish();
        state.ResumeTiming();
        buffers.upload(mesh); // grows all three
        glFinish();
    }
}
} // namespace

// A fixed number of frames, so the full mesh grows by the same few rows in
// every run.
BENCHMARK(nearlyEmptyMesh)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(fullMesh)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(fullMeshAfterWrap)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(nearlyEmptyMesh)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(bufferGrowth)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
