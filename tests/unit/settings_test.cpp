// The settings file "settings.xml": the layout written for the real parameter
// tree, in-place updates of existing files, what hand-edited values load as,
// and the file system failures a save must survive without losing the file.

#include "CaseNames.h"
#include "CommaLocale.h"
#include "fftShapes.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ofXml.h"
#include "ofxPanel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// glibc keeps a few bytes of the LOCPATH search list for the process's life
// once the decimal-comma test has loaded a locale from it.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this text as suppression patterns, one per line, so a leak whose
    // allocation stack holds that glibc function is not reported and does not fail the run.
    return "leak:__argz_add_sep\n";
}
#endif

namespace {

// Binary mode keeps carriage returns and every other byte as stored, so files compare exactly. A
// file that cannot be opened inserts nothing, so the result is an empty string and no exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncation lets a shorter text fully replace a longer file. Binary mode lets texts with "\r\n"
// reach the disk unchanged.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string defaultFile() {
    // The checked-in layout that a first save of the unchanged tree must reproduce byte for byte.
    return readFile(fs::path(QUILLARN_TEST_DATA_DIR) / "settings" / "default.xml");
}

// Replaces the one occurrence of `from` in `text`; fails the test when absent.
std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
    // Only the first match is replaced. EXPECT rather than ASSERT lets the caller go on with the
    // text unchanged, so one bad pattern reports itself instead of aborting the test.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in the file";
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The element line of `name` in the default layout, line feed included.
std::string defaultLine(const std::string& name) {
    const std::string file = defaultFile();
    // This matches the first tag that starts with `name`, so callers pass names that occur once as
    // a tag prefix. The caller must also ensure the tag exists: with npos the arithmetic below
    // yields a wrong line rather than an error.
    const auto start = file.find("<" + name);
    // When no line feed precedes the tag, rfind gives npos and npos + 1 wraps to 0, so the line
    // starts at the file's start. For "\t\t\t<Max_Volume>80</Max_Volume>\n" the result keeps the
    // three tabs, which callers reuse as the indent.
    const auto lineStart = file.rfind('\n', start) + 1;
    const auto lineEnd = file.find('\n', start) + 1;
    return file.substr(lineStart, lineEnd - lineStart);
}

std::string joined(const std::vector<std::string>& lines) {
    // Each captured log line already ends in its own line feed, so plain concatenation gives a
    // readable failure message.
    std::string all;
    for (const auto& line : lines) {
        all += line;
    }
    return all;
}

// The real parameter tree inside a panel group named "Parameters", as the
// application builds it.
struct ParameterTree {
    ParameterTree() {
        // The shapes' group must be built by setupGUI before it is added. The panel's name becomes
        // the file's root element and the shapes' group its one child, which is the layout
        // default.xml holds.
        shapes.setupGUI();
        panel.setName("Parameters");
        panel.add(shapes.parameters);
    }
    fftShapes shapes;
    ofParameterGroup panel;
};

// What the panel does on 'l'.
void loadInto(ofParameterGroup& panel, const std::string& name = "settings.xml") {
    // The load result is not checked. deserialize then runs on whatever document a failed load
    // left, which is how a missing or broken file produces the DOM error and empty-document
    // warnings while every value stays as it was.
    ofXml xml;
    xml.load(name);
    xml.deserialize(panel);
}

// What the panel does on 'j'.
void saveFrom(const ofParameterGroup& panel, const std::string& name = "settings.xml") {
    ofXml xml;
    // Loading first makes serialize update the existing document in place, keeping hand edits,
    // comments and unknown elements. With no file yet, this load is what prints kDomError on a
    // first save.
    xml.load(name);
    xml.serialize(panel);
    xml.save(name);
}

// A fresh data folder per test, the real parameter tree, and the kit's
// console lines captured as printed.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's and creates the folder, so each test gets its own data root and
        // no file leaks from one test into the next.
        char pattern[] = "/tmp/quillarn-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ofSetDataPathRoot(folder_.string());
        // Every kit message is formatted exactly as the console would print it and kept in order,
        // so tests can compare whole lines, prefixes included.
        ofSetLogSink(
            [this](ofLogLevel level, const std::string& module, const std::string& message) {
                lines.push_back(ofFormatLogLine(level, module, message));
            });
    }

    void TearDown() override {
        // The sink captures `this`, so it is cleared before the fixture goes away.
        ofSetLogSink({});
        std::error_code ignored;
        // Restoring the owner's rights first lets remove_all enter and delete the folder whatever
        // mode it was left in. Errors are swallowed so teardown never throws.
        fs::permissions(folder_, fs::perms::owner_all, ignored);
        fs::remove_all(folder_, ignored);
    }

    void save(const std::string& name = "settings.xml") { saveFrom(panel, name); }
    void load(const std::string& name = "settings.xml") { loadInto(panel, name); }

    fs::path file() const { return folder_ / "settings.xml"; }
    const fs::path& folder() const { return folder_; }

    // Members initialise in declaration order, so `tree` must come before the two references that
    // bind into it.
    ParameterTree tree;
    fftShapes& shapes = tree.shapes;
    ofParameterGroup& panel = tree.panel;
    std::vector<std::string> lines;

private:
    fs::path folder_;
};

// The exact line the kit prints when a file is missing or cannot be parsed. Every save into a
// missing or damaged file prints it once, because saveFrom loads first.
const std::string kDomError = "[ error ] ofXml: loadFromBuffer(): DOM ERROR\n";
// Printed when deserialize runs on the empty document a failed load leaves behind.
const std::string kEmptyDocument = "[warning] ofXml: setTo(): empty document\n";

