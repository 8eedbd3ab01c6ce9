// The mesh's PLY writer: the exact bytes of the ASCII layout, the colour and
// number conversions, folders, failing disks and a read-back with Assimp.

#include "CaseNames.h"
#include "CommaLocale.h"
#include "LogCapture.h"
#include "ofLog.h"
#include "ofMesh.h"
#include "ofUtils.h"

#include <assimp/cimport.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

// glibc keeps the locale search path it read from LOCPATH for the life of
// the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads the returned text as its suppression list, one rule per line; this rule
    // drops leak reports whose stack includes __argz_add_sep.
    return "leak:__argz_add_sep\n";
}

namespace {

// A private data folder and a captured console for each test.
class PlyFile : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; pointing the
    // data root there makes every relative save land in this folder.
    void SetUp() override {
        char pattern[] = "/tmp/quillarn-ply-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ofSetDataPathRoot(folder_.string());
    }
    // Owner permissions are added first so remove_all can descend into the folder, and both calls
    // take an error_code so cleanup never throws.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder_, ec);
    }

    const fs::path& folder() const { return folder_; }
    const std::vector<LogLine>& log() const { return log_.lines; }

    // Reads in binary so the bytes compare exactly; a file that cannot be opened yields an empty
    // string.
    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Saves under a relative name and returns the file's bytes.
    std::string saved(const ofMesh& mesh, const std::string& name = "mesh.ply",
                      bool useBinary = false) {
        // EXPECT rather than ASSERT, so the bytes are still returned and compared when the save
        // reports failure.
        EXPECT_TRUE(mesh.save(name, useBinary));
        return readFile(folder_ / name);
    }

    // Every file in the data folder, hidden ones included.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        // The iteration lists folders as well as files, relative to the data folder, so any
        // leftover temporary or partial file shows up.
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            names.push_back(fs::relative(entry.path(), folder_).string());
        }
        return names;
    }

private:
    fs::path folder_;
    LogCapture log_;
};

// A final newline does not produce an empty last element: "a\nb\n" gives two lines, and an empty
// text gives none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// With these seven property lines, a coloured file's header is 13 lines: ply, format, element
// vertex, seven properties, element face, property list and end_header. This is where the many 13s
// below come from.
const char* const kColouredVertexHeader = "property float x\n"
                                          "property float y\n"
                                          "property float z\n"
                                          "property uchar red\n"
                                          "property uchar green\n"
                                          "property uchar blue\n"
                                          "property uchar alpha\n";

const ofFloatColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// A row of `count` vertices with x = 0, 1, 2, ... each with its colour, as
// one row of growth appends them, without joins.
ofMesh rowOfVertices(int count) {
    ofMesh mesh;
    for (int i = 0; i < count; ++i) {
        mesh.addVertex(ofVec3f(float(i), 0.0f, 0.0f));
        mesh.addColor(kWhite);
    }
    return mesh;
}

} // namespace

// With no vertices, the vertex element and its properties are left out entirely, but the face
// element is still declared with a count of zero.
TEST_F(PlyFile, EmptyMeshIsFiveLines) {
    EXPECT_EQ(saved(ofMesh()), "ply\n"
                               "format ascii 1.0\n"
                               "element face 0\n"
                               "property list uchar int vertex_indices\n"
                               "end_header\n");
}

TEST_F(PlyFile, IndexedMeshByteForByte) {
    ofMesh mesh;
    mesh.addVertex(ofVec3f(20.0f, 3.5f, -10.0f));
    mesh.addColor(ofFloatColor(1.0f, 0.5f, 0.0f, 1.0f));
    mesh.addVertex(ofVec3f(0.1f, -0.25f, 100.0f));
    mesh.addColor(ofFloatColor(0.0f, 0.0f, 1.0f, 1.0f));
    mesh.addVertex(ofVec3f(0.0f, 0.0f, 0.0f));
    mesh.addColor(ofFloatColor(0.2f, 0.4f, 0.6f, 1.0f));
    mesh.addVertex(ofVec3f(-1.0f, 1.0f, 2.0f));
    mesh.addColor(kWhite);
    for (std::uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u, 3u, 0u, 2u}) {
        mesh.addIndex(i);
    }
    EXPECT_EQ(saved(mesh), std::string("ply\n"
                                       "format ascii 1.0\n"
                                       "element vertex 4\n") +
                               kColouredVertexHeader +
                               "element face 3\n"
                               "property list uchar int vertex_indices\n"
                               "end_header\n"
                               "20 3.5 -10 255 127 0 255\n"
                               "0.1 -0.25 100 0 0 255 255\n"
                               "0 0 0 51 102 153 255\n"
                               "-1 1 2 255 255 255 255\n"
                               "3 0 1 2\n"
                               "3 2 1 3\n"
                               "3 3 0 2\n");
}

