// The single-key commands, driven through ofApp::keyPressed on a set-up
// application with a data folder of its own and no display.

#include "LogCapture.h"
#include "ofApp.h"
#include "ofAppState.h"
#include "ofApp_keys.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

// fontconfig keeps its configuration, loaded for the panel's font, for the
// life of the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this hook when the process starts, and each line of the returned text is
    // one suppression. Any leak whose stack passes through the named library is left out of the
    // report.
    return "leak:libfontconfig.so\n";
}

namespace {

using Color = ofColor_<unsigned char>;

// What any command could change, for before/after comparisons.
struct Observed {
    // Each field is read back by observe(), so a command that changes any of them makes the
    // before/after comparison fail.
    bool showDebug;
    bool pauseMesh;
    Color peak;
    Color quiet;
    Color loud;
    int maxVolume;
    std::size_t vertices;
    std::size_t indices;
    int rowCount;
    float timeFraction;
    std::vector<std::string> files;

    // std::tie compares every field for equality, timeFraction included, as an exact float. The
    // file lists compare equal only because observe() sorts them, so directory order cannot make
    // two equal states differ.
    bool operator==(const Observed& o) const {
        return std::tie(showDebug, pauseMesh, peak, quiet, loud, maxVolume, vertices, indices,
                        rowCount, timeFraction, files) ==
               std::tie(o.showDebug, o.pauseMesh, o.peak, o.quiet, o.loud, o.maxVolume, o.vertices,
                        o.indices, o.rowCount, o.timeFraction, o.files);
    }
};

class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables are cleared before setup, so no display server is named in the process
        // environment.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // mkdtemp rewrites the trailing six X characters in place and creates the directory. That
        // is why the pattern is a writable array and not a literal. A null result fails the
        // assertion and ends SetUp.
        char pattern[] = "/tmp/quillarn-keys-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Files the commands save land in the fresh folder, so observe() lists only what this test
        // produced.
        ofSetDataPathRoot(folder.string());
        // The shared application state is reset before setup, and again in TearDown, so no test
        // inherits another's flags.
        ofkit::appState() = ofkit::AppState();
        // This runner records each command line and reports success without running anything. The
        // music-player tests read the exact text from `commands`.
        ofAppSetCommandRunner([this](const std::string& line) {
            commands.push_back(line);
            return 0;
        });
        app.setup();
        // The mesh is grown after setup, so each test starts from six vertices and six indices.
        growSomeMesh();
    }
    void TearDown() override {
        // An empty runner is what MissingMusicPlayerLeavesTheProgramRunning also installs to reach
        // the real shell.
        ofAppSetCommandRunner({});
        ofkit::appState() = ofkit::AppState();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing inside TearDown.
        fs::remove_all(folder, ec);
    }

    // Two joined rows, as growth leaves them.
    void growSomeMesh() {
        // i / 3 is integer division, so vertices 0 to 2 sit at z 0 and vertices 3 to 5 at z 1.
        // That gives two rows of three.
        for (int i = 0; i < 6; ++i) {
            app.shapes.mesh.addVertex(ofVec3f(float(i), 0.0f, float(i / 3)));
            app.shapes.mesh.addColor(ofFloatColor(1.0f, 1.0f, 1.0f, 1.0f));
        }
        // These indices make the triangles (0,3,1) and (1,3,4), joining the first two columns of
        // the rows. Vertices 2 and 5 are never indexed.
        for (std::uint32_t i : {0u, 3u, 1u, 1u, 3u, 4u}) {
            app.shapes.mesh.addIndex(i);
        }
        app.shapes.rowCount = 2;
        app.shapes.timeFraction = 0.25f;
    }

    Observed observe() const {
        Observed o{app.shapes.showDebug.get(),
                   app.shapes.pauseMesh.get(),
                   app.shapes.peakColor.get(),
                   app.shapes.quietColor.get(),
                   app.shapes.loudColor.get(),
                   app.shapes.maxVolume.get(),
                   app.shapes.mesh.getNumVertices(),
                   app.shapes.mesh.getNumIndices(),
                   app.shapes.rowCount,
                   app.shapes.timeFraction,
                   {}};
        for (const auto& entry : fs::directory_iterator(folder)) {
            o.files.push_back(entry.path().filename().string());
        }
        // Sorting lets operator== and the std::set_difference in the save test work on the lists.
        // std::set_difference needs sorted ranges.
        std::sort(o.files.begin(), o.files.end());
        return o;
    }

    fs::path folder;
    ofApp app;
    LogCapture log;
    std::vector<std::string> commands;
};

