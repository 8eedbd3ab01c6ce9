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

// Every row uses the time stamp 1700000000123, so a name is the answer, one blank and the stamp
// with ".ply"; an empty answer instead takes the prefix "mesh_stuff_" with no blank. Answers that
// stay inside the data folder are kept byte for byte, even with "." or ".." parts, while those
// that could leave it have each '/' turned into '_' and log exactly one warning.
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
        // Cleared per row so the count checked below covers only this row's call.
        log.lines.clear();
        EXPECT_EQ(exportFileName(c.answer, 1700000000123ull), c.name);
        if (c.warned) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].level, OF_LOG_WARNING);
            // The warning names the title, says what was done and gives the result.
            const std::string& message = log.lines[0].message;
            // The answer is quoted as typed, before any rewriting.
            EXPECT_NE(message.find(std::string("\"") + c.answer + "\""), std::string::npos)
                << message;
            EXPECT_NE(message.find("each '/' is replaced by '_'"), std::string::npos) << message;
            // The rewritten title is the expected name less the 18-byte stamp suffix: ".._outside
            // 1700000000123.ply" gives ".._outside", and "/" gives "_".
            const std::string safe(c.name, std::strlen(c.name) - std::strlen(" 1700000000123.ply"));
            EXPECT_NE(message.find("\"" + safe + "\""), std::string::npos) << message;
        } else {
            // A title kept as typed must log nothing at any level.
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

// `text` written `times` times in a row.
std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t k = 0; k < times; ++k) {
        all += text;
    }
    return all;
}

// True when `text` is whole UTF-8 characters: each lead byte is followed by
// as many continuation bytes (10xxxxxx) as it announces, and no more.
bool isWholeUtf8(const std::string& text) {
    std::size_t k = 0;
    while (k < text.size()) {
        const auto lead = static_cast<unsigned char>(text[k]);
        // The top bits of the lead byte give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is
        // 3 and 11110xxx is 4. For example 0xC3 >> 5 is 6, so é takes two bytes. A stray
        // continuation byte or a byte from 0xF8 up gives 0 and fails.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x06 ? 2
                                   : (lead >> 4) == 0x0E ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // A sequence cut off by the end of the text also fails.
        if (length == 0 || k + length > text.size()) {
            return false;
        }
        for (std::size_t j = k + 1; j < k + length; ++j) {
            // Masking with 0xC0 keeps the top two bits, which must be 10 in every continuation
            // byte.
            if ((static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                return false;
            }
        }
        k += length;
    }
    return true;
}

// Splits on every '/', keeping empty parts: "/a" gives {"", "a"}, "a/" gives {"a", ""}, and text
// with no '/' gives itself as the only part.
std::vector<std::string> pathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = path.find('/'); end != std::string::npos; end = path.find('/', start)) {
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(path.substr(start));
    return parts;
}

// 18 bytes: a blank, thirteen digits and ".ply". This is why a last part may keep at most 237 of
// the 255 bytes.
const std::string kStampSuffix = " 1700000000123.ply";

// `folder` picks the folder wording, where the part alone may take 255 bytes, or the last-part
// wording, where the suffix counts too. `part` is the part before shortening and `result` is what
// is left of it.
struct Shortening {
    bool folder;
    std::string part;
    std::string result;
};

// The warning for one shortened part, word for word.
std::string shorteningWarning(const Shortening& s) {
    const std::string bytes = std::to_string(s.part.size());
    if (s.folder) {
        return "saveToFile(): the title's folder part \"" + s.part + "\" is " + bytes +
               " bytes, but a folder name takes at most 255 bytes; it is shortened to \"" +
               s.result + "\"";
    }
    return "saveToFile(): the title's last part \"" + s.part + "\" is " + bytes +
           " bytes, but a file name takes at most 255 bytes, \"" + kStampSuffix +
           "\" included; it is shortened to \"" + s.result + "\"";
}