TEST_F(SettingsFile, FirstSaveWritesTheDefaultLayout) {
    // With no file yet, the save starts from an empty document and must produce the reference
    // layout. The only output is the load's DOM error.
    save();
    EXPECT_EQ(readFile(file()), defaultFile());
    EXPECT_EQ(lines, std::vector<std::string>{kDomError});
}

// The panel as the application sets it up: its own group, named by setName,
// is the file's root, and the mesh builder's group its one child.
TEST_F(SettingsFile, PanelSavesAndLoadsThroughItsOwnGroup) {
    ofxPanel gui;
    // The panel is set up with an empty name and renamed afterwards, as the application does. Its
    // own group must then be the root, matching the file written through saveFrom.
    gui.setup("", "settings.xml", 10, 10);
    gui.setName("Parameters");
    gui.add(shapes.getParameters());
    gui.saveToFile("settings.xml");
    EXPECT_EQ(readFile(file()), defaultFile());

    writeFile(file(), replaceOnce(defaultFile(), "<Max_Volume>80<", "<Max_Volume>321<"));
    lines.clear();
    // A well-formed file loads with no console output at all; the edited 321 shows the values
    // really came from disk.
    gui.loadFromFile("settings.xml");
    EXPECT_TRUE(lines.empty()) << joined(lines);
    EXPECT_EQ(shapes.maxVolume.get(), 321);
}

TEST_F(SettingsFile, TwoSavesWithoutChangeWriteIdenticalFiles) {
    // Non-default values, including a negative fraction, exercise the text forms. The second save
    // re-reads the first file and must rewrite it byte for byte.
    shapes.shapeTypeName = "Wavy Disc";
    shapes.spinSpeed = -3.75f;
    save();
    const std::string first = readFile(file());
    save();
    EXPECT_EQ(readFile(file()), first);
}

TEST_F(SettingsFile, SaveThenLoadGivesBackEveryValue) {
    shapes.showBars = false;
    shapes.pauseMesh = true;
    shapes.shapeType = 5;
    // Quotes, an ampersand, angle brackets and an apostrophe all need escaping on write and
    // unescaping on read.
    shapes.shapeTypeName = "say \"hi\" & <bye> it's";
    shapes.normalizeOverHistory = true;
    shapes.maxVolume = -100;
    shapes.percentageOfFFT = 0.333f;
    shapes.spinSpeed = 1.234567f;
    shapes.meshZ = -1280;
    shapes.peakColor = ofColor::fromBytes(1, 2, 3, 4);
    shapes.bottomColor = ofColor::fromBytes(0, 0, 0, 0);
    save();

    // A separate tree proves the values came from the file, not from the objects that saved them.
    ParameterTree fresh;
    loadInto(fresh.panel);
    const fftShapes& other = fresh.shapes;

    EXPECT_FALSE(other.showBars.get());
    EXPECT_TRUE(other.pauseMesh.get());
    EXPECT_EQ(other.shapeType.get(), 5);
    EXPECT_EQ(other.shapeTypeName.get(), "say \"hi\" & <bye> it's");
    EXPECT_TRUE(other.normalizeOverHistory.get());
    EXPECT_EQ(other.maxVolume.get(), -100);
    EXPECT_EQ(other.percentageOfFFT.get(), 0.333f);
    // The writer keeps six significant digits, so 1.234567f is stored as "1.23457" and comes back
    // as 1.23457f, not as the value set.
    EXPECT_EQ(other.spinSpeed.get(), 1.23457f) << "six significant digits are written";
    EXPECT_EQ(other.meshZ.get(), -1280);
    EXPECT_EQ(other.peakColor.get(), ofColor::fromBytes(1, 2, 3, 4));
    EXPECT_EQ(other.bottomColor.get(), ofColor::fromBytes(0, 0, 0, 0));
    // loudColor was never assigned, so it must still hold its default after the round trip.
    EXPECT_EQ(other.loudColor.get(), ofColor::white);
}

// The value texts as the file holds them, for values whose notation matters.
TEST_F(SettingsFile, ValueTextsFollowTheStreamNotation) {
    struct Row {
        std::function<void(fftShapes&)> assign;
        std::string element;
    };
    // Default stream notation switches to exponent form past six significant digits or below 1e-4.
    // So 1234567 becomes 1.23457e+06 while 999999 stays plain, and 0.0001 stays fixed while
    // 0.00001 becomes 1e-05.
    const std::vector<Row> rows = {
        {[](fftShapes& s) { s.spinRadius = 1234567.0f; }, "<Spin_Radius>1.23457e+06</Spin_Radius>"},
        {[](fftShapes& s) { s.spinRadius = 999999.0f; }, "<Spin_Radius>999999</Spin_Radius>"},
        {[](fftShapes& s) { s.radToSpike = 0.0001f; }, "<Rad_To_Spike>0.0001</Rad_To_Spike>"},
        {[](fftShapes& s) { s.radToSpike = 0.00001f; }, "<Rad_To_Spike>1e-05</Rad_To_Spike>"},
        {[](fftShapes& s) { s.spikeScaleFactor = -2.5f; },
         "<Spike_Scale_Factor>-2.5</Spike_Scale_Factor>"},
        {[](fftShapes& s) { s.thickness = -100; }, "<Thickness>-100</Thickness>"},
        {[](fftShapes& s) { s.shapeTypeName = "\"&'<>"; },
         "<Type>&quot;&amp;&apos;&lt;&gt;</Type>"},
        {[](fftShapes& s) { s.shapeTypeName = "Spire"; }, "<Type>Spire</Type>"},
    };
    // Rows act on the same tree one after another. Each save rewrites the file, so only the
    // element just assigned is checked.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.element);
        row.assign(shapes);
        save();
        // Three tabs and the trailing line feed also pin the element's depth and that it sits
        // alone on its line.
        EXPECT_NE(readFile(file()).find("\t\t\t" + row.element + "\n"), std::string::npos);
    }
}

