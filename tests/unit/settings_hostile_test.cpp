// Settings files with hostile values, loaded into a running mesh builder.
// Loading checks no range, so every value a file can hold reaches the
// analyser and the mesh growth: whatever it is, hundreds of frames of loud
// sound must run without a crash, and every mesh index must name a vertex.

#include "fftShapes.h"
#include "ofAppState.h"
#include "ofLog.h"
#include "ofRecordingRenderer.h"
#include "ofUtils.h"
#include "ofXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the same unbounded allocation ends in its report
// rather than in the machine running out of memory.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=3072";
}
#endif

namespace {

std::string defaultFile() {
    std::ifstream in(fs::path(QUILLARN_TEST_DATA_DIR) / "settings" / "default.xml",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The default file with the texts of some elements replaced.
std::string editedFile(const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = defaultFile();
    for (const auto& [element, value] : edits) {
        const std::string open = "<" + element + ">";
        const auto start = text.find(open);
        const auto end = text.find("</" + element + ">");
        EXPECT_NE(start, std::string::npos) << element;
        if (start == std::string::npos || end == std::string::npos) {
            continue;
        }
        text.replace(start + open.size(), end - start - open.size(), value);
    }
    return text;
}

struct HostileFile {
    std::string name; // a test name: letters, digits, underscores
    std::vector<std::pair<std::string, std::string>> edits;
};

void PrintTo(const HostileFile& file, std::ostream* out) {
    *out << file.name;
}

// Loud synthetic sound: a few sines well above the growth gate, plus a
// little noise so that no band is exactly zero.
class LoudSound {
public:
    void feed(ofxEasyFft& fft, int blocks) {
        float block[256];
        for (int b = 0; b < blocks; ++b) {
            for (float& sample : block) {
                const double t = static_cast<double>(n_++) / 48000.0;
                noise_ = noise_ * 1664525u + 1013904223u;
                sample = static_cast<float>(40.0 * std::sin(2.0 * M_PI * 110.0 * t) +
                                            25.0 * std::sin(2.0 * M_PI * 880.0 * t) +
                                            10.0 * std::sin(2.0 * M_PI * 5000.0 * t)) +
                         static_cast<float>(noise_ >> 8) / 16777216.0f - 0.5f;
            }
            fft.audioReceived(block, 256, 1);
        }
    }

private:
    std::uint64_t n_ = 0;
    std::uint32_t noise_ = 1;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class HostileSettings : public ::testing::TestWithParam<HostileFile> {
protected:
    // A value that makes the program allocate without bound must fail this
    // test with std::bad_alloc, not take the machine's memory down with it.
    // (Sanitizers reserve address space of their own and have their own
    // allocation limits.)
    static void SetUpTestSuite() {
        if (!kSanitized) {
            rlimit limit{};
            limit.rlim_cur = rlim_t(4) << 30;
            limit.rlim_max = RLIM_INFINITY;
            setrlimit(RLIMIT_AS, &limit);
        }
    }

    void SetUp() override {
        char pattern[] = "/tmp/quillarn-hostile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ofSetDataPathRoot(folder_.string());
        // The kit's warnings about bad values are expected; keep the console clear.
        ofSetLogSink([](ofLogLevel, const std::string&, const std::string&) {});
        ofkit::appState().frameNum = 0;
        shapes.setup();
        panel.setName("Parameters");
        panel.add(shapes.parameters);
    }
    void TearDown() override {
        ofSetLogSink({});
        ofkit::appState().frameNum = 0;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void load(const std::string& text) {
        std::ofstream(folder_ / "settings.xml", std::ios::binary) << text;
        ofXml xml;
        ASSERT_TRUE(xml.load("settings.xml"));
        xml.deserialize(panel);
    }

    // One turn of the frame loop as the application runs it.
    void frame(int number) {
        sound.feed(shapes.analyzer.fft, 4);
        ofkit::appState().frameNum = number;
        shapes.update();
        shapes.draw();
    }

    void expectSoundMesh() {
        const ofMesh& mesh = shapes.mesh;
        ASSERT_EQ(mesh.getNumColors(), mesh.getNumVertices());
        ASSERT_EQ(mesh.getNumIndices() % 3, 0u);
        for (std::uint32_t index : mesh.getIndices()) {
            ASSERT_LT(index, mesh.getNumVertices());
        }
    }

    fftShapes shapes;
    ofParameterGroup panel;
    LoudSound sound;
    ofScopedRecording recording;

private:
    fs::path folder_;
};

TEST_P(HostileSettings, EveryShapeGrowsSafely) {
    load(editedFile(GetParam().edits));
    // Every layout, the ring and one selector value beyond it; each change of
    // shape clears the mesh, so each gets its own run of rows.
    int number = 0;
    for (int shape = 0; shape <= 9; ++shape) {
        SCOPED_TRACE("Select Type " + std::to_string(shape));
        shapes.shapeType = shape;
        for (int i = 0; i < 40; ++i) {
            frame(++number);
            recording.renderer.clear();
        }
        expectSoundMesh();
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Loading the same hostile file again while running, after rows exist.
TEST_P(HostileSettings, LoadingWhileRunningKeepsTheMeshSound) {
    int number = 0;
    for (int i = 0; i < 60; ++i) {
        frame(++number);
        recording.renderer.clear();
    }
    load(editedFile(GetParam().edits));
    for (int i = 0; i < 240; ++i) {
        frame(++number);
        recording.renderer.clear();
    }
    expectSoundMesh();
}

const HostileFile kHostileFiles[] = {
    {"Defaults", {}},
    {"BinsZero", {{"Num_FFT_Bins", "0"}}},
    {"BinsNegative", {{"Num_FFT_Bins", "-5"}}},
    {"BinsOne", {{"Num_FFT_Bins", "1"}}},
    {"BinsMoreThanTheSpectrum", {{"Num_FFT_Bins", "9000"}}},
    {"BinsHuge", {{"Num_FFT_Bins", "2147483647"}}},
    {"FrameSkipZero", {{"Sample_frame_skip", "0"}}},
    {"FrameSkipNegative", {{"Sample_frame_skip", "-3"}}},
    {"FrameSkipMinimum", {{"Sample_frame_skip", "-2147483648"}}},
    {"MeshLengthZero", {{"Max_Mesh_Length", "0"}}},
    {"MeshLengthNegative", {{"Max_Mesh_Length", "-10"}}},
    {"MeshLengthOne", {{"Max_Mesh_Length", "1"}}},
    {"TimeStepZero", {{"Space_btwn_time_pts", "0"}}},
    {"TimeStepNegative", {{"Space_btwn_time_pts", "-7"}}},
    {"TimeStepHuge", {{"Space_btwn_time_pts", "2147483647"}}},
    {"SpacingZero", {{"Mesh_Spacing_Width", "0"}}},
    {"SpacingNegative", {{"Mesh_Spacing_Width", "-3"}}},
    {"FractionZero", {{"Percentage_of_FFT", "0"}}},
    {"FractionNegative", {{"Percentage_of_FFT", "-0.5"}}},
    {"FractionAboveOne", {{"Percentage_of_FFT", "1.5"}}},
    {"FractionHuge", {{"Percentage_of_FFT", "3e38"}}},
    {"FractionTiny", {{"Percentage_of_FFT", "1e-30"}}},
    {"HistoryZero", {{"Norm._Vol._History_Length", "0"}}},
    {"HistoryNegative", {{"Norm._Vol._History_Length", "-600"}}},
    {"HistoryHuge", {{"Norm._Vol._History_Length", "2147483647"}}},
    {"VolumeZero", {{"Max_Volume", "0"}}},
    {"VolumeNegative", {{"Max_Volume", "-80"}}},
    {"VolumeHuge", {{"Max_Volume", "2147483647"}}},
    {"NormalisedVolumeZero", {{"Normalize_over_history", "1"}, {"Max_Volume", "0"}}},
    {"NormalisedHistoryZero",
     {{"Normalize_over_history", "1"}, {"Norm._Vol._History_Length", "0"}}},
    {"NormalisedHistoryNegative",
     {{"Normalize_over_history", "1"}, {"Norm._Vol._History_Length", "-1"}}},
    {"SpikeSizeZero", {{"Max_Spike_Size", "0"}}},
    {"ThicknessExtreme", {{"Thickness", "-2147483648"}}},
    {"RadiusAndSpeedExtreme",
     {{"Spin_Radius", "3e38"}, {"Spin_Speed", "-3e38"}, {"Rad_To_Spike", "3e38"}}},
    {"ScaleZero", {{"Scale_Mesh", "0"}, {"Spike_Scale_Factor", "0"}}},
    {"EverythingZero",
     {{"Num_FFT_Bins", "0"},
      {"Sample_frame_skip", "0"},
      {"Max_Mesh_Length", "0"},
      {"Space_btwn_time_pts", "0"},
      {"Mesh_Spacing_Width", "0"},
      {"Percentage_of_FFT", "0"},
      {"Norm._Vol._History_Length", "0"},
      {"Max_Volume", "0"},
      {"Max_Spike_Size", "0"}}},
    {"EverythingNegative",
     {{"Num_FFT_Bins", "-1"},
      {"Sample_frame_skip", "-1"},
      {"Max_Mesh_Length", "-1"},
      {"Space_btwn_time_pts", "-1"},
      {"Mesh_Spacing_Width", "-1"},
      {"Percentage_of_FFT", "-1"},
      {"Norm._Vol._History_Length", "-1"},
      {"Max_Volume", "-1"},
      {"Max_Spike_Size", "-1"}}},
};

INSTANTIATE_TEST_SUITE_P(Files, HostileSettings, ::testing::ValuesIn(kHostileFiles),
                         [](const ::testing::TestParamInfo<HostileFile>& info) {
                             return info.param.name;
                         });

} // namespace