TEST_F(PlyFile, IncompleteIndexTripleIsNotWritten) {
    ofMesh mesh = rowOfVertices(4);
    for (std::uint32_t i : {0u, 1u, 2u, 3u, 2u, 1u, 0u, 3u}) {
        mesh.addIndex(i);
    }
    const std::vector<std::string> lines = splitLines(saved(mesh));
    ASSERT_EQ(lines.size(), 13u + 4u + 2u);
    EXPECT_EQ(lines[10], "element face 2");
    EXPECT_EQ(lines[17], "3 0 1 2");
    EXPECT_EQ(lines[18], "3 3 2 1");
}

// Without colours only x, y and z are declared, so the header shrinks to nine lines.
TEST_F(PlyFile, MeshWithoutColoursHasNoColourProperties) {
    ofMesh mesh;
    mesh.addVertex(ofVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(saved(mesh), "ply\n"
                           "format ascii 1.0\n"
                           "element vertex 1\n"
                           "property float x\n"
                           "property float y\n"
                           "property float z\n"
                           "element face 0\n"
                           "property list uchar int vertex_indices\n"
                           "end_header\n"
                           "1 2 3\n");
}

// A mesh without indices is drawn as consecutive vertex triples; leftover
// vertices belong to no face.
struct UnindexedCase {
    int vertices;
    int faces;
};

void PrintTo(const UnindexedCase& c, std::ostream* out) {
    *out << c.vertices << " vertices make " << c.faces << " faces";
}

class PlyUnindexed : public PlyFile, public ::testing::WithParamInterface<UnindexedCase> {};

// Faces are the vertex count divided by three, rounded down: 37 vertices give 12 faces and leave
// vertex 36 outside any face. The first vertex line always follows the 13-line header.
TEST_P(PlyUnindexed, FacesAreConsecutiveTriples) {
    const UnindexedCase c = GetParam();
    const std::vector<std::string> lines = splitLines(saved(rowOfVertices(c.vertices)));
    const std::size_t headerLines = 13;
    ASSERT_EQ(lines.size(), headerLines + c.vertices + c.faces);
    EXPECT_EQ(lines[2], "element vertex " + std::to_string(c.vertices));
    EXPECT_EQ(lines[10], "element face " + std::to_string(c.faces));
    EXPECT_EQ(lines[12], "end_header");
    EXPECT_EQ(lines[headerLines], "0 0 0 255 255 255 255");
    for (int k = 0; k < c.faces; ++k) {
        // Face k names vertices 3k, 3k+1 and 3k+2; face 11, for example, is "3 33 34 35".
        const std::string expected = "3 " + std::to_string(3 * k) + " " +
                                     std::to_string(3 * k + 1) + " " + std::to_string(3 * k + 2);
        EXPECT_EQ(lines[headerLines + c.vertices + k], expected) << "face " << k;
    }
}

// The cases cover an exact multiple of three, one and two leftover vertices, and counts below or
// at a single triple.
INSTANTIATE_TEST_SUITE_P(Rows, PlyUnindexed,
                         ::testing::Values(UnindexedCase{36, 12}, UnindexedCase{37, 12},
                                           UnindexedCase{38, 12}, UnindexedCase{1, 0},
                                           UnindexedCase{2, 0}, UnindexedCase{3, 1}),
                         NamedByItsPrint());

// The fields of the vertex line of a mesh holding one vertex.
std::string onlyVertexLine(const std::string& file) {
    // A single coloured vertex sits right after the 13-line header; a marker text stands in when
    // the file is shorter, so a mismatch shows instead of an out-of-range read.
    const std::vector<std::string> lines = splitLines(file);
    return lines.size() > 13 ? lines[13] : std::string("<missing>");
}

struct ChannelCase {
    float channel;
    const char* byte;
};

void PrintTo(const ChannelCase& c, std::ostream* out) {
    *out << c.channel << " is " << c.byte;
}

class PlyColourChannel : public PlyFile, public ::testing::WithParamInterface<ChannelCase> {};

// The channel is clamped to 0..1 before scaling by 255 and truncating. For example, 0.999 gives
// 254.745 and then 254, 1.2 and 1e30 clamp to 255, negative values go to 0, and NaN is written as
// 0.
TEST_P(PlyColourChannel, IsClampedAndTruncated) {
    const ChannelCase c = GetParam();
    ofMesh mesh;
    mesh.addVertex(ofVec3f(0.0f, 0.0f, 0.0f));
    // The channel under test in every position, so no channel is mixed up.
    mesh.addColor(ofFloatColor(c.channel, c.channel, c.channel, c.channel));
    const std::string b = c.byte;
    EXPECT_EQ(onlyVertexLine(saved(mesh)), "0 0 0 " + b + " " + b + " " + b + " " + b);
}

INSTANTIATE_TEST_SUITE_P(Channels, PlyColourChannel,
                         ::testing::Values(ChannelCase{0.0f, "0"}, ChannelCase{0.5f, "127"},
                                           ChannelCase{0.999f, "254"}, ChannelCase{1.0f, "255"},
                                           ChannelCase{1.2f, "255"}, ChannelCase{-0.3f, "0"},
                                           ChannelCase{-0.0f, "0"}, ChannelCase{1e30f, "255"},
                                           ChannelCase{std::nanf(""), "0"}),
                         NamedByItsPrint());

// Each byte k is turned into k times (1/255), as the builder does, then written back; if the
// product came out just under k, truncation would give k minus 1, and the test requires every byte
// to come back as itself.
TEST_F(PlyFile, EveryByteColourIsWrittenBackAsItsByte) {
    ofMesh mesh;
    for (int k = 0; k < 256; ++k) {
        // As the mesh builder converts panel colours.
        const float channel = float(k) * (1.0f / 255.0f);
        mesh.addVertex(ofVec3f(0.0f, 0.0f, 0.0f));
        mesh.addColor(ofFloatColor(channel, channel, channel, 1.0f));
    }
    const std::vector<std::string> lines = splitLines(saved(mesh));
    ASSERT_GE(lines.size(), 13u + 256u);
    for (int k = 0; k < 256; ++k) {
        const std::string b = std::to_string(k);
        EXPECT_EQ(lines[13 + k], "0 0 0 " + b + " " + b + " " + b + " 255") << "byte " << k;
    }
}

struct CoordinateCase {
    float value;
    const char* text;
};

void PrintTo(const CoordinateCase& c, std::ostream* out) {
    *out << "written as " << c.text;
}

// Checks one coordinate in each of the three positions.
void expectCoordinateText(PlyFile& test, const CoordinateCase& c,
                          const std::function<std::string(const ofMesh&)>& save) {
    (void)test;
    // Two uncoloured vertices give a 9-line header and 2 vertex lines, 11 in all. The value
    // appears as x and z of the first vertex and as y of the second.
    ofMesh mesh;
    mesh.addVertex(ofVec3f(c.value, -2.0f, c.value));
    mesh.addVertex(ofVec3f(0.0f, c.value, 0.5f));
    const std::vector<std::string> lines = splitLines(save(mesh));
    ASSERT_EQ(lines.size(), 11u);
    const std::string t = c.text;
    EXPECT_EQ(lines[9], t + " -2 " + t);
    EXPECT_EQ(lines[10], "0 " + t + " 0.5");
}

// Six significant digits in general notation: an exponent of 6 or more, or below -4, switches to
// exponent form. So 999999 stays plain, 1000000 becomes 1e+06, 123456.7 rounds to 123457, and
// 0.00001 becomes 1e-05. Negative zero keeps its sign.
const CoordinateCase kCoordinates[] = {
    {1234567.0f, "1.23457e+06"},
    {0.0001f, "0.0001"},
    {0.00001f, "1e-05"},
    {20.0f, "20"},
    {0.1f, "0.1"},
    {-3.5f, "-3.5"},
    {999999.0f, "999999"},
    {1000000.0f, "1e+06"},
    {123456.7f, "123457"},
    {-0.0f, "-0"},
    {3.4028235e38f, "3.40282e+38"},
    {1.5e-45f, "1.4013e-45"},
    {0.000123456f, "0.000123456"},
    {12.5f, "12.5"},
};

class PlyCoordinate : public PlyFile, public ::testing::WithParamInterface<CoordinateCase> {};

TEST_P(PlyCoordinate, IsWrittenAsGeneralNotationWithSixDigits) {
    expectCoordinateText(*this, GetParam(), [this](const ofMesh& m) { return saved(m); });
}

INSTANTIATE_TEST_SUITE_P(Values, PlyCoordinate, ::testing::ValuesIn(kCoordinates),
                         NamedByItsPrint());

// GTK switches a process to the environment's locale; a decimal-comma
// locale must not reach the file.
class PlyDecimalCommaLocale : public PlyFile {
protected:
    // activate returns an empty string on success and a reason otherwise; a skip from SetUp skips
    // the test body.
    void SetUp() override {
        PlyFile::SetUp();
        const std::string why = locale_.activate(folder());
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    void TearDown() override {
        // Restores the previous locale before the base class removes the folder.
        locale_.restore();
        PlyFile::TearDown();
    }

private:
    ScopedCommaLocale locale_;
};

TEST_F(PlyDecimalCommaLocale, NumbersKeepTheDecimalPoint) {
    for (const CoordinateCase& c : kCoordinates) {
        SCOPED_TRACE(c.text);
        expectCoordinateText(*this, c, [this](const ofMesh& m) { return saved(m); });
    }
    // Beyond the coordinates, a larger file: 1200 indices make 400 faces, and the last vertex line
    // is vertex 1233.
    ofMesh mesh = rowOfVertices(1234);
    for (std::uint32_t i = 0; i < 1200; ++i) {
        mesh.addIndex(i);
    }
    const std::vector<std::string> lines = splitLines(saved(mesh, "big.ply"));
    ASSERT_EQ(lines.size(), 13u + 1234u + 400u);
    EXPECT_EQ(lines[2], "element vertex 1234");
    EXPECT_EQ(lines[13 + 1233], "1233 0 0 255 255 255 255");
    EXPECT_EQ(lines.back(), "3 1197 1198 1199");
}

TEST_F(PlyFile, MissingFoldersAreCreated) {
    ofMesh mesh = rowOfVertices(3);
    // Both missing folders are created silently; three unindexed vertices give one face, so the
    // file has 13 + 3 + 1 lines.
    EXPECT_TRUE(mesh.save("songs/live/take.ply"));
    EXPECT_EQ(splitLines(readFile(folder() / "songs/live/take.ply")).size(), 13u + 3u + 1u);
    EXPECT_TRUE(log().empty());
}

TEST_F(PlyFile, LongestNameTheFileSystemTakesIsWritten) {
    // NAME_MAX is 255 bytes on Linux file systems.
    const std::string name = std::string(251, 'n') + ".ply";
    EXPECT_TRUE(rowOfVertices(3).save(name));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{name});
    EXPECT_TRUE(log().empty());
}

TEST_F(PlyFile, NameTooLongIsReportedOnce) {
    // 304 bytes exceeds the limit; the failure must produce exactly one error line and create
    // nothing.
    EXPECT_FALSE(rowOfVertices(3).save(std::string(300, 'n') + ".ply"));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].level, OF_LOG_ERROR);
    EXPECT_NE(log()[0].message.find("File name too long"), std::string::npos) << log()[0].message;
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(PlyFile, AbsoluteNameIsUsedUnchanged) {
    // An absolute path is not placed under the data root, yet it still lies inside the test folder
    // so TearDown removes it; the missing "elsewhere" folder is created.
    const fs::path elsewhere = folder() / "elsewhere" / "x.ply";
    EXPECT_TRUE(rowOfVertices(2).save(elsewhere.string()));
    EXPECT_TRUE(fs::exists(elsewhere));
}