TEST_F(SettingsFile, SaveIntoAHandEditedFileChangesOnlyTheValueTexts) {
    // Other indentation, a comment, an unknown element with attributes, the
    // groups in another order: all of it must survive a save. (Where two tags
    // touch, the writer would put its own line break between them.)
    const std::string handEdited =
        "<!-- my settings -->\n"
        "<Parameters>\n"
        "  <group>\n"
        "    <Color_Controls>\n"
        "      <Peak_Color>1, 1, 1, 1</Peak_Color>\n"
        "      <Quiet_Color>0, 0, 0, 255</Quiet_Color>  <Loud_Color>255, 255, 255, "
        "255</Loud_Color>\n"
        "      <Bottom_Color>244, 244, 244, 255</Bottom_Color>\n"
        "    </Color_Controls>\n"
        "    <Draw_Bars>1</Draw_Bars>  <Show_Debug>0</Show_Debug>\n"
        "    <Show_Wireframe>0</Show_Wireframe> <Pause_Mesh>0</Pause_Mesh>\n"
        "    <Notes kind=\"mine\">keep &amp; me</Notes>\n"
        "    <Select_a_shape> <Select_Type>3</Select_Type> <Type>Circular</Type> "
        "</Select_a_shape>\n"
        "    <Sound_Params>\r\n"
        "      <Normalize_over_history>0</Normalize_over_history>\n"
        "      <Max_Volume>  80  </Max_Volume>\n"
        "      <Num_FFT_Bins>32</Num_FFT_Bins>\n"
        "      <Percentage_of_FFT>0.14</Percentage_of_FFT>\n"
        "      <Exponent_Curve>1.6</Exponent_Curve>\n"
        "      <Norm._Vol._History_Length>600</Norm._Vol._History_Length>\n"
        "      <Sample_frame_skip>2</Sample_frame_skip>\n"
        "    </Sound_Params>\n"
        "    <Shape_Controls>\t<Auto_reset_mesh>0</Auto_reset_mesh>\n"
        "<Space_btwn_time_pts>10</Space_btwn_time_pts>\n<Mesh_Spacing_Width>20</"
        "Mesh_Spacing_Width>\n"
        "<Spike_Scale_Factor>1</Spike_Scale_Factor>\n<Max_Mesh_Length>10000</Max_Mesh_Length>\n"
        "<Thickness>30</Thickness>\n<Spin_Radius>700</Spin_Radius>\n<Spin_Speed>1</Spin_Speed>\n"
        "<Max_Spike_Size>40</Max_Spike_Size>\n<Rad_To_Spike>0.008</Rad_To_Spike>\n</"
        "Shape_Controls>\n"
        "    <Cam_Position_Controls> <Scale_Mesh>0.1</Scale_Mesh> <Mesh_X>0</Mesh_X>"
        " <Mesh_Y>0</Mesh_Y> <Mesh_Z>0</Mesh_Z> </Cam_Position_Controls>\n"
        "  </group>\n"
        "</Parameters>\n";
    // The hand-edited file must load without a single console line, including the CRLF line, the
    // unknown Notes element and the two-space padded int.
    writeFile(file(), handEdited);
    load();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(shapes.peakColor.get(), ofColor::fromBytes(1, 1, 1, 1));
    EXPECT_FALSE(shapes.showDebug.get());
    EXPECT_EQ(shapes.shapeType.get(), 3);
    EXPECT_EQ(shapes.maxVolume.get(), 80) << "white space around an int is skipped";

    // Only these two values differ from what was loaded, so the save may change only their texts.
    shapes.maxVolume = 81;
    shapes.shapeTypeName = "Spire";
    save();

    std::string expected =
        replaceOnce(handEdited, "<Max_Volume>  80  </Max_Volume>", "<Max_Volume>81</Max_Volume>");
    expected = replaceOnce(expected, "<Type>Circular</Type>", "<Type>Spire</Type>");
    // A reader turns a carriage return and line feed into one line feed.
    expected = replaceOnce(expected, "<Sound_Params>\r\n", "<Sound_Params>\n");
    EXPECT_EQ(readFile(file()), expected);
}

// A table of hand-edited values: the default file with one element's text
// replaced, loaded into the tree; the parameter's value afterwards.
struct EditedValue {
    std::string element;
    // The raw element text is pasted into the file unescaped, so entities and CDATA reach the
    // parser as written.
    std::string text; // as written in the file, entities and all
    std::function<std::string(const fftShapes&)> read;
    std::string expected;
};

std::string intOf(const ofParameter<int>& p) {
    // Turning each value into a string gives one comparison type for the whole table.
    return std::to_string(p.get());
}
std::string boolOf(const ofParameter<bool>& p) {
    return p.get() ? "true" : "false";
}
std::string colorOf(const ofParameter<ofColor>& p) {
    const ofColor& c = p.get();
    std::ostringstream out;
    // Channels are cast to int so they print as numbers rather than as characters.
    out << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b) << ' ' << int(c.a);
    return out.str();
}
std::string floatOf(const ofParameter<float>& p) {
    std::ostringstream out;
    // Classic locale and nine digits show the exact float, so 0.14f prints as 0.140000001. A value
    // kept from the default is thus told apart from one read as 0.14.
    out.imbue(std::locale::classic());
    out.precision(9);
    out << p.get();
    return out.str();
}

