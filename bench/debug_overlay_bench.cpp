// Cost of the debug overlay per frame, with the drawing itself left out (the
// null renderer), and of the history graph drawn from the member history
// against the public by-value call. Every case also reports the heap
// allocations it makes per iteration.

#include "SpectrumAnalyzer.h"
#include "fftShapes.h"

#include "ofAppState.h"
#include "ofGraphics.h"

#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The steady state with the panel's defaults: 601-entry histories
// ("Norm. Vol. History Length" 600) and up to 96 bands.
void fillSteadyState(SpectrumAnalyzer& a, int bands) {
    a.numFFTBins = bands;
    a.fftPercentage = 0.14f;
    a.volumeRange = 80;
    a.loudBand = bands / 3;
    a.lowHistory.assign(601, 3.0f);
    a.midHistory.assign(601, 2.0f);
    a.highHistory.assign(601, 1.0f);
    a.superLowHistory.assign(601, 4.0f);
    a.maxHistory.assign(601, 90.0f);
    a.spectrum.assign(static_cast<std::size_t>(bands), 40.0f);
}

class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state)
        : state_(state), start_(quillarn_bench::allocations) {}
    ~AllocationCounter() {
        state_.counters["allocs/iter"] =
            benchmark::Counter(static_cast<double>(quillarn_bench::allocations - start_),
                               benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    long start_;
};

void BM_OverlayFrame(benchmark::State& state) {
    ofSetCurrentRenderer(nullptr);
    fftShapes shapes;
    shapes.setupGUI();
    fillSteadyState(shapes.analyzer, static_cast<int>(state.range(0)));
    shapes.rowCount = 4321;
    shapes.drawDebug(); // first frame: buffers reach their size
    AllocationCounter counter(state);
    for (auto _ : state) {
        shapes.drawDebug();
    }
}
BENCHMARK(BM_OverlayFrame)->Arg(32)->Arg(96);

void BM_HistoryGraphFromMember(benchmark::State& state) {
    ofSetCurrentRenderer(nullptr);
    SpectrumAnalyzer a;
    fillSteadyState(a, 32);
    a.drawHistoryGraph(ofVec3f(1080, 0, 0), FFT_RANGE_LOW);
    AllocationCounter counter(state);
    for (auto _ : state) {
        a.drawHistoryGraph(ofVec3f(1080, 0, 0), FFT_RANGE_LOW);
    }
}
BENCHMARK(BM_HistoryGraphFromMember);

void BM_HistoryGraphByValue(benchmark::State& state) {
    ofSetCurrentRenderer(nullptr);
    SpectrumAnalyzer a;
    fillSteadyState(a, 32);
    const ofColor color(0.0f, 100.0f, 255.0f, 200.0f);
    AllocationCounter counter(state);
    for (auto _ : state) {
        a.drawAvgGraph(ofVec3f(1080, 0, 0), a.lowHistory, color);
    }
}
BENCHMARK(BM_HistoryGraphByValue);

} // namespace

BENCHMARK_MAIN();