TEST_F(PlyFile, SavingAgainReplacesTheOldFile) {
    ofMesh big = rowOfVertices(300);
    ASSERT_TRUE(big.save("mesh.ply"));
    // Saving a far shorter mesh under the same name must leave only the new bytes, with no tail of
    // the old file and no extra entry.
    EXPECT_EQ(saved(ofMesh()), "ply\n"
                               "format ascii 1.0\n"
                               "element face 0\n"
                               "property list uchar int vertex_indices\n"
                               "end_header\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"mesh.ply"});
}

TEST_F(PlyFile, FinishedFileHasTheUsualPermissions) {
    // With umask 022, a file created as 0666 ends up 0644. The old mask is restored before any
    // ASSERT can leave the test early.
    const mode_t mask = ::umask(022);
    const bool ok = rowOfVertices(3).save("mesh.ply");
    ::umask(mask);
    ASSERT_TRUE(ok);
    struct stat info {};
    ASSERT_EQ(::stat((folder() / "mesh.ply").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(PlyFile, FolderThatCannotBeCreatedIsReportedAndTheOpenFails) {
    // A plain file where the folder should be.
    std::ofstream(folder() / "blocked") << "x";
    // Two errors are expected: one from creating the folder and one from opening the file, which
    // fails with "Not a directory".
    EXPECT_FALSE(rowOfVertices(3).save("blocked/inner/mesh.ply"));
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].level, OF_LOG_ERROR);
    EXPECT_EQ(log()[0].module, "ofDirectory");
    const std::string folderText = (folder() / "blocked" / "inner").string();
    // rfind starting at position 0 returns 0 only when the message begins with the given prefix.
    EXPECT_EQ(log()[0].message.rfind(
                  "createDirectory(): couldn't create directory \"" + folderText + "\"", 0),
              0u)
        << log()[0].message;
    EXPECT_EQ(log()[1].level, OF_LOG_ERROR);
    EXPECT_NE(log()[1].message.find((folder() / "blocked/inner/mesh.ply").string()),
              std::string::npos);
    EXPECT_NE(log()[1].message.find("Not a directory"), std::string::npos) << log()[1].message;
}

TEST_F(PlyFile, NameThatIsAFolderFailsWithOneLineAndLeavesNothing) {
    // A folder already occupying the name makes the open fail with "Is a directory"; the folder
    // must be left as it was.
    fs::create_directory(folder() / "taken.ply");
    EXPECT_FALSE(rowOfVertices(3).save("taken.ply"));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].level, OF_LOG_ERROR);
    EXPECT_NE(log()[0].message.find("taken.ply"), std::string::npos);
    EXPECT_NE(log()[0].message.find("Is a directory"), std::string::npos) << log()[0].message;
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"taken.ply"});
}