TEST_F(SettingsFile, HandEditedValuesLoadAsStreamExtractionReadsThem) {
    const auto maxVolume = [](const fftShapes& s) { return intOf(s.maxVolume); };
    const auto shapeType = [](const fftShapes& s) { return intOf(s.shapeType); };
    const auto fraction = [](const fftShapes& s) { return floatOf(s.percentageOfFFT); };
    const auto drawBars = [](const fftShapes& s) { return boolOf(s.showBars); };
    const auto peak = [](const fftShapes& s) { return colorOf(s.peakColor); };
    const auto type = [](const fftShapes& s) { return s.shapeTypeName.get(); };
    const std::vector<EditedValue> rows = {
        {"Select_Type", "8", shapeType, "8"},
        {"Select_Type", "-3", shapeType, "-3"},
        {"Max_Volume", "1000", maxVolume, "1000"},
        {"Max_Volume", "12abc", maxVolume, "12"},
        {"Max_Volume", "2.5", maxVolume, "2"},
        {"Max_Volume", "+7", maxVolume, "7"},
        {"Max_Volume", " \n\t 7 ", maxVolume, "7"},
        {"Max_Volume", "-2147483648", maxVolume, "-2147483648"},
        // Unreadable texts keep the value.
        {"Max_Volume", "abc", maxVolume, "80"},
        {"Max_Volume", "", maxVolume, "80"},
        {"Max_Volume", "- 5", maxVolume, "80"},
        {"Max_Volume", "+-5", maxVolume, "80"},
        {"Max_Volume", "99999999999", maxVolume, "80"},
        {"Percentage_of_FFT", "0.25", fraction, "0.25"},
        {"Percentage_of_FFT", "2.5e-1", fraction, "0.25"},
        {"Percentage_of_FFT", ".5", fraction, "0.5"},
        {"Percentage_of_FFT", "-1", fraction, "-1"},
        {"Percentage_of_FFT", "0,25", fraction, "0"},
        {"Percentage_of_FFT", "nan", fraction, "0.140000001"},
        {"Percentage_of_FFT", "inf", fraction, "0.140000001"},
        {"Percentage_of_FFT", "1e999", fraction, "0.140000001"},
        {"Percentage_of_FFT", "half", fraction, "0.140000001"},
        {"Draw_Bars", "0", drawBars, "false"},
        {"Draw_Bars", " 0", drawBars, "false"},
        {"Draw_Bars", "2", drawBars, "true"},
        {"Draw_Bars", "no", drawBars, "true"},
        {"Peak_Color", "300, 0, 0, 255", peak, "44 0 0 255"},
        {"Peak_Color", "-1, 256, 511, 0", peak, "255 0 255 0"},
        {"Peak_Color", "1;;2;;3;;4", peak, "1 2 3 4"},
        {"Peak_Color", "1, 2, 3", peak, "255 0 0 255"},
        {"Peak_Color", "1,2,3,4", peak, "255 0 0 255"},
        {"Peak_Color", "white", peak, "255 0 0 255"},
        {"Type", "a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;", type, "a & b <c> \"d\" 'e'"},
        {"Type", "<![CDATA[x<y]]>", type, "x<y"},
        {"Type", "Sp<!-- split -->ire", type, "Spire"},
    };
    const std::string base = defaultFile();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.element + " = \"" + row.text + "\"");
        // Each row gets a fresh tree, so a text that fails to read shows the default, not the
        // previous row's value.
        const auto fresh = std::make_unique<ParameterTree>();
        const std::string line = defaultLine(row.element);
        // The default line's leading tabs are kept, so only the element text changes and the rest
        // of the file stays the reference layout.
        const std::string indent = line.substr(0, line.find('<'));
        writeFile(file(), replaceOnce(base, line,
                                      indent + "<" + row.element + ">" + row.text + "</" +
                                          row.element + ">\n"));
        loadInto(fresh->panel);
        EXPECT_EQ(row.read(fresh->shapes), row.expected);
    }
    // Even unreadable texts must not log anything; checked once after all rows.
    EXPECT_TRUE(lines.empty()) << joined(lines);
}

TEST_F(SettingsFile, LoadingAssignsThroughTheParameterSoListenersRun) {
    int calls = 0;
    int seen = 0;
    // The listener counts calls, proving a load assigns through the parameter, once, with the
    // file's value, rather than writing the stored value directly.
    shapes.maxVolume.addListener([&](int& value) {
        ++calls;
        seen = value;
    });
    writeFile(file(), replaceOnce(defaultFile(), "<Max_Volume>80<", "<Max_Volume>123<"));
    load();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 123);
}