TEST_F(KeysTest, KeysWithoutACommandChangeNothing) {
    // Besides plain keys, the list holds values outside the byte range whose low bits match a
    // command letter: 99 + 256 matches 'c' and 115 + 65536 matches 's'. They show the handler does
    // not reduce a key to its low byte before choosing a command.
    const int keys[] = {
        'C',
        'D',
        'J',
        'L',
        'P',
        'R',
        'S', // Shift or Caps Lock on the letter
             // commands
        'a',
        'b',
        'e',
        'm',
        'q',
        'x',
        '0',
        '3',
        '9',
        ' ',
        27, // Escape: the kit closes the window, the handler does nothing
        13,
        9,
        8,
        127, // Return, Tab, Backspace, Delete
        356,
        357,
        358,
        359, // arrows
        257,
        268, // F1, F12
        0,
        -1,
        99 + 256,
        115 + 65536,
        0x00E9,
    };
    for (int key : keys) {
        SCOPED_TRACE("key " + std::to_string(key));
        const Observed before = observe();
        app.keyPressed(key);
        EXPECT_TRUE(observe() == before);
        EXPECT_TRUE(commands.empty());
    }
}

TEST_F(KeysTest, PauseAndDebugToggleAtEveryPress) {
    struct Case {
        int key;
        // A reference, so each press is checked against the application's own parameter, not a
        // copy.
        ofParameter<bool>& flag;
    };
    const Case cases[] = {{'p', app.shapes.pauseMesh}, {'d', app.shapes.showDebug}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.key)));
        const bool initial = c.flag.get();
        // The panel's toggle follows through the parameter's listeners.
        std::vector<bool> heard;
        // The listener records each notified value. Two presses must yield exactly {!initial,
        // initial}, in that order.
        const int listener = c.flag.addListener([&heard](bool& value) { heard.push_back(value); });
        const Observed before = observe();
        app.keyPressed(c.key);
        EXPECT_EQ(c.flag.get(), !initial);
        app.keyPressed(c.key);
        EXPECT_EQ(c.flag.get(), initial);
        EXPECT_EQ(heard, (std::vector<bool>{!initial, initial}));
        // The listener is removed before the repeats, so `heard` keeps only the first two
        // notifications.
        c.flag.removeListener(listener);
        // A held key repeats: every repeat toggles.
        app.keyPressed(c.key);
        app.keyPressed(c.key);
        app.keyPressed(c.key);
        // Three further presses from `initial` is an odd count, so the flag ends inverted. The
        // fourth press restores every observed field.
        EXPECT_EQ(c.flag.get(), !initial);
        app.keyPressed(c.key);
        EXPECT_TRUE(observe() == before);
    }
}

TEST_F(KeysTest, ResetWhilePausedLeavesAnEmptyPausedMesh) {
    app.keyPressed('p');
    ASSERT_TRUE(app.shapes.pauseMesh.get());
    app.keyPressed('r');
    EXPECT_EQ(app.shapes.mesh.getNumVertices(), 0u);
    EXPECT_EQ(app.shapes.mesh.getNumIndices(), 0u);
    EXPECT_EQ(app.shapes.mesh.getNumColors(), 0u);
    EXPECT_EQ(app.shapes.rowCount, 0);
    EXPECT_EQ(app.shapes.timeFraction, 0.0f);
    // A reset empties the mesh but leaves the pause flag as it was.
    EXPECT_TRUE(app.shapes.pauseMesh.get());
}