// A file-size limit makes write() fail part-way, as a full disk does.
class PlyFullDisk : public PlyFile {
protected:
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes write() fail with EFBIG, reported as "File too large". Both settings are restored in
    // TearDown.
    void SetUp() override {
        PlyFile::SetUp();
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit_), 0);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &previousLimit_);
        std::signal(SIGXFSZ, previousHandler_);
        PlyFile::TearDown();
    }
    // Only the soft limit is lowered and the hard limit is kept, so TearDown can raise it back
    // again.
    void limitFileSize(rlim_t bytes) {
        rlimit limit = previousLimit_;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }

private:
    rlimit previousLimit_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(PlyFullDisk, FailedWriteKeepsTheOldFileAndLeavesNoPartialOne) {
    // The small file is written before the limit is applied; at roughly 20 bytes per vertex line,
    // 200000 vertices run to several megabytes, far past the 64 KiB limit.
    const std::string old = saved(rowOfVertices(3));
    // Far more text than one buffer, so the failure comes mid-stream.
    ofMesh big = rowOfVertices(200000);
    limitFileSize(64 * 1024);
    EXPECT_FALSE(big.save("mesh.ply"));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].level, OF_LOG_ERROR);
    EXPECT_NE(log()[0].message.find((folder() / "mesh.ply").string()), std::string::npos);
    EXPECT_NE(log()[0].message.find("File too large"), std::string::npos) << log()[0].message;
    // After the failure, the earlier file must be byte-for-byte unchanged and must be the only
    // entry in the folder.
    EXPECT_EQ(readFile(folder() / "mesh.ply"), old);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"mesh.ply"});
}