TEST_F(SettingsFile, MissingOrBrokenFileLogsAndKeepsEveryValue) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"missing", ""},
        {"empty", ""},
        {"not xml", "Max_Volume = 3\n"},
        {"unclosed", "<Parameters><group><Draw_Bars>0</Draw_Bars>"},
        {"mismatched", "<Parameters><group><Draw_Bars>0</Pause_Mesh></group></Parameters>"},
        {"two roots", "<Parameters/><Parameters/>"},
        {"bad utf-8", "<Parameters><group><Draw_Bars>\xff\xfe</Draw_Bars></group></Parameters>"},
        {"nul byte", std::string("<Parameters>\0</Parameters>", 26)},
        {"unknown entity", "<Parameters><group><Draw_Bars>&nope;</Draw_Bars></group></Parameters>"},
    };
    for (const auto& [what, text] : files) {
        SCOPED_TRACE(what);
        lines.clear();
        // Removed on every round, so the "missing" case really has no file left from the previous
        // row.
        fs::remove(file());
        if (what != "missing") {
            writeFile(file(), text);
        }
        // Non-default values set before each load show that a failed load touches nothing.
        shapes.showBars = true;
        shapes.maxVolume = 77;
        load();
        EXPECT_EQ(lines, (std::vector<std::string>{kDomError, kEmptyDocument}));
        EXPECT_TRUE(shapes.showBars.get());
        EXPECT_EQ(shapes.maxVolume.get(), 77);
    }
}

TEST_F(SettingsFile, SaveReplacesADamagedFileByAFreshOne) {
    writeFile(file(), "<Parameters><group><Draw_Bars>0</Draw_Bars>");
    // A file that does not parse is replaced whole by a fresh default layout, not merged with.
    save();
    EXPECT_EQ(readFile(file()), defaultFile());
    EXPECT_EQ(lines, std::vector<std::string>{kDomError});
}

TEST_F(SettingsFile, MissingGroupIsSkippedWithOneWarningAndTheOthersLoad) {
    std::string text = defaultFile();
    // The search includes the two-tab indent and the closing tag's line feed, so the whole group's
    // lines vanish without leaving a blank line.
    const auto start = text.find("\t\t<Sound_Params>");
    const auto end = text.find("</Sound_Params>\n") + std::string("</Sound_Params>\n").size();
    text.erase(start, end - start);
    text = replaceOnce(text, "<Max_Mesh_Length>10000<", "<Max_Mesh_Length>500<");
    text = replaceOnce(text, "<Pause_Mesh>0<", "<Pause_Mesh>1<");
    writeFile(file(), text);
    // Max_Volume lives in the removed group, so it must keep 3, while values in the other groups
    // take their edited texts.
    shapes.maxVolume = 3;

    load();
    EXPECT_EQ(lines,
              std::vector<std::string>{"[warning] ofXml: setCurrentElement(): passed invalid path "
                                       "\"Sound_Params\"\n"});
    EXPECT_EQ(shapes.maxVolume.get(), 3);
    EXPECT_EQ(shapes.maxMeshLength.get(), 500);
    EXPECT_TRUE(shapes.pauseMesh.get());
}

TEST_F(SettingsFile, MissingTopGroupSkipsEverything) {
    // The value sits directly under the root with no "group" element, so deserialize finds no path
    // and the value is not applied.
    writeFile(file(), "<Parameters>\n\t<Draw_Bars>0</Draw_Bars>\n</Parameters>\n");
    load();
    EXPECT_EQ(lines, std::vector<std::string>{
                         "[warning] ofXml: setCurrentElement(): passed invalid path \"group\"\n"});
    EXPECT_TRUE(shapes.showBars.get());
}

TEST_F(SettingsFile, MissingValueKeepsItsValueAndIsAppendedLastInItsGroup) {
    // Replacing the whole line with nothing removes the element, its indent and its line feed.
    writeFile(file(), replaceOnce(defaultFile(), defaultLine("Max_Volume"), ""));
    shapes.maxVolume = 42;
    load();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(shapes.maxVolume.get(), 42);

    save();
    // The file's own line break before </Sound_Params> now precedes the new
    // element, and the writer puts one before the end tag.
    std::string expected = replaceOnce(defaultFile(), defaultLine("Max_Volume"), "");
    // The removed element reappears last in its group, after the group's other children, with the
    // writer's indent and a line break before the end tag.
    expected =
        replaceOnce(expected, "<Sample_frame_skip>2</Sample_frame_skip>\n\t\t</Sound_Params>",
                    "<Sample_frame_skip>2</Sample_frame_skip>\n\t\t<Max_Volume>42</"
                    "Max_Volume>\n\t\t</Sound_Params>");
    EXPECT_EQ(readFile(file()), expected);

    // And the result loads and saves to itself.
    shapes.maxVolume = 1;
    // The repaired file loads 42 back and saves to itself, so a missing element is repaired once
    // and stays stable.
    load();
    EXPECT_EQ(shapes.maxVolume.get(), 42);
    save();
    EXPECT_EQ(readFile(file()), expected);
}

// A value element as a user may edit it, the value set before a save, the
// element as the save writes it into the otherwise unchanged file, and what a
// load reads back from there. The element's own text takes the value; the
// comments and elements around it stay, and only the element's direct texts
// are its value. Saving what was loaded must leave the file as it is.
struct EditedElement {
    std::string what;
    std::string edited;
    std::function<void(fftShapes&)> assign;
    std::string saved;
    std::function<std::string(const fftShapes&)> read;
    std::string loaded;
    // Console lines expected from the first save only. The second save, from a fresh tree, must
    // log nothing.
    std::vector<std::string> logged; // by the first save
};

// gtest picks up this overload to print a parameter as its description instead of as raw bytes.
void PrintTo(const EditedElement& c, std::ostream* out) {
    *out << c.what;
}

const auto setMaxVolume = [](fftShapes& s) { s.maxVolume = 99; };
const auto setThickness = [](fftShapes& s) { s.thickness = 31; };
const auto maxVolumeOf = [](const fftShapes& s) { return intOf(s.maxVolume); };
const auto thicknessOf = [](const fftShapes& s) { return intOf(s.thickness); };
const auto typeOf = [](const fftShapes& s) { return s.shapeTypeName.get(); };

