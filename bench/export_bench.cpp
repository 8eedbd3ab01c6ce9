// PLY export of a fully grown mesh (1.5 million vertices, 3 million
// triangles) with the kit's writer, against a plain std::ofstream writer with
// operator<< per field, in the same run. Prints both times, their ratio and
// how much the peak memory grew during the kit's export.

#include "ofColor.h"
#include "ofMesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// With 100 vertices per row this gives 15000 × 100 = 1.5 million vertices.
constexpr int kRows = 15000;
constexpr int kPerRow = 100;

// The mesh is built once, on first call, and shared by both writers; main calls this before any
// benchmark, so neither the build time nor its memory lands inside a timed export.
const ofMesh& grownMesh() {
    static const ofMesh mesh = [] {
        ofMesh m;
        for (int r = 0; r < kRows; ++r) {
            for (int i = 0; i < kPerRow; ++i) {
                const float angle = float(i) * 0.0628f;
                m.addVertex(ofVec3f(std::cos(angle) * (100.0f + float(i) * 0.37f),
                                    std::sin(angle) * 87.125f, float(r) * -2.5f));
                const float c = float((r + i) % 256) * (1.0f / 255.0f);
                m.addColor(ofFloatColor(c, 1.0f - c, 0.5f, 1.0f));
            }
        }
        // Row r is joined to row r−1 by two triangles per column; (i + 1) % kPerRow sends the last
        // column back to column 0, closing each ring. That gives 14999 × 100 × 2 = 2,999,800
        // triangles, six indices per column.
        for (int r = 1; r < kRows; ++r) {
            for (int i = 0; i < kPerRow; ++i) {
                const auto a = std::uint32_t((r - 1) * kPerRow + i);
                const auto b = std::uint32_t(r * kPerRow + i);
                const auto a1 = std::uint32_t((r - 1) * kPerRow + (i + 1) % kPerRow);
                const auto b1 = std::uint32_t(r * kPerRow + (i + 1) % kPerRow);
                for (std::uint32_t index : {a, b, a1, a1, b, b1}) {
                    m.addIndex(index);
                }
            }
        }
        return m;
    }();
    return mesh;
}

// The process id keeps concurrent runs from writing the same file.
std::string benchFile(const char* tag) {
    return "/tmp/quillarn-export-bench-" + std::to_string(::getpid()) + "-" + tag + ".ply";
}

// The straightforward writer: same layout, one stream insertion per field.
void streamWriter(const ofMesh& mesh, const std::string& path) {
    std::ofstream out(path);
    const auto& vertices = mesh.getVertices();
    const auto& colors = mesh.getColors();
    const auto& indices = mesh.getIndices();
    out << "ply" << '\n' << "format ascii 1.0" << '\n';
    out << "element vertex " << vertices.size() << '\n';
    out << "property float x\nproperty float y\nproperty float z\n";
    out << "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
    // The face count assumes whole triangles: indices.size() / 3.
    out << "element face " << indices.size() / 3 << '\n';
    out << "property list uchar int vertex_indices" << '\n' << "end_header" << '\n';
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        out << vertices[i].x << " " << vertices[i].y << " " << vertices[i].z;
        const ofFloatColor& c = colors[i];
        // Colours are stored as floats but declared as uchar properties, so each channel is
        // converted to a byte and printed as an int rather than a character.
        out << " " << int(ofkit::floatChannelToByte(c.r)) << " "
            << int(ofkit::floatChannelToByte(c.g)) << " " << int(ofkit::floatChannelToByte(c.b))
            << " " << int(ofkit::floatChannelToByte(c.a)) << '\n';
    }
    // The k + 2 bound stops before any trailing indices that do not form a full triangle.
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        out << 3 << " " << indices[k] << " " << indices[k + 1] << " " << indices[k + 2] << '\n';
    }
}

// VmHWM of this process; resetPeakRss() makes it start again from the
// current size, so the growth seen is the export's own, not the mesh build's.
long peakRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 is a starts-with test; stol then skips the spaces after the
        // six-character prefix and stops at the unit. If no such line is found, the result is -1.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

void resetPeakRss() {
    // Writing "5" to clear_refs resets the process's peak resident size; the temporary stream
    // flushes and closes at the end of this statement.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// These are filled in by the benchmarks and read by main after the run; they stay 0 when a
// benchmark is filtered out, and main prints only when both times are set.
double kitSeconds = 0.0;
double streamSeconds = 0.0;
long kitPeakGrowthKiB = 0;

void BM_KitWriter(benchmark::State& state) {
    const ofMesh& mesh = grownMesh();
    const std::string path = benchFile("kit");
    resetPeakRss();
    const long before = peakRssKiB();
    double total = 0.0;
    for (auto _ : state) {
        // Each save is timed by hand, so kitSeconds is wall time per call, independent of the
        // framework's own figures.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(mesh.save(path, false));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Being a peak, this is the largest growth over the reset baseline across all three exports,
    // not their sum.
    kitPeakGrowthKiB = peakRssKiB() - before;
    kitSeconds = total / double(state.iterations());
    state.counters["peak_growth_KiB"] = double(kitPeakGrowthKiB);
    std::remove(path.c_str());
}

void BM_StreamWriter(benchmark::State& state) {
    const ofMesh& mesh = grownMesh();
    const std::string path = benchFile("stream");
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        streamWriter(mesh, path);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    streamSeconds = total / double(state.iterations());
    std::remove(path.c_str());
}

// The kit's writer first, so its peak-memory figure is not hidden by the
// other writer's.
BENCHMARK(BM_KitWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    grownMesh();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (kitSeconds > 0.0 && streamSeconds > 0.0) {
        // The ratio divides the stream time by the kit time, so 4x means the kit's writer takes a
        // quarter of the time.
        std::printf("kit writer %.3f s, std::ofstream writer %.3f s, ratio %.2fx (goal >= 4x); "
                    "peak memory grew %ld KiB during the kit's export\n",
                    kitSeconds, streamSeconds, streamSeconds / kitSeconds, kitPeakGrowthKiB);
    }
    return 0;
}