// A mesh grown over three rows of five, joined by triangles, as other
// programs read it.
ofMesh joinedRows() {
    // Fifteen vertices in three rows of five; each square between adjacent rows becomes two
    // triangles, so 2 × 4 × 2 = 16 faces from 48 indices. For r = 1 and i = 0, a = 0 and b = 5,
    // giving triangles 0, 5, 1 and 1, 5, 6.
    ofMesh mesh;
    const int rows = 3;
    const int perRow = 5;
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < perRow; ++i) {
            mesh.addVertex(ofVec3f(float(i) * 1.5f, float(r) * -2.0f, float(i * r) + 0.25f));
            mesh.addColor(ofFloatColor(float(i) / 4.0f, 0.5f, float(r) / 2.0f, 1.0f));
        }
    }
    for (int r = 1; r < rows; ++r) {
        for (int i = 0; i + 1 < perRow; ++i) {
            const std::uint32_t a = std::uint32_t((r - 1) * perRow + i);
            const std::uint32_t b = std::uint32_t(r * perRow + i);
            for (std::uint32_t index : {a, b, a + 1, a + 1, b, b + 1}) {
                mesh.addIndex(index);
            }
        }
    }
    return mesh;
}

class PlyReadBack : public PlyFile, public ::testing::WithParamInterface<bool> {};