// Rows place the value text before, after and between comments, child elements and CDATA. When the
// element starts with a child element the value is not saved and a warning names it; the test
// expects exactly one such row.
const std::vector<EditedElement> kEditedElements = {
    {"text then an element",
     "<Max_Volume>80<b/></Max_Volume>",
     setMaxVolume,
     "<Max_Volume>99<b/></Max_Volume>",
     maxVolumeOf,
     "99",
     {}},
    {"text then a comment",
     "<Thickness>30<!-- note --></Thickness>",
     setThickness,
     "<Thickness>31<!-- note --></Thickness>",
     thicknessOf,
     "31",
     {}},
    {"text then an element holding text",
     "<Peak_Color>1, 2, 3, 4<b>5</b></Peak_Color>",
     [](fftShapes& s) { s.peakColor = ofColor::fromBytes(1, 2, 3, 4); },
     "<Peak_Color>1, 2, 3, 4<b>5</b></Peak_Color>",
     [](const fftShapes& s) { return colorOf(s.peakColor); },
     "1 2 3 4",
     {}},
    {"text split by a comment",
     "<Max_Volume>8<!--x-->0</Max_Volume>",
     setMaxVolume,
     "<Max_Volume>99<!--x--></Max_Volume>",
     maxVolumeOf,
     "99",
     {}},
    {"a comment then text",
     "<Thickness><!-- note -->30</Thickness>",
     setThickness,
     "<Thickness><!-- note -->31</Thickness>",
     thicknessOf,
     "31",
     {}},
    {"CDATA text",
     "<Max_Volume><![CDATA[80]]></Max_Volume>",
     setMaxVolume,
     "<Max_Volume><![CDATA[99]]></Max_Volume>",
     maxVolumeOf,
     "99",
     {}},
    {"only a comment",
     "<Thickness><!-- note --></Thickness>",
     setThickness,
     "<Thickness><!-- note -->31</Thickness>",
     thicknessOf,
     "31",
     {}},
    // Not 80, the default, so that the load is seen to read it.
    {"an element first",
     "<Max_Volume><b/>70</Max_Volume>",
     setMaxVolume,
     "<Max_Volume><b/>70</Max_Volume>",
     maxVolumeOf,
     "70",
     {"[warning] ofXml: serialize(): <Max_Volume> starts with an element, so its value 99 is "
      "not saved\n"}},
    // A line break that the writer added here would come back in the string.
    {"a string then an element",
     "<Type>Sp<b/></Type>",
     [](fftShapes& s) { s.shapeTypeName = "Spire"; },
     "<Type>Spire<b/></Type>",
     typeOf,
     "Spire",
     {}},
    {"a string that a CDATA section cannot hold",
     "<Type><![CDATA[x<y]]></Type>",
     [](fftShapes& s) { s.shapeTypeName = "a]]>b"; },
     "<Type>a]]&gt;b</Type>",
     typeOf,
     "a]]>b",
     {}},
    {"an empty string beside a comment",
     "<Type>Spire<!-- c --></Type>",
     [](fftShapes& s) { s.shapeTypeName = ""; },
     "<Type><!-- c --></Type>",
     typeOf,
     "",
     {}},
};

class SaveIntoAnEditedElement : public SettingsFile,
                                public ::testing::WithParamInterface<EditedElement> {};

TEST_P(SaveIntoAnEditedElement, ChangesOnlyItsValueAndLoadsBackWhatItWrote) {
    const EditedElement& c = GetParam();
    // The tag name lies between the leading '<' and the first '>';
    // "<Max_Volume>80<b/></Max_Volume>" yields "Max_Volume". So edited texts must start with a
    // plain start tag with no attributes.
    const std::string name = c.edited.substr(1, c.edited.find('>') - 1);
    const std::string line = defaultLine(name);
    // The edited element takes the place of the default line and keeps its indent.
    const std::string edited =
        replaceOnce(defaultFile(), line, line.substr(0, line.find('<')) + c.edited + "\n");
    writeFile(file(), edited);
    c.assign(shapes);
    save();
    const std::string saved = readFile(file());
    // Apart from the one element, the saved file must equal the edited one byte for byte.
    EXPECT_EQ(saved, replaceOnce(edited, c.edited, c.saved));
    EXPECT_EQ(lines, c.logged);

    lines.clear();
    // A fresh tree loads what was written. Saving it straight back must reproduce the same bytes
    // with no console line, so loaded and written texts agree.
    ParameterTree fresh;
    loadInto(fresh.panel);
    EXPECT_EQ(c.read(fresh.shapes), c.loaded);
    saveFrom(fresh.panel);
    EXPECT_EQ(readFile(file()), saved);
    EXPECT_TRUE(lines.empty()) << joined(lines);
}

INSTANTIATE_TEST_SUITE_P(HandEdited, SaveIntoAnEditedElement, ::testing::ValuesIn(kEditedElements),
                         NamedByItsPrint());

TEST_F(SettingsFile, EmptyGroupElementGetsItsChildrenIndented) {
    // Turning the group into a self-closing tag drops its children. The save must recreate them,
    // indented as in the reference layout.
    std::string text = defaultFile();
    const auto start = text.find("<Color_Controls>");
    const auto end = text.find("</Color_Controls>") + std::string("</Color_Controls>").size();
    text.replace(start, end - start, "<Color_Controls/>");
    writeFile(file(), text);
    save();
    EXPECT_EQ(readFile(file()), defaultFile());
}

