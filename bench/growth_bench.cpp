// One built row through the whole row step (96 bands, layout, colours and
// joins), with the mesh kept small and with it growing towards the largest
// size the panel allows (15000 rows), where appending reallocates.

#include "fftShapes.h"
#include "ofAppState.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

void prepare(fftShapes& shapes, int type, int maxMeshLength) {
    shapes.setupGUI();
    shapes.sampleFrameSkip = 1;
    shapes.shapeType = type;
    shapes.maxMeshLength = maxMeshLength;
    const int bands = 96;
    shapes.analyzer.numFFTBins = bands;
    shapes.analyzer.spectrum.assign(static_cast<std::size_t>(bands), 37.0f);
    shapes.analyzer.loudestValue = 50.0f;
    shapes.analyzer.loudBand = 5;
    ofkit::appState().frameNum = 0;
}

void rowStep(benchmark::State& state, int type) {
    fftShapes shapes;
    // Wraps every 200 rows, so the mesh stays at a typical size.
    prepare(shapes, type, 200);
    for (auto _ : state) {
        shapes.buildMainShape();
        benchmark::DoNotOptimize(shapes.mesh.getIndices().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(rowStep, disc, static_cast<int>(SHAPE_DISC));
BENCHMARK_CAPTURE(rowStep, plane, static_cast<int>(SHAPE_PLANE));
BENCHMARK_CAPTURE(rowStep, ring, static_cast<int>(SHAPE_STAFF));

// The whole life of the largest mesh, 14999 rows, then its wrap.
void fullMesh(benchmark::State& state) {
    for (auto _ : state) {
        fftShapes shapes;
        prepare(shapes, SHAPE_DISC, 15000);
        for (int row = 0; row < 15000; ++row) {
            shapes.buildMainShape();
        }
        benchmark::DoNotOptimize(shapes.mesh.getNumVertices());
    }
    state.SetItemsProcessed(state.iterations() * 15000);
}
BENCHMARK(fullMesh)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