struct LongTitleCase {
    const char* tries;
    std::string answer;
    std::string name;
    // After the safe-title warning, if any: one warning per shortened part.
    bool leavesTheDataFolder;
    std::vector<Shortening> shortened;
};

TEST_F(ExportNameTest, PartsTooLongForTheFileSystemAreShortened) {
    const std::string a300 = std::string(300, 'a');
    const std::string e = "\xc3\xa9";            // é, two bytes
    const std::string euro = "\xe2\x82\xac";     // €, three bytes
    const std::string clef = "\xf0\x9d\x84\x9e"; // 𝄞, four bytes
    // 255 bytes less the 18 of " 1700000000123.ply".
    const std::string a237 = std::string(237, 'a');
    // Byte counts behind the cuts: 150 é make 300 bytes and 118 of them fill 236. 79 euro signs
    // fill exactly 237. 63 clefs fill 252. In the last row the rewrite gives 3 + 200 + 1 + 100 =
    // 304 bytes, and 237 keeps 33 of the b's.
    const LongTitleCase cases[] = {
        {"300 ASCII letters", a300, a237 + kStampSuffix, false, {{false, a300, a237}}},
        // 237 would split the 119th letter: the cut backs off to 236 bytes.
        {"150 two-byte letters",
         repeated(e, 150),
         repeated(e, 118) + kStampSuffix,
         false,
         {{false, repeated(e, 150), repeated(e, 118)}}},
        {"three-byte letters ending on the limit",
         repeated(euro, 100),
         repeated(euro, 79) + kStampSuffix,
         false,
         {{false, repeated(euro, 100), repeated(euro, 79)}}},
        {"a title that just fits", a237, a237 + kStampSuffix, false, {}},
        {"a title a byte too long",
         std::string(238, 'a'),
         a237 + kStampSuffix,
         false,
         {{false, std::string(238, 'a'), a237}}},
        {"a too-long folder part",
         a300 + "/song",
         std::string(255, 'a') + "/song" + kStampSuffix,
         false,
         {{true, a300, std::string(255, 'a')}}},
        {"a folder part that just fits",
         std::string(255, 'a') + "/song",
         std::string(255, 'a') + "/song" + kStampSuffix,
         false,
         {}},
        // 255 is the fourth byte of the 64th letter: three bytes back off.
        {"four-byte letters in a folder part",
         repeated(clef, 75) + "/song",
         repeated(clef, 63) + "/song" + kStampSuffix,
         false,
         {{true, repeated(clef, 75), repeated(clef, 63)}}},
        {"a too-long folder and last part",
         a300 + "/" + std::string(300, 'b'),
         std::string(255, 'a') + "/" + std::string(237, 'b') + kStampSuffix,
         false,
         {{true, a300, std::string(255, 'a')},
          {false, std::string(300, 'b'), std::string(237, 'b')}}},
        {"a short folder before a too-long last part",
         "live/" + a300,
         "live/" + a237 + kStampSuffix,
         false,
         {{false, a300, a237}}},
        // The safe-title rewrite merges short parts into one too long.
        {"a title leaving the data folder",
         "../" + std::string(200, 'a') + "/" + std::string(100, 'b'),
         ".._" + std::string(200, 'a') + "_" + std::string(33, 'b') + kStampSuffix,
         true,
         {{false, ".._" + std::string(200, 'a') + "_" + std::string(100, 'b'),
           ".._" + std::string(200, 'a') + "_" + std::string(33, 'b')}}},
    };
    for (const LongTitleCase& c : cases) {
        SCOPED_TRACE(c.tries);
        log.lines.clear();
        const std::string name = exportFileName(c.answer, 1700000000123ull);
        EXPECT_EQ(name, c.name);
        // pathParts also splits off folder parts, so each folder and the last part is checked
        // against the limit on its own.
        for (const std::string& part : pathParts(name)) {
            EXPECT_LE(part.size(), kLongestPathPart) << part;
        }
        // Checks that no cut left half a multi-byte character at the end of a part.
        EXPECT_TRUE(isWholeUtf8(name)) << name;

        // When the title leaves the data folder, its safe-title warning is logged first, so the
        // shortening warnings start at index 1.
        const std::size_t first = c.leavesTheDataFolder ? 1 : 0;
        ASSERT_EQ(log.lines.size(), first + c.shortened.size());
        for (std::size_t k = 0; k < c.shortened.size(); ++k) {
            const LogLine& line = log.lines[first + k];
            EXPECT_EQ(line.level, OF_LOG_WARNING);
            EXPECT_EQ(line.module, "fftShapes");
            // Warnings come one per shortened part, folder before last part, and match word for
            // word, byte count included.
            EXPECT_EQ(line.message, shorteningWarning(c.shortened[k]));
        }
    }
}