TEST_F(SettingsFile, DeclarationIsAcceptedAndDroppedOnSave) {
    // A parser would stop at "0<", so "Select_Type>0<" names the value text alone. The declaration
    // must not disturb loading, and the save writes no declaration back.
    writeFile(file(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                          replaceOnce(defaultFile(), "<Select_Type>0<", "<Select_Type>8<"));
    load();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(shapes.shapeType.get(), 8);
    save();
    EXPECT_EQ(readFile(file()), replaceOnce(defaultFile(), "<Select_Type>0<", "<Select_Type>8<"));
}

TEST_F(SettingsFile, LatinOneFileIsReadAndWrittenBackAsUtf8) {
    // The file declares a one-byte-per-character encoding. The value is read into UTF-8, so that
    // one byte becomes two, and the save writes UTF-8 with no declaration.
    writeFile(file(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
                          replaceOnce(defaultFile(), "<Type/>", "<Type>Caf\xe9</Type>"));
    load();
    EXPECT_EQ(shapes.shapeTypeName.get(), "Caf\xc3\xa9");
    save();
    EXPECT_EQ(readFile(file()), replaceOnce(defaultFile(), "<Type/>", "<Type>Caf\xc3\xa9</Type>"));
}

TEST_F(SettingsFile, ForeignRootGetsTheParametersElementAppended) {
    // The root is not the panel's name, so the load finds no "Parameters" path, warns once and
    // changes nothing.
    writeFile(file(), "<Settings>\n\t<Other>1</Other>\n</Settings>\n");
    load();
    EXPECT_EQ(lines,
              std::vector<std::string>{"[warning] ofXml: setCurrentElement(): passed invalid path "
                                       "\"Parameters\"\n"});
    save();
    const std::string written = readFile(file());
    // Starting with: the foreign content stays first, and the Parameters element is added inside
    // the foreign root after it.
    EXPECT_EQ(written.rfind("<Settings>\n\t<Other>1</Other>\n<Parameters>\n\t\t<group>\n", 0), 0u)
        << written;

    shapes.maxVolume = 5;
    load();
    // The appended element holds the values saved at that time, so the load resets the 5 back to
    // the 80 that was written.
    EXPECT_EQ(shapes.maxVolume.get(), 80);
}

// Text a user could put in the one string parameter must never make the next
// load fail: that would cost every other value in the file.
TEST_F(SettingsFile, AnyStringValueWritesALoadableFile) {
    const std::vector<std::string> values = {
        "tab\tnew\nline",         "carriage\rreturn", "bell\x07",           "\xff\xfe broken utf-8",
        "\xed\xa0\x80 surrogate", "]]> end of cdata", "--> end of comment", "\xe2\x82\xac euro",
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        // Each value is saved, then other values are disturbed and the file is loaded. 80 coming
        // back proves the whole file still parsed. Characters XML cannot hold may be altered, but
        // the string must no longer read "unchanged".
        shapes.shapeTypeName = value;
        save();
        lines.clear();
        shapes.shapeTypeName = "unchanged";
        shapes.maxVolume = 1;
        load();
        EXPECT_TRUE(lines.empty()) << joined(lines);
        EXPECT_EQ(shapes.maxVolume.get(), 80);
        EXPECT_NE(shapes.shapeTypeName.get(), "unchanged");
    }
    // What XML can hold comes back exactly.
    for (const std::string value : {"tab\tnew\nline", "carriage\rreturn", "]]> --> \xe2\x82\xac"}) {
        shapes.shapeTypeName = value;
        save();
        shapes.shapeTypeName = "";
        load();
        EXPECT_EQ(shapes.shapeTypeName.get(), value);
    }
}

// Documents made to hurt a parser: refused or loaded, never followed out of
// the file, never a crash.
TEST_F(SettingsFile, HostileDocumentsNeitherCrashNorReachOutside) {
    std::string deep;
    // 100000 nested start tags that never close test parser depth.
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    // Each entity repeats the previous one ten times, starting from ten characters. So j would
    // expand to 10^10 characters; the value must stay under 1000 characters, whether the document
    // is refused or the entity is left unexpanded.
    const std::string laughs =
        "<!DOCTYPE Parameters [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
        "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
        "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h "
        "\"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
        "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\"><!ENTITY j "
        "\"&i;&i;&i;&i;&i;&i;&i;&i;&i;&i;\">]>"
        "<Parameters><group><Select_a_shape><Type>&j;</Type></Select_a_shape></group></Parameters>";
    const std::string external =
        "<!DOCTYPE Parameters [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<Parameters><group><Select_a_shape><Type>&x;</Type></Select_a_shape></group></Parameters>";
    for (const auto& text : {deep, laughs, external}) {
        lines.clear();
        shapes.shapeTypeName = "kept";
        writeFile(file(), text);
        load();
        EXPECT_LT(shapes.shapeTypeName->size(), 1000u);
        // No text from the file the external entity names may reach the value, so external
        // entities are never fetched.
        EXPECT_EQ(shapes.shapeTypeName->find("root:"), std::string::npos);
    }
    // A refused document is one that a save rewrites from scratch.
    shapes.shapeTypeName = "";
    // The deep document is refused by the parser, so the save starts from an empty document and
    // writes the default layout.
    writeFile(file(), deep);
    save();
    EXPECT_EQ(readFile(file()), defaultFile());
}

TEST_F(SettingsFile, EmptyDocumentIsNeverWrittenOverAFile) {
    writeFile(file(), "<Parameters><group>");
    ofXml xml;
    xml.load("settings.xml");
    // The unclosed document fails to load, leaving an empty document. Saving it must return false
    // and leave the damaged file exactly as it was.
    EXPECT_FALSE(xml.save("settings.xml"));
    EXPECT_EQ(readFile(file()), "<Parameters><group>");
}

TEST_F(SettingsFile, SaveCreatesAMissingDataFolderWithItsParents) {
    // Three levels below the fixture's folder exist yet, so the save must create every one before
    // writing.
    ofSetDataPathRoot((folder() / "a" / "b" / "data").string());
    save();
    EXPECT_EQ(readFile(folder() / "a" / "b" / "data" / "settings.xml"), defaultFile());
    EXPECT_EQ(lines, std::vector<std::string>{kDomError});
}

TEST_F(SettingsFile, DataFolderThatCannotBeCreatedIsReportedOnce) {
    // A regular file where a folder is needed makes creating the data folder impossible.
    writeFile(folder() / "plainfile", "x");
    const fs::path blocked = folder() / "plainfile" / "data";
    ofSetDataPathRoot(blocked.string());
    save();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kDomError);
    EXPECT_EQ(
        lines[1].rfind("[ error ] ofDirectory: createDirectory(): couldn't create directory \"" +
                           blocked.string() + "\": ",
                       0),
        0u)
        << lines[1];
    EXPECT_EQ(readFile(folder() / "plainfile"), "x");
}

TEST_F(SettingsFile, RenameRefusedIsReportedOnceAndLeavesNoTemporaryFile) {
    // A non-empty directory where the settings file should be blocks the save. The file inside
    // proves nothing was deleted.
    fs::create_directory(file());
    writeFile(file() / "inside", "keep");
    save();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kDomError);
    EXPECT_EQ(lines[1], "[ error ] ofXml: save(): couldn't write \"" + file().string() +
                            "\": Is a directory\n");
    EXPECT_EQ(readFile(file() / "inside"), "keep");
    std::vector<fs::path> left;
    // Only settings.xml may remain in the folder, so nothing else written beside the target
    // survives the failed save.
    for (const auto& entry : fs::directory_iterator(folder())) {
        left.push_back(entry.path().filename());
    }
    EXPECT_EQ(left, std::vector<fs::path>{"settings.xml"});
}

