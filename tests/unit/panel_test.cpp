// The control panel without a window: how it is built over the mesh
// builder's parameters, its collapse state, and where its font comes from.

#include "CaseNames.h"
#include "LogCapture.h"
#include "fftShapes.h"
#include "ofAppState.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ofxGuiControls.h"
#include "ofxGuiFont.h"
#include "ofxPanel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few bytes while it parses its configuration, once per
// process; nothing of ours is behind it.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer skips only leaks whose stack runs through fontconfig; a leak anywhere else
    // still fails the run.
    return "leak:libfontconfig.so\n";
}
#endif

namespace {

namespace fs = std::filesystem;

// A fresh, empty data folder per test.
class DataFolder {
public:
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable local array.
    // Pointing the data path root at the new folder makes every relative file name the panel or
    // the font lookup uses resolve inside it, so tests never see each other's files.
    DataFolder() {
        char pattern[] = "/tmp/quillarn-panel-XXXXXX";
        path = ::mkdtemp(pattern);
        ofSetDataPathRoot(path);
    }
    // The data path is reset before the folder goes, and removal errors are swallowed through the
    // error_code overload so the destructor never throws.
    ~DataFolder() {
        ofSetDataPathRoot("");
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return (fs::path(path) / name).string(); }
    std::string path;
};

// The panel exactly as the application builds it at start-up.
class PanelTest : public ::testing::Test {
protected:
    // With no native window the panel has nowhere to draw. The steps follow the application's
    // start-up order: setupGUI, then the panel, then the parameters, and minimizeAll last so the
    // sub-group starts collapsed.
    void SetUp() override {
        ofkit::appState().nativeWindow = nullptr;
        shapes.setupGUI();
        gui.setup("", "settings.xml", 10, 10);
        gui.setName("Parameters");
        gui.add(shapes.getParameters());
        gui.minimizeAll();
    }

