// One row of the largest band count the panel offers (96), laid out by each
// of the eight layouts, main-vertex colours included: the per-frame cost of
// a built row before it is joined.

#include "fftShapes.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

using Layout = void (fftShapes::*)(int, float, int);

void layoutRow(benchmark::State& state, Layout layout) {
    fftShapes shapes;
    shapes.setupGUI();
    const int bands = 96;
    shapes.analyzer.numFFTBins = bands;
    shapes.analyzer.spectrum.assign(static_cast<std::size_t>(bands), 37.0f);
    shapes.analyzer.loudBand = 5;
    shapes.timeFraction = 0.37f;
    shapes.rowCount = 3700;
    const int spacing = shapes.meshSpacingWidth;

    int rows = 0;
    for (auto _ : state) {
        // Keep the mesh at a realistic size without letting it grow unbounded.
        if (++rows == 1000) {
            rows = 0;
            shapes.mesh.clear();
        }
        for (int b = 0; b < bands; ++b) {
            (shapes.*layout)(b * spacing, 18.5f, 3700);
        }
        benchmark::DoNotOptimize(shapes.mesh.getVertices().data());
    }
    state.SetItemsProcessed(state.iterations() * bands);
}

BENCHMARK_CAPTURE(layoutRow, disc, &fftShapes::makeDisc);
BENCHMARK_CAPTURE(layoutRow, spring, &fftShapes::makeSpring);
BENCHMARK_CAPTURE(layoutRow, plane, &fftShapes::makePlane);
BENCHMARK_CAPTURE(layoutRow, circular, &fftShapes::makeCircular);
BENCHMARK_CAPTURE(layoutRow, spiral, &fftShapes::makeSpiral);
BENCHMARK_CAPTURE(layoutRow, curvy, &fftShapes::makeCurvy);
BENCHMARK_CAPTURE(layoutRow, spire, &fftShapes::makeSpire);
BENCHMARK_CAPTURE(layoutRow, wavy_disc, &fftShapes::makeWavyDisc);

} // namespace

BENCHMARK_MAIN();