// A disk that fills up half way through the write: the previous file stays
// whole. Run in a child process, since the size limit holds for the process.
TEST_F(SettingsFile, FullDiskKeepsThePreviousFile) {
    const std::string previous = replaceOnce(defaultFile(), "<Max_Volume>80<", "<Max_Volume>9<");
    writeFile(file(), previous);
    // setrlimit would bind the whole test process, so the failing save runs in a forked child and
    // reports through its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG ("File too large") instead
        // of killing the child, so the kit gets to report it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        // Any file the child writes is cut off at 200 bytes.
        limit.rlim_cur = 200;
        limit.rlim_max = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        bool reported = false;
        ofSetLogSink([&](ofLogLevel level, const std::string& module, const std::string& message) {
            reported = reported || (level == OF_LOG_ERROR && module == "ofXml" &&
                                    message.find("File too large") != std::string::npos);
        });
        shapes.maxVolume = 10;
        save();
        // _Exit skips atexit handlers and gtest's teardown in the forked copy. 3 tells the parent
        // that no matching error line was logged.
        std::_Exit(reported ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not reported";
    // The file written before the fork must be unchanged and alone in the folder.
    EXPECT_EQ(readFile(file()), previous);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder())) {
        left.push_back(entry.path().filename());
    }
    EXPECT_EQ(left, std::vector<fs::path>{"settings.xml"});
}

TEST_F(SettingsFile, SaveKeepsTheFileModeAndFollowsASymbolicLink) {
    const fs::path real = folder() / "real.xml";
    writeFile(real, defaultFile());
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    // settings.xml is a link to real.xml. The save must write through to the target and leave the
    // link itself in place.
    fs::create_symlink(real, file());
    shapes.maxVolume = 99;
    save();
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(readFile(real), replaceOnce(defaultFile(), "<Max_Volume>80<", "<Max_Volume>99<"));
    // Masking with perms::all drops any bits outside the nine permission bits, so only the read
    // and write rights are compared.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// The dialog toolkit sets the process locale from the environment; a locale
// with decimal commas must change neither what is written nor what is read.
class SettingsFileInCommaLocale : public SettingsFile {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        // activate returns an empty string on success, otherwise the reason the locale could not
        // be set, and the test is skipped.
        const std::string why = locale_.activate(folder());
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    void TearDown() override {
        // The process locale is restored before the base teardown deletes the folder that activate
        // was given.
        locale_.restore();
        SettingsFile::TearDown();
    }

private:
    ScopedCommaLocale locale_;
};

TEST_F(SettingsFileInCommaLocale, WritesAndReadsDecimalPoints) {
    // Under a decimal-comma locale the save must still write points, so the default layout comes
    // out unchanged.
    save();
    EXPECT_EQ(readFile(file()), defaultFile());
    writeFile(file(),
              replaceOnce(defaultFile(), "<Percentage_of_FFT>0.14<", "<Percentage_of_FFT>0.25<"));
    load();
    EXPECT_EQ(shapes.percentageOfFFT.get(), 0.25f);
    // Exponent_Curve is read from its "1.6" text in the same load. A locale-dependent parse would
    // stop at the point and give 1.
    EXPECT_EQ(shapes.exponentCurve.get(), 1.6f);
}

} // namespace