TEST_P(PlyReadBack, AssimpReadsTheMeshBack) {
    const bool useBinary = GetParam();
    const ofMesh mesh = joinedRows();
    ASSERT_TRUE(mesh.save("joined.ply", useBinary));
    const std::string path = (folder() / "joined.ply").string();
    // Flags of 0 request no post-processing, so faces come back as written.
    const aiScene* scene = aiImportFile(path.c_str(), 0);
    ASSERT_NE(scene, nullptr) << aiGetErrorString();
    ASSERT_EQ(scene->mNumMeshes, 1u);
    const aiMesh* read = scene->mMeshes[0];
    EXPECT_EQ(read->mNumFaces, mesh.getNumIndices() / 3);
    EXPECT_EQ(read->mNumVertices, mesh.getNumVertices());
    ASSERT_TRUE(read->HasFaces());
    ASSERT_NE(read->mColors[0], nullptr);
    // Assimp may duplicate vertices per face; compare what each face names.
    for (unsigned f = 0; f < read->mNumFaces; ++f) {
        ASSERT_EQ(read->mFaces[f].mNumIndices, 3u);
        for (unsigned j = 0; j < 3; ++j) {
            const unsigned readIndex = read->mFaces[f].mIndices[j];
            ASSERT_LT(readIndex, read->mNumVertices);
            const std::uint32_t original = mesh.getIndices()[3 * f + j];
            const ofVec3f& v = mesh.getVertices()[original];
            const aiVector3D& w = read->mVertices[readIndex];
            EXPECT_FLOAT_EQ(w.x, v.x);
            EXPECT_FLOAT_EQ(w.y, v.y);
            EXPECT_FLOAT_EQ(w.z, v.z);
            const ofFloatColor& c = mesh.getColors()[original];
            const aiColor4D& d = read->mColors[0][readIndex];
            // Colours go through bytes by truncation, so a tolerance of one byte step is allowed;
            // green is a constant 0.5 and is not compared.
            EXPECT_NEAR(d.r, c.r, 1.0 / 255.0);
            EXPECT_NEAR(d.b, c.b, 1.0 / 255.0);
            EXPECT_FLOAT_EQ(d.a, 1.0f);
        }
    }
    aiReleaseImport(scene);
}

// The parameter chooses the binary form when true and ASCII when false; the lambda names the cases
// accordingly.
INSTANTIATE_TEST_SUITE_P(Forms, PlyReadBack, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Binary") : std::string("Ascii");
                         });