    fftShapes shapes;
    ofxPanel gui;
};

// isSameAs shows that the panel's root holds the very group fftShapes owns, not a second group
// with the same name.
TEST_F(PanelTest, PanelGroupIsNamedAndHoldsTheAddedGroup) {
    EXPECT_EQ(gui.getName(), "Parameters");
    const ofParameterGroup& root = gui.getParameter();
    EXPECT_EQ(root.getName(), "Parameters");
    ASSERT_EQ(root.size(), 1u);
    EXPECT_TRUE(root.get(0).isSameAs(shapes.parameters));
    EXPECT_EQ(gui.getNumSubGroups(), 1u);
    EXPECT_EQ(gui.getFilename(), "settings.xml");
    EXPECT_FLOAT_EQ(gui.getX(), 10.0f);
    EXPECT_FLOAT_EQ(gui.getY(), 10.0f);
}

TEST_F(PanelTest, SubGroupStartsCollapsedWithItsFiveGroupsExpanded) {
    // An empty path asks about the sub-group itself, so it must agree with isSubGroupMinimized(0);
    // each name below is a one-element path into it.
    EXPECT_TRUE(gui.isSubGroupMinimized(0));
    EXPECT_TRUE(gui.isGroupMinimized(0, {}));
    for (const char* name : {"Select a shape", "Sound Params", "Shape Controls",
                             "Cam Position Controls", "Color Controls"}) {
        EXPECT_FALSE(gui.isGroupMinimized(0, {name})) << name;
    }
}

TEST_F(PanelTest, MinimizeAllCollapsesOnlyDirectSubGroups) {
    // A nested group collapsed by the user stays collapsed, an expanded one
    // stays expanded, and a second sub-group is collapsed too.
    ofParameterGroup extra;
    extra.setName("Extra");
    ofParameter<int> count;
    extra.add(count.set("Count", 1, 0, 5));
    gui.add(extra);
    // Sub-group 0 is opened and one nested group inside it is closed, so minimizeAll meets both
    // states and must keep them.
    gui.setSubGroupMinimized(0, false);
    gui.setGroupMinimized(0, {"Sound Params"}, true);
    // A sub-group added after start-up is expanded until minimizeAll runs.
    EXPECT_FALSE(gui.isSubGroupMinimized(1));

    gui.minimizeAll();

    EXPECT_TRUE(gui.isSubGroupMinimized(0));
    EXPECT_TRUE(gui.isSubGroupMinimized(1));
    EXPECT_TRUE(gui.isGroupMinimized(0, {"Sound Params"}));
    EXPECT_FALSE(gui.isGroupMinimized(0, {"Shape Controls"}));
}

TEST_F(PanelTest, UnknownSubGroupsAndPathsAreIgnored) {
    // Only sub-group 0 exists, so indexes 7 and 3 are out of range. These calls, like the unknown
    // and non-group paths below, must do nothing and must not fail.
    gui.setSubGroupMinimized(7, true);
    gui.setGroupMinimized(0, {"No Such Group"}, true);
    // A parameter is not a group: there is nothing to collapse.
    gui.setGroupMinimized(0, {"Draw Bars"}, true);
    gui.setGroupMinimized(3, {"Sound Params"}, true);

    EXPECT_FALSE(gui.isSubGroupMinimized(7));
    EXPECT_FALSE(gui.isGroupMinimized(0, {"No Such Group"}));
    EXPECT_FALSE(gui.isGroupMinimized(0, {"Draw Bars"}));
    EXPECT_FALSE(gui.isGroupMinimized(3, {"Sound Params"}));
    // None of the bad calls above may reach the real "Sound Params" group under sub-group 0.
    EXPECT_FALSE(gui.isGroupMinimized(0, {"Sound Params"}));
}

TEST_F(PanelTest, DrawWithoutWindowChangesNothing) {
    int notified = 0;
    shapes.maxVolume.addListener([&](int&) { ++notified; });
    // A value outside the slider's range, as a settings file may leave it.
    shapes.maxVolume = 1000;
    // Any notification from the assignment above is not counted, so only notifications from draw()
    // are left.
    notified = 0;

    for (int frame = 0; frame < 3; ++frame) {
        gui.draw();
    }

    EXPECT_EQ(shapes.maxVolume.get(), 1000);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(gui.isSubGroupMinimized(0));
}

// ImGui aborts on slider limits it cannot step through; whatever range a
// parameter holds, the panel hands it limits it accepts.
struct IntRangeCase {
    // The limits handed to intSliderRange and the limits it is expected to return.
    int min, max;
    int expectedMin, expectedMax;
};

// gtest finds this overload by argument lookup and prints a case as "min to max" in its messages.
void PrintTo(const IntRangeCase& c, std::ostream* out) {
    *out << c.min << " to " << c.max;
}
class IntSliderRangeTest : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(IntSliderRangeTest, LimitsAreOrderedAndWithinHalfTheType) {
    const IntRangeCase& c = GetParam();
    // Traced cases: 7 to 0 comes back swapped as 0 to 7, equal limits are kept, and INT_MIN to
    // INT_MAX comes back as -1073741824 to 1073741823.
    const ofkit::IntSliderRange range = ofkit::intSliderRange(c.min, c.max);
    EXPECT_EQ(range.min, c.expectedMin);
    EXPECT_EQ(range.max, c.expectedMax);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, IntSliderRangeTest,
    ::testing::Values(IntRangeCase{1, 500, 1, 500}, IntRangeCase{-1280, 1280, -1280, 1280},
                      IntRangeCase{7, 0, 0, 7}, IntRangeCase{3, 3, 3, 3},
                      IntRangeCase{INT_MIN, INT_MAX, INT_MIN / 2, INT_MAX / 2}),
    NamedByItsPrint());

// Either limit infinite or NaN makes the range unusable. Reversed limits are swapped. With
// ±FLT_MAX halved, max minus min is FLT_MAX, which a float can still hold.
TEST(FloatSliderRangeTest, NonFiniteLimitsAreNotUsableAndHugeOnesAreHalved) {
    EXPECT_FALSE(ofkit::floatSliderRange(0.0f, INFINITY).usable);
    EXPECT_FALSE(ofkit::floatSliderRange(NAN, 1.0f).usable);

    const ofkit::FloatSliderRange reversed = ofkit::floatSliderRange(0.5f, 0.05f);
    ASSERT_TRUE(reversed.usable);
    EXPECT_FLOAT_EQ(reversed.min, 0.05f);
    EXPECT_FLOAT_EQ(reversed.max, 0.5f);

    const ofkit::FloatSliderRange huge = ofkit::floatSliderRange(-FLT_MAX, FLT_MAX);
    ASSERT_TRUE(huge.usable);
    EXPECT_FLOAT_EQ(huge.min, -FLT_MAX / 2.0f);
    EXPECT_FLOAT_EQ(huge.max, FLT_MAX / 2.0f);
}

// Dragging keeps about a thousandth of the range, so a 0..1 slider steps by
// 0.001 and a slider over thousands by whole numbers.
struct DecimalsCase {
    float min, max;
    int decimals;
};

void PrintTo(const DecimalsCase& c, std::ostream* out) {
    *out << c.min << " to " << c.max;
}
class FloatSliderDecimalsTest : public ::testing::TestWithParam<DecimalsCase> {};

TEST_P(FloatSliderDecimalsTest, FollowTheRange) {
    const DecimalsCase& c = GetParam();
    // Worked cases: a 0..0.45 span gives 0.00045 per thousandth, so 4 decimals; 499 gives about
    // 0.5, so 1; 5280 gives about 5, so 0. The cases also show an empty range getting 3 and a 1e-9
    // span stopping at 6.
    EXPECT_EQ(ofkit::floatSliderDecimals(c.min, c.max), c.decimals);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, FloatSliderDecimalsTest,
    ::testing::Values(DecimalsCase{0.0f, 1.0f, 3}, DecimalsCase{0.05f, 0.5f, 4},
                      DecimalsCase{1.0f, 500.0f, 1}, DecimalsCase{-1280.0f, 4000.0f, 0},
                      DecimalsCase{2.0f, 2.0f, 3}, DecimalsCase{0.0f, 1e-9f, 6}),
    NamedByItsPrint());

// fontconfig's answer for the panel's family, or empty on a machine without
// fonts.
std::string installedMatch() {
    // The empty data folder leaves only installed fonts to answer. LogCapture keeps a failed
    // lookup out of the test output. Both objects are destroyed when the function returns.
    LogCapture quiet;
    DataFolder empty;
    return ofkit::findGuiFontFile("Avenir Light.otf");
}

TEST(GuiFontTest, FileInTheDataFolderWins) {
    const std::string installed = installedMatch();
    ASSERT_FALSE(installed.empty()) << "no installed font to copy (install fonts-dejavu-core)";
    DataFolder data;
    // A real font copied in under the requested name, so the copy in the data folder is a valid
    // candidate.
    fs::copy_file(installed, data.file("Avenir Light.otf"));
    LogCapture log;

    EXPECT_EQ(ofkit::findGuiFontFile("Avenir Light.otf"), data.file("Avenir Light.otf"));
    EXPECT_TRUE(log.lines.empty());
}

TEST(GuiFontTest, InstalledBestMatchCountsAsFound) {
    DataFolder data;
    LogCapture log;

    const std::string found = ofkit::findGuiFontFile("Avenir Light.otf");

    EXPECT_FALSE(found.empty());
    EXPECT_TRUE(fs::is_regular_file(found)) << found;
    // rfind with position 0 only matches at the very start, so npos means the path is not inside
    // the data folder.
    EXPECT_EQ(found.rfind(data.path, 0), std::string::npos) << found;
    EXPECT_TRUE(log.lines.empty());
}

TEST(GuiFontTest, DamagedDataFolderFileGivesWayToInstalledFont) {
    DataFolder data;
    // The file exists but cannot be read as a font; the lookup must pass over it in favour of an
    // installed font and log nothing.
    std::ofstream(data.file("Avenir Light.otf")) << "not a font";
    LogCapture log;

    const std::string found = ofkit::findGuiFontFile("Avenir Light.otf");

    EXPECT_FALSE(found.empty());
    EXPECT_NE(found, data.file("Avenir Light.otf"));
    EXPECT_TRUE(log.lines.empty());
}

// Nothing usable anywhere: one error line with the quoted file name.
struct MissingFontCase {
    const char* name;
    bool damagedFileInDataFolder;
};

void PrintTo(const MissingFontCase& c, std::ostream* out) {
    *out << (*c.name != '\0' ? c.name : "no name")
         << (c.damagedFileInDataFolder ? " damaged in the data folder" : " nowhere");
}
class MissingGuiFontTest : public ::testing::TestWithParam<MissingFontCase> {};

TEST_P(MissingGuiFontTest, LogsTheExactError) {
    const MissingFontCase& c = GetParam();
    DataFolder data;
    if (c.damagedFileInDataFolder) {
        std::ofstream(data.file(c.name)) << "not a font";
    }
    LogCapture log;
    // With system fonts turned off only the data folder is searched, so every case ends in the
    // single error line checked below.
    ofkit::GuiFontLookup noSystemFonts;
    noSystemFonts.useSystemFonts = false;

    EXPECT_EQ(ofkit::findGuiFontFile(c.name, noSystemFonts), "");

    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, OF_LOG_ERROR);
    EXPECT_EQ(log.lines[0].module, "ofTrueTypeFont");
    // For the empty name the message ends in two quote marks with nothing between them.
    EXPECT_EQ(log.lines[0].message,
              std::string("loadFontFace(): couldn't find font \"") + c.name + "\"");
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingGuiFontTest,
                         ::testing::Values(MissingFontCase{"Avenir Light.otf", false},
                                           MissingFontCase{"Avenir Light.otf", true},
                                           MissingFontCase{"", false}),
                         NamedByItsPrint());