struct PrefixCase {
    const char* tries;
    std::string text;
    std::size_t maxBytes;
    std::string prefix;
};

// utf8Prefix keeps at most maxBytes bytes and backs off to the nearest boundary between
// characters, so a cut inside a character drops that whole character.
TEST(Utf8Prefix, CutsBetweenWholeCharacters) {
    const PrefixCase cases[] = {
        {"text that fits", "abc", 3, "abc"},
        {"ASCII", "abcdef", 4, "abcd"},
        {"a cut inside a two-byte letter", "a\xc3\xa9", 2, "a"},
        {"a cut after a two-byte letter", "a\xc3\xa9z", 3, "a\xc3\xa9"},
        {"a cut inside a three-byte letter", "\xe2\x82\xac", 2, ""},
        {"a cut inside a four-byte letter", "x\xf0\x9d\x84\x9e", 4, "x"},
        // Not UTF-8: the back-off stops after the three bytes any character
        // can have, so the text is not cut to nothing.
        {"stray continuation bytes", "\x80\x80\x80\x80\x80\x80", 4, "\x80"},
    };
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(c.tries);
        EXPECT_EQ(utf8Prefix(c.text, c.maxBytes), c.prefix);
    }
}

TEST_F(ExportNameTest, TimeIsPlainDecimalDigits) {
    // The stamp is printed as it is, with no padding, so time 0 gives a single digit.
    EXPECT_EQ(exportFileName("", 0), "mesh_stuff_0.ply");
    // The largest 64-bit unsigned value is written out in full, with no exponent or separators.
    EXPECT_EQ(exportFileName("t", 18446744073709551615ull), "t 18446744073709551615.ply");
    EXPECT_EQ(exportFileName("t", 1000000), "t 1000000.ply");
}

TEST_F(ExportNameTest, NameStaysInsideTheDataFolder) {
    const char* answers[] = {"../up",   "../../up", "a/../../up", "/tmp/abs", "..",
                             "x/../..", "x/..",     "a/b/../..",  "../"};
    const fs::path root = fs::path("/data/root/");
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        // lexically_normal resolves "." and ".." by text alone, without touching the disk. If the
        // joined path escaped the root, its path relative to the root would start with "..".
        const fs::path resolved = (root / exportFileName(answer, 5)).lexically_normal();
        const fs::path inside = resolved.lexically_relative("/data/root");
        // Guards the dereference below: an empty relative path would have no first element.
        ASSERT_FALSE(inside.empty());
        EXPECT_NE(*inside.begin(), fs::path("..")) << resolved;
        // A name ending in a bare ".." would stand for a folder rather than a file.
        EXPECT_NE(resolved.filename(), fs::path("..")) << resolved;
    }
}

