// The export's file names and the export itself without a display: the
// dialog answers like "Cancel", and the mesh lands in the data folder.

#include "LogCapture.h"
#include "fftShapes.h"
#include "fftShapes_export.h"
#include "ofLog.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ExportNameTest : public ::testing::Test {
protected:
    LogCapture log;
};

struct NameCase {
    const char* answer;
    const char* name;
    bool warned;
};

TEST_F(ExportNameTest, AnswerAndTimeMakeTheName) {
    const NameCase cases[] = {
        {"my song", "my song 1700000000123.ply", false},
        {"", "mesh_stuff_1700000000123.ply", false},
        // A single blank is text: the name starts with two blanks.
        {" ", "  1700000000123.ply", false},
        {"  padded  ", "  padded   1700000000123.ply", false},
        {"Cancel", "Cancel 1700000000123.ply", false},
        {"Motörhead – Ace", "Motörhead – Ace 1700000000123.ply", false},
        // Inside the data folder: a sub-folder, kept as typed.
        {"live/set one", "live/set one 1700000000123.ply", false},
        {"a/./b", "a/./b 1700000000123.ply", false},
        {"..hidden", "..hidden 1700000000123.ply", false},
        {"dots...", "dots... 1700000000123.ply", false},
        // A last ".." is followed by the time stamp, so it names a file.
        {"..", ".. 1700000000123.ply", false},
        {"x/..", "x/.. 1700000000123.ply", false},
        {"a/b/..", "a/b/.. 1700000000123.ply", false},
        // Titles that would leave the data folder stay in it.
        {"../outside", ".._outside 1700000000123.ply", true},
        {"a/../../b", "a_.._.._b 1700000000123.ply", true},
        {"x/../..", "x_.._.. 1700000000123.ply", true},
        {"../", ".._ 1700000000123.ply", true},
        {"/etc/passwd", "_etc_passwd 1700000000123.ply", true},
        {"/", "_ 1700000000123.ply", true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        log.lines.clear();
        EXPECT_EQ(exportFileName(c.answer, 1700000000123ull), c.name);
        if (c.warned) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].level, OF_LOG_WARNING);
            // The warning names the title, says what was done and gives the result.
            const std::string& message = log.lines[0].message;
            EXPECT_NE(message.find(std::string("\"") + c.answer + "\""), std::string::npos)
                << message;
            EXPECT_NE(message.find("each '/' is replaced by '_'"), std::string::npos) << message;
            const std::string safe(c.name, std::strlen(c.name) - std::strlen(" 1700000000123.ply"));
            EXPECT_NE(message.find("\"" + safe + "\""), std::string::npos) << message;
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

TEST_F(ExportNameTest, TimeIsPlainDecimalDigits) {
    EXPECT_EQ(exportFileName("", 0), "mesh_stuff_0.ply");
    EXPECT_EQ(exportFileName("t", 18446744073709551615ull), "t 18446744073709551615.ply");
    EXPECT_EQ(exportFileName("t", 1000000), "t 1000000.ply");
}

TEST_F(ExportNameTest, NameStaysInsideTheDataFolder) {
    const char* answers[] = {"../up",   "../../up", "a/../../up", "/tmp/abs", "..",
                             "x/../..", "x/..",     "a/b/../..",  "../"};
    const fs::path root = fs::path("/data/root/");
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        const fs::path resolved = (root / exportFileName(answer, 5)).lexically_normal();
        const fs::path inside = resolved.lexically_relative("/data/root");
        ASSERT_FALSE(inside.empty());
        EXPECT_NE(*inside.begin(), fs::path("..")) << resolved;
        EXPECT_NE(resolved.filename(), fs::path("..")) << resolved;
    }
}

// Without a display the dialog answers like "Cancel".
class ExportWithoutDisplay : public ExportNameTest {
protected:
    void SetUp() override {
        ExportNameTest::SetUp();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        char pattern[] = "/tmp/quillarn-export-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ofSetDataPathRoot(folder.string());
        shapes.setupGUI();
        for (int i = 0; i < 7; ++i) {
            shapes.mesh.addVertex(ofVec3f(float(i), 2.0f, -1.0f));
            shapes.mesh.addColor(ofFloatColor(1.0f, 0.5f, 0.0f, 1.0f));
        }
        for (std::uint32_t i : {0u, 1u, 2u, 3u, 4u, 5u}) {
            shapes.mesh.addIndex(i);
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
        ExportNameTest::TearDown();
    }

    std::vector<fs::path> exported() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path folder;
    fftShapes shapes;
};

TEST_F(ExportWithoutDisplay, ExportGoesOnUnderTheDefaultName) {
    const std::uint64_t before = ofGetSystemTime();
    shapes.saveToFile();
    const std::uint64_t after = ofGetSystemTime();

    const std::vector<fs::path> files = exported();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, std::regex("mesh_stuff_([1-9][0-9]*)\\.ply")))
        << name;
    const std::uint64_t stamp = std::stoull(match[1].str());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);

    std::ifstream in(files[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("element vertex 7\n"), std::string::npos);
    EXPECT_NE(text.str().find("element face 2\n"), std::string::npos);
    EXPECT_NE(text.str().find("\n6 2 -1 255 127 0 255\n3 0 1 2\n3 3 4 5\n"), std::string::npos);

    // The missing display is said once, as an error.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, OF_LOG_ERROR);
}

TEST_F(ExportWithoutDisplay, TwoExportsWriteTwoFilesAndLeaveTheMeshAlone) {
    const std::vector<ofVec3f> vertices = shapes.mesh.getVertices();
    const std::vector<std::uint32_t> indices = shapes.mesh.getIndices();
    const std::uint64_t generation = shapes.mesh.getGeneration();
    shapes.saveToFile();
    // A new millisecond, so the second name differs.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    shapes.saveToFile();
    EXPECT_EQ(exported().size(), 2u);
    EXPECT_EQ(shapes.mesh.getVertices(), vertices);
    EXPECT_EQ(shapes.mesh.getIndices(), indices);
    EXPECT_EQ(shapes.mesh.getGeneration(), generation);
}

} // namespace