TEST_F(KeysTest, ColourKeyPicksOneOfTheSixSchemes) {
    // The six (peak, quiet, loud) triples of the mesh builder.
    const std::vector<std::tuple<Color, Color, Color>> schemes = {
        {Color(255, 0, 0), Color(0, 0, 0), Color(255, 255, 255)},
        {Color(255, 255, 0), Color(0, 0, 0), Color(0, 255, 0)},
        {Color(255, 148, 112), Color(0, 61, 245), Color(245, 184, 0)},
        {Color(255, 165, 0), Color(116, 9, 178), Color(25, 255, 132)},
        {Color(255, 165, 0), Color(0, 0, 0), Color(255, 68, 0)},
        {Color(255, 255, 255), Color(0, 0, 0), Color(255, 255, 0)},
    };
    // With a fixed seed the 300 picks are the same on every run, so reaching all six schemes is
    // repeatable.
    ofSeedRandom(12345);
    const Color bottom = app.shapes.bottomColor.get();
    std::set<std::size_t> picked;
    for (int press = 0; press < 300; ++press) {
        app.keyPressed('c');
        const auto now = std::make_tuple(app.shapes.peakColor.get(), app.shapes.quietColor.get(),
                                         app.shapes.loudColor.get());
        const auto found = std::find(schemes.begin(), schemes.end(), now);
        ASSERT_NE(found, schemes.end()) << "press " << press;
        picked.insert(std::size_t(found - schemes.begin()));
    }
    EXPECT_EQ(picked.size(), schemes.size());
    // The bottom colour is not part of any scheme, and a colour pick leaves the mesh's six
    // vertices alone.
    EXPECT_EQ(app.shapes.bottomColor.get(), bottom);
    EXPECT_EQ(app.shapes.mesh.getNumVertices(), 6u);
}

TEST_F(KeysTest, MusicPlayerKeysHandTheExactCommandLines) {
    app.keyPressed('1');
    app.keyPressed('2');
    app.keyPressed('1');
    const std::string pause =
        R"(osascript -e 'tell application "iTunes"' -e "pause" -e "end tell")";
    const std::string play = R"(osascript -e 'tell application "iTunes"' -e "play" -e "end tell")";
    // '1' sends pause and '2' sends play. Pressing '1' again repeats the pause line rather than
    // toggling.
    EXPECT_EQ(commands, (std::vector<std::string>{pause, play, pause}));
}

TEST_F(KeysTest, MissingMusicPlayerLeavesTheProgramRunning) {
    ofAppSetCommandRunner({});
    const Observed before = observe();
    // The real shell: osascript is missing here, the shell says so and the
    // handler returns.
    app.keyPressed('1');
    app.keyPressed('2');
    EXPECT_TRUE(observe() == before);
}

TEST_F(KeysTest, SettingsKeysSaveAndLoadThePanel) {
    app.shapes.maxVolume = 123;
    app.keyPressed('j');
    // 'j' writes the panel to settings.xml in the data folder. 'l' then reads back 123 over the 7
    // set in between.
    ASSERT_TRUE(fs::exists(folder / "settings.xml"));
    app.shapes.maxVolume = 7;
    app.keyPressed('l');
    EXPECT_EQ(app.shapes.maxVolume.get(), 123);
}

TEST_F(KeysTest, SaveKeyExportsTheMeshWithoutChangingIt) {
    const Observed before = observe();
    app.keyPressed('s');
    const Observed after = observe();
    // Exactly one new file must appear, and set_difference over the sorted lists isolates it.
    ASSERT_EQ(after.files.size(), before.files.size() + 1);
    std::vector<std::string> added;
    std::set_difference(after.files.begin(), after.files.end(), before.files.begin(),
                        before.files.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    // rfind starting at position 0 can match only at the front, so a result of 0 means the name
    // starts with the prefix.
    EXPECT_EQ(added[0].rfind("mesh_stuff_", 0), 0u);
    EXPECT_EQ(added[0].substr(added[0].size() - 4), ".ply");
    EXPECT_EQ(after.vertices, before.vertices);
    EXPECT_EQ(after.indices, before.indices);
    EXPECT_EQ(after.rowCount, before.rowCount);
}

} // namespace