// Without a display the dialog answers like "Cancel".
class ExportWithoutDisplay : public ExportNameTest {
protected:
    // Clearing both display variables makes the title dialog fail and answer like "Cancel", so
    // saveToFile() falls back to the default name. Each test writes into its own new folder, set
    // as the data path root, so a test sees only its own exports.
    void SetUp() override {
        ExportNameTest::SetUp();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a writable
        // array and not a literal.
        char pattern[] = "/tmp/quillarn-export-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ofSetDataPathRoot(folder.string());
        shapes.setupGUI();
        // Seven vertices at x = 0 to 6, y = 2, z = -1, all the same colour, which the file shows
        // as "255 127 0 255".
        for (int i = 0; i < 7; ++i) {
            shapes.mesh.addVertex(ofVec3f(float(i), 2.0f, -1.0f));
            shapes.mesh.addColor(ofFloatColor(1.0f, 0.5f, 0.0f, 1.0f));
        }
        // Six indices make two triangles, 0 1 2 and 3 4 5, so the file has two faces. Vertex 6 is
        // in no face.
        for (std::uint32_t i : {0u, 1u, 2u, 3u, 4u, 5u}) {
            shapes.mesh.addIndex(i);
        }
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(folder, ec);
        ExportNameTest::TearDown();
    }

    // Directory order is unspecified, so the paths are sorted before returning.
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
    // The stamp in the name must fall between these two readings of the same clock.
    const std::uint64_t before = ofGetSystemTime();
    shapes.saveToFile();
    const std::uint64_t after = ofGetSystemTime();

    const std::vector<fs::path> files = exported();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    std::smatch match;
    // The pattern requires the default prefix and a stamp with no leading zero.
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
    // The last vertex line comes just before the two face lines, each a count of 3 followed by its
    // indices.
    EXPECT_NE(text.str().find("\n6 2 -1 255 127 0 255\n3 0 1 2\n3 3 4 5\n"), std::string::npos);

    // The missing display is said once, as an error.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, OF_LOG_ERROR);
}

// The dialog needs a display to take a typed title, so the shortened names
// go straight to the mesh writer, as saveToFile() hands them on.
TEST_F(ExportWithoutDisplay, TitlesTooLongForAFileNameAreWrittenShortened) {
    struct WrittenCase {
        const char* tries;
        std::string title;
        fs::path written;
    };
    const WrittenCase cases[] = {
        {"300 letters", std::string(300, 'a'), std::string(237, 'a') + " 1700000000123.ply"},
        {"a 300-letter folder", std::string(300, 'b') + "/" + std::string(300, 'c'),
         fs::path(std::string(255, 'b')) / (std::string(237, 'c') + " 1700000000123.ply")},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.tries);
        log.lines.clear();
        // Whether the folder part of the name is created is decided by the mesh writer. The file
        // is expected under the data folder at the shortened path.
        ASSERT_TRUE(shapes.mesh.save(exportFileName(c.title, 1700000000123ull), false));
        // In the second row the file lies in a 255-byte folder named by b's.
        const fs::path file = folder / c.written;
        ASSERT_TRUE(fs::is_regular_file(file)) << file;

        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("element vertex 7\n"), std::string::npos);
        EXPECT_NE(text.str().find("element face 2\n"), std::string::npos);
        EXPECT_NE(text.str().find("\n6 2 -1 255 127 0 255\n3 0 1 2\n3 3 4 5\n"), std::string::npos);
        // Only errors are checked, because shortening does log warnings.
        EXPECT_TRUE(log.at(OF_LOG_ERROR).empty());
    }
}

TEST_F(ExportWithoutDisplay, TwoExportsWriteTwoFilesAndLeaveTheMeshAlone) {
    // Vertices, indices and generation are copied before exporting so that later changes to the
    // mesh can be seen. An export must neither edit the mesh nor bump its generation.
    const std::vector<ofVec3f> vertices = shapes.mesh.getVertices();
    const std::vector<std::uint32_t> indices = shapes.mesh.getIndices();
    const std::uint64_t generation = shapes.mesh.getGeneration();
    shapes.saveToFile();
    // A new millisecond, so the second name differs.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    shapes.saveToFile();
    // Two files show that the second export took a new name and did not overwrite the first.
    EXPECT_EQ(exported().size(), 2u);
    EXPECT_EQ(shapes.mesh.getVertices(), vertices);
    EXPECT_EQ(shapes.mesh.getIndices(), indices);
    EXPECT_EQ(shapes.mesh.getGeneration(), generation);
}

} // namespace
