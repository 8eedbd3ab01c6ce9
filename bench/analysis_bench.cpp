// Cost of one analysis step against the bare transform it is built on, and
// of the audio thread's block handler, with a count of the heap allocations
// each makes. Run: analysis_bench [--benchmark_repetitions=5]. At the end it
// prints "analyser update / bare transform" (goal: at most 1.5) and the
// allocations per audio block (goal: 0).

#include "SpectrumAnalyzer.h"
#include "ofLog.h"
#include "ofSoundStream.h"

#include "CountingAllocator.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 16384;
constexpr int kBlock = 256;

std::vector<float> sineBlock(long first, int frames) {
    std::vector<float> block(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        block[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 150.0 *
                                                      static_cast<double>(first + i) / kSize));
    }
    return block;
}

void fillWithSine(ofxEasyFft& fft) {
    for (long start = 0; start < kSize; start += kBlock) {
        auto block = sineBlock(start, kBlock);
        fft.audioReceived(block.data(), kBlock, 1);
    }
}

// The reference: the transform alone, planned as the front end plans it.
void BM_BareTransform(benchmark::State& state) {
    float* in = fftwf_alloc_real(kSize);
    fftwf_complex* out = fftwf_alloc_complex(kSize / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kSize, in, out, FFTW_ESTIMATE);
    auto signal = sineBlock(0, kSize);
    std::copy(signal.begin(), signal.end(), in);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}
BENCHMARK(BM_BareTransform);

// The front end alone: locked copy out, window, transform, magnitudes.
void BM_FrontEndUpdate(benchmark::State& state) {
    ofxEasyFft fft;
    fft.setUseNormalization(false);
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    fillWithSine(fft);
    const long before = quillarn_bench::allocations.load();
    for (auto _ : state) {
        fft.update();
        benchmark::DoNotOptimize(fft.getBins().data());
    }
    state.counters["allocs/update"] =
        benchmark::Counter(static_cast<double>(quillarn_bench::allocations.load() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrontEndUpdate);

// One analyser update as a frame runs it: front end, history trim, bands,
// mean of the loudest-value history.
void BM_AnalyzerUpdate(benchmark::State& state) {
    SpectrumAnalyzer analyzer;
    analyzer.setup();
    analyzer.setHistorySize(600);
    fillWithSine(analyzer.fft);
    for (int i = 0; i < 700; ++i) {
        analyzer.update(); // histories at their steady length
    }
    for (auto _ : state) {
        analyzer.update();
        benchmark::DoNotOptimize(analyzer.loudestValue);
    }
}
BENCHMARK(BM_AnalyzerUpdate);

// The audio thread's work per 256-sample block, called directly.
void BM_AudioBlock(benchmark::State& state) {
    ofxEasyFft fft;
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    auto block = sineBlock(0, kBlock);
    const long before = quillarn_bench::allocations.load();
    for (auto _ : state) {
        fft.audioReceived(block.data(), kBlock, 1);
        benchmark::ClobberMemory();
    }
    state.counters["allocs/block"] =
        benchmark::Counter(static_cast<double>(quillarn_bench::allocations.load() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AudioBlock);

// The same block arriving as the device delivers it: through the stream's
// callback entry, its over/underflow flag and the input hook.
class InertBackend : public ofSoundStreamBackend {
public:
    std::vector<std::string> listDevices() override { return {}; }
    bool open(const ofSoundStreamSettings&, ofSoundBlockSink& stream, std::string&) override {
        opened = &stream;
        return true;
    }
    void close() override {}
    static ofSoundBlockSink* opened;
};
ofSoundBlockSink* InertBackend::opened = nullptr;

void BM_AudioBlockThroughStream(benchmark::State& state) {
    ofSetSoundStreamBackendFactory([] { return std::make_unique<InertBackend>(); });
    ofxEasyFft fft;
    fft.setup(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    ofSetSoundStreamBackendFactory(nullptr);
    ofSoundBlockSink* stream = InertBackend::opened;
    auto block = sineBlock(0, kBlock);
    const long before = quillarn_bench::allocations.load();
    bool xrun = false;
    for (auto _ : state) {
        stream->deliverBlock(block.data(), kBlock, 1, xrun);
        xrun = !xrun; // the flag path must not allocate either
        benchmark::ClobberMemory();
    }
    state.counters["allocs/block"] =
        benchmark::Counter(static_cast<double>(quillarn_bench::allocations.load() - before),
                           benchmark::Counter::kAvgIterations);
    ofSetLogLevel(OF_LOG_ERROR); // the pending over/underflow line is expected
    fft.update();
    ofSetLogLevel(OF_LOG_NOTICE);
}
BENCHMARK(BM_AudioBlockThroughStream);

// Keeps the median time per benchmark when repetitions give one, else the
// fastest run, and the allocation counters, for the summary lines.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    medians[name] = run.GetAdjustedRealTime();
                    for (const auto& counter : run.counters) {
                        counters[name + " " + counter.first] = counter.second.value;
                    }
                }
                continue;
            }
            if (run.iterations == 0) {
                continue;
            }
            const double time = run.GetAdjustedRealTime();
            auto found = fastest.find(name);
            if (found == fastest.end() || time < found->second) {
                fastest[name] = time;
            }
            for (const auto& counter : run.counters) {
                counters[name + " " + counter.first] = counter.second.value;
            }
        }
    }
    // Medians where there are any, fastest runs for the rest.
    std::map<std::string, double> times() const {
        std::map<std::string, double> result = fastest;
        for (const auto& median : medians) {
            result[median.first] = median.second;
        }
        return result;
    }
    std::map<std::string, double> fastest;
    std::map<std::string, double> medians;
    std::map<std::string, double> counters;
};

} // namespace

int main(int argc, char** argv) {
    // No sound card is needed or wanted: the front end runs on fed blocks.
    setenv("QUILLARN_NO_AUDIO", "1", 1);
    ofSetLogLevel(OF_LOG_WARNING);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto t = reporter.times();
    if (t.count("BM_BareTransform") && t.count("BM_AnalyzerUpdate")) {
        std::printf("analyser update / bare transform: %.2f (goal <= 1.5)\n",
                    t.at("BM_AnalyzerUpdate") / t.at("BM_BareTransform"));
    }
    if (t.count("BM_BareTransform") && t.count("BM_FrontEndUpdate")) {
        std::printf("front end update / bare transform: %.2f\n",
                    t.at("BM_FrontEndUpdate") / t.at("BM_BareTransform"));
    }
    for (const auto& counter : reporter.counters) {
        std::printf("%s: %g\n", counter.first.c_str(), counter.second);
    }
    return 0;
}