TEST(GuiFontTest, LoadFontSwitchesToTheRequestEvenWhenNotFound) {
    DataFolder data;
    LogCapture log;
    const int before = ofkit::guiFontRequest().generation;

    // The arguments are taken as name, point size, antialiasing, full character set and dpi; a dpi
    // of 0 is treated as the default 96, giving 10 × 96 / 72 ≈ 13.33 px.
    ofxBaseGui::loadFont("Avenir Light.otf", 10, true, false, 0);
    const ofkit::GuiFontRequest found = ofkit::guiFontRequest();
    // Found among the installed fonts; 10 points at the default 96 dpi.
    EXPECT_TRUE(found.requested);
    EXPECT_FALSE(found.path.empty());
    EXPECT_NEAR(found.pixelSize, 10.0f * 96.0f / 72.0f, 1e-4f);
    EXPECT_EQ(found.generation, before + 1);

    // A missing file still replaces the request: the path is empty, the flags are stored as given,
    // 12 pt at 144 dpi gives 24 px, and the generation goes up once per call.
    ofxBaseGui::loadFont("", 12, false, true, 144);
    const ofkit::GuiFontRequest missing = ofkit::guiFontRequest();
    EXPECT_TRUE(missing.requested);
    EXPECT_TRUE(missing.path.empty());
    EXPECT_FALSE(missing.antialiased);
    EXPECT_TRUE(missing.fullCharacterSet);
    EXPECT_NEAR(missing.pixelSize, 24.0f, 1e-4f);
    EXPECT_EQ(missing.generation, before + 2);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].message, "loadFontFace(): couldn't find font \"\"");
}

} // namespace
