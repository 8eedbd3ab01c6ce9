// The mesh builder's parameter tree as the panel and the settings file see
// it, and the setters the keys call.

#include "fftShapes.h"
#include "ofAppState.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Color = ofColor_<unsigned char>;

// Builds a colour from integer channels through the float constructor; alpha defaults to 255, so
// three arguments give an opaque colour.
Color rgba(int r, int g, int b, int a = 255) {
    return Color(float(r), float(g), float(b), float(a));
}

// Each test gets a fresh builder whose GUI is set up with the window at 1280 by 800, so the mesh
// offset ranges in the table below match; TearDown puts the size back for whatever runs next.
class ParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ofkit::appState().width = 1280;
        ofkit::appState().height = 800;
        shapes.setupGUI();
    }
    void TearDown() override {
        ofkit::appState().width = 1280;
        ofkit::appState().height = 800;
    }

    // Dereferences getGroupAt without a check, so it is only meaningful for indices 4 to 8, the
    // five children that are groups.
    ofParameterGroup& group(std::size_t index) { return *shapes.parameters.getGroupAt(index); }

    fftShapes shapes;
};

// The top group is unnamed; its first four children are plain flags and the rest are groups, which
// the getGroupAt check tells apart.
TEST_F(ParametersTest, TopGroupHoldsFourTogglesThenFiveNamedGroups) {
    const ofParameterGroup& top = shapes.parameters;
    EXPECT_EQ(top.getName(), "");
    const std::vector<std::string> names = {
        "Draw Bars",      "Show Debug",   "Show Wireframe", "Pause Mesh",
        "Select a shape", "Sound Params", "Shape Controls", "Cam Position Controls",
        "Color Controls"};
    ASSERT_EQ(top.size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(top.get(k).getName(), names[k]) << "child " << k;
        EXPECT_EQ(top.getGroupAt(k) != nullptr, k >= 4) << names[k];
    }
    // isSameAs shows the group's children share their values with the builder's own members, so a
    // panel bound to the tree edits what the builder reads.
    EXPECT_TRUE(top.get(4).isSameAs(shapes.shapeSelect));
    EXPECT_TRUE(top.get(5).isSameAs(shapes.soundParams));
    EXPECT_TRUE(top.get(6).isSameAs(shapes.shapeControls));
    EXPECT_TRUE(top.get(7).isSameAs(shapes.camPositionControls));
    EXPECT_TRUE(top.get(8).isSameAs(shapes.colorControls));
}

// One row per number or flag parameter, in panel order within each group:
// where it sits (child of the top group, then of that group), its label,
// its type and its default and range.
enum class Kind { Bool, Int, Float };
// Every value is held as a double so one table covers flags, ints and floats; flag rows carry 0
// for min and max, and those are never read.
struct NumberRow {
    int group; // -1: the top group
    std::size_t index;
    const char* label;
    Kind kind;
    double value;
    double min;
    double max;
};

// The group column is the group's index in the top group: 4 is Select a shape, 5 Sound Params, 6
// Shape Controls, 7 Cam Position Controls. The Mesh X and Y ranges are the 1280 by 800 window that
// SetUp sets.
const NumberRow kNumberRows[] = {
    {-1, 0, "Draw Bars", Kind::Bool, 1, 0, 0},
    {-1, 1, "Show Debug", Kind::Bool, 1, 0, 0},
    {-1, 2, "Show Wireframe", Kind::Bool, 0, 0, 0},
    {-1, 3, "Pause Mesh", Kind::Bool, 0, 0, 0},
    {4, 0, "Select Type", Kind::Int, 0, 0, 7},
    {5, 0, "Normalize over history", Kind::Bool, 0, 0, 0},
    {5, 1, "Max Volume", Kind::Int, 80, 1, 500},
    {5, 2, "Num FFT Bins", Kind::Int, 32, 8, 96},
    {5, 3, "Percentage of FFT", Kind::Float, 0.14f, 0.05f, 0.5f},
    {5, 4, "Exponent Curve", Kind::Float, 1.6f, 1.0f, 3.0f},
    {5, 5, "Norm. Vol. History Length", Kind::Int, 600, 5, 800},
    {5, 6, "Sample frame skip", Kind::Int, 2, 1, 30},
    {6, 0, "Auto reset mesh", Kind::Bool, 0, 0, 0},
    {6, 1, "Space btwn time pts", Kind::Int, 10, 1, 50},
    {6, 2, "Mesh Spacing Width", Kind::Int, 20, 1, 300},
    {6, 3, "Spike Scale Factor", Kind::Float, 1.0f, -3.0f, 3.0f},
    {6, 4, "Max Mesh Length", Kind::Int, 10000, 200, 15000},
    {6, 5, "Thickness", Kind::Int, 30, -100, 100},
    {6, 6, "Spin Radius", Kind::Float, 700.0f, 0.0f, 5000.0f},
    {6, 7, "Spin Speed", Kind::Float, 1.0f, -10.0f, 10.0f},
    {6, 8, "Max Spike Size", Kind::Int, 40, 1, 100},
    {6, 9, "Rad To Spike", Kind::Float, 0.008f, 0.0f, 0.1f},
    {7, 0, "Scale Mesh", Kind::Float, 0.1f, 0.01f, 0.4f},
    {7, 1, "Mesh X", Kind::Int, 0, -1280, 1280},
    {7, 2, "Mesh Y", Kind::Int, 0, -800, 800},
    {7, 3, "Mesh Z", Kind::Int, 0, -1280, 4000},
};

// For each row, the owner is located first, then the label is checked, then the value is read
// through a typed getAs; a null result there means the parameter has another type.
TEST_F(ParametersTest, EveryNumberAndFlagHasItsLabelTypeDefaultAndRange) {
    for (const NumberRow& row : kNumberRows) {
        SCOPED_TRACE(row.label);
        const ofParameterGroup& owner = row.group < 0 ? shapes.parameters : group(row.group);
        // A failed ASSERT ends the whole test, so a group shorter than the table stops here before
        // get() goes out of range.
        ASSERT_LT(row.index, owner.size());
        EXPECT_EQ(owner.get(row.index).getName(), row.label);
        switch (row.kind) {
        case Kind::Bool: {
            auto* p = owner.getAs<bool>(row.index);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->get(), row.value != 0);
            break;
        }
        case Kind::Int: {
            auto* p = owner.getAs<int>(row.index);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->get(), int(row.value));
            EXPECT_EQ(p->getMin(), int(row.min));
            EXPECT_EQ(p->getMax(), int(row.max));
            break;
        }
        case Kind::Float: {
            // Single-precision constants: 0.14f, not 0.14 rounded later.
            auto* p = owner.getAs<float>(row.index);
            ASSERT_NE(p, nullptr);
            // A float constant widened to double and narrowed back gives the same float, so 0.14f
            // survives the table exactly and EXPECT_EQ can compare without a tolerance.
            EXPECT_EQ(p->get(), float(row.value));
            EXPECT_EQ(p->getMin(), float(row.min));
            EXPECT_EQ(p->getMax(), float(row.max));
            break;
        }
        }
    }
}

// 2 + 7 + 10 + 4 + 4 = 27 in the groups, plus the four top-level flags, gives 31; the number table
// lists 26 of them, and the string and the four colours account for the rest.
TEST_F(ParametersTest, GroupsHoldThirtyOneParametersInAll) {
    // Select a shape, Sound Params, Shape Controls, Cam Position, Color.
    const std::size_t sizes[] = {2, 7, 10, 4, 4};
    std::size_t total = 4;
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(group(4 + k).size(), sizes[k]) << group(4 + k).getName();
        total += group(4 + k).size();
    }
    EXPECT_EQ(total, 31u);

    // The only string parameter: the second child of Select a shape, labelled Type, with an empty
    // default.
    auto* type = group(4).getAs<std::string>(1);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getName(), "Type");
    EXPECT_EQ(type->get(), "");
}

// Each colour defaults as listed and is bounded from fully transparent black up to opaque white.
TEST_F(ParametersTest, ColoursHaveDefaultsAndTheFullRangeWithAlpha) {
    struct ColorRow {
        const char* label;
        Color value;
    };
    const ColorRow rows[] = {
        {"Peak Color", rgba(255, 0, 0)},
        {"Quiet Color", rgba(0, 0, 0)},
        {"Loud Color", rgba(255, 255, 255)},
        {"Bottom Color", rgba(244, 244, 244)},
    };
    const ofParameterGroup& colors = group(8);
    ASSERT_EQ(colors.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(rows[k].label);
        auto* p = colors.getAs<Color>(k);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(), rows[k].label);
        EXPECT_EQ(p->get(), rows[k].value);
        EXPECT_EQ(p->getMin(), rgba(0, 0, 0, 0));
        EXPECT_EQ(p->getMax(), rgba(255, 255, 255, 255));
    }
}

// A plain test without the fixture, because each case needs the window size set before its own
// builder runs setupGUI. With the 1000 by 600 case, Mesh X spans -1000..1000, Mesh Y -600..600 and
// Mesh Z -1000..4000; only Z's maximum is fixed.
TEST(ParametersWindowTest, OffsetRangesFollowTheWindowAtSetupOnly) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1280, 800}, Case{1000, 600}, Case{1, 1}}) {
        SCOPED_TRACE(c.width);
        ofkit::appState().width = c.width;
        ofkit::appState().height = c.height;
        fftShapes shapes;
        shapes.setupGUI();
        // A resize after setup leaves the ranges as they were.
        ofkit::appState().width = 333;
        ofkit::appState().height = 222;
        EXPECT_EQ(shapes.meshX.getMin(), -c.width);
        EXPECT_EQ(shapes.meshX.getMax(), c.width);
        EXPECT_EQ(shapes.meshY.getMin(), -c.height);
        EXPECT_EQ(shapes.meshY.getMax(), c.height);
        EXPECT_EQ(shapes.meshZ.getMin(), -c.width);
        EXPECT_EQ(shapes.meshZ.getMax(), 4000);
    }
    // Restores the size the fixture tests expect, since the app state outlives this test.
    ofkit::appState().width = 1280;
    ofkit::appState().height = 800;
}

// Records every notification of the three scheme colours and of the one
// colour no scheme touches, in the order they arrive.
class ColorSchemeTest : public ParametersTest {
protected:
    // Listeners are added after the base SetUp, so only notifications that happen after GUI setup
    // are recorded.
    void SetUp() override {
        ParametersTest::SetUp();
        watch(shapes.peakColor, "peak");
        watch(shapes.quietColor, "quiet");
        watch(shapes.loudColor, "loud");
        watch(shapes.bottomColor, "bottom");
    }
    // The lambda captures the name by value and the fixture by pointer; the parameters it is
    // attached to belong to the same fixture.
    void watch(ofParameter<Color>& p, std::string name) {
        p.addListener([this, name](Color&) { notified.push_back(name); });
    }
    std::vector<std::string> notified;
};

// Each scheme must set exactly peak, quiet and loud, each once and in that order, and leave the
// bottom colour alone.
TEST_F(ColorSchemeTest, EachSchemeAssignsPeakQuietLoudInOrder) {
    struct Case {
        int scheme;
        Color peak, quiet, loud;
    };
    const Case cases[] = {
        {0, rgba(255, 0, 0), rgba(0, 0, 0), rgba(255, 255, 255)},
        {1, rgba(255, 255, 0), rgba(0, 0, 0), rgba(0, 255, 0)},
        {2, rgba(255, 148, 112), rgba(0, 61, 245), rgba(245, 184, 0)},
        {3, rgba(255, 165, 0), rgba(116, 9, 178), rgba(25, 255, 132)},
        {4, rgba(255, 165, 0), rgba(0, 0, 0), rgba(255, 68, 0)},
        {5, rgba(255, 255, 255), rgba(0, 0, 0), rgba(255, 255, 0)},
    };
    // Run twice, in an order that makes every scheme differ from the one
    // before, so stale colours would show.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.scheme);
            // This marker value fires the bottom listener itself, which is why notified is cleared
            // only after it is set.
            shapes.bottomColor = rgba(1, 2, 3, 4);
            notified.clear();
            shapes.setColorScheme(c.scheme);
            EXPECT_EQ(shapes.peakColor.get(), c.peak);
            EXPECT_EQ(shapes.quietColor.get(), c.quiet);
            EXPECT_EQ(shapes.loudColor.get(), c.loud);
            EXPECT_EQ(shapes.bottomColor.get(), rgba(1, 2, 3, 4));
            EXPECT_EQ(notified, (std::vector<std::string>{"peak", "quiet", "loud"}));
        }
    }
}

// Starting from scheme 2's colours, scheme numbers outside 0..5, including the int extremes, leave
// all three colours as they were and trigger no notifications.
TEST_F(ColorSchemeTest, SchemesOutsideZeroToFiveChangeNothingAndNotifyNobody) {
    shapes.setColorScheme(2);
    for (int scheme : {6, -1, 7, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(scheme);
        notified.clear();
        shapes.setColorScheme(scheme);
        EXPECT_TRUE(notified.empty());
        EXPECT_EQ(shapes.peakColor.get(), rgba(255, 148, 112));
        EXPECT_EQ(shapes.quietColor.get(), rgba(0, 61, 245));
        EXPECT_EQ(shapes.loudColor.get(), rgba(245, 184, 0));
    }
}

// Each case pairs a flag member with its setter through pointers to members. The sequence repeats
// false and true, so five notifications prove that a set to the current value still notifies.
TEST_F(ParametersTest, FlagSettersNotifyEvenWhenTheValueIsUnchanged) {
    struct Case {
        const char* name;
        ofParameter<bool> fftShapes::*member;
        void (fftShapes::*setter)(bool);
    };
    const Case cases[] = {
        {"Show Debug", &fftShapes::showDebug, &fftShapes::setShowDebug},
        {"Pause Mesh", &fftShapes::pauseMesh, &fftShapes::setPauseMesh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ofParameter<bool>& flag = shapes.*c.member;
        std::vector<bool> seen;
        // The listener captures seen by reference, and seen dies at the end of the iteration, so
        // the id is kept in order to remove the listener before then.
        const int id = flag.addListener([&seen](bool& v) { seen.push_back(v); });
        for (bool value : {false, false, true, true, false}) {
            (shapes.*c.setter)(value);
            EXPECT_EQ(flag.get(), value);
        }
        EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true, false}));
        flag.removeListener(id);
    }
}

// getParameters returns a group by value, and the copy must still reach the builder's parameters
// in both directions.
TEST_F(ParametersTest, ReturnedGroupSharesEveryValueBothWays) {
    ofParameterGroup copy = shapes.getParameters();
    EXPECT_EQ(copy.getName(), "");
    ASSERT_EQ(copy.size(), 9u);

    // A control bound to the copy changes what the builder reads.
    ofParameterGroup* sound = copy.getGroupAt(5);
    ASSERT_NE(sound, nullptr);
    // Index 1 of Sound Params is Max Volume; 250 lies inside its range of 1 to 500.
    ofParameter<int>* volume = sound->getAs<int>(1);
    ASSERT_NE(volume, nullptr);
    *volume = 250;
    EXPECT_EQ(shapes.maxVolume.get(), 250);

    // And the builder's assignments show in controls bound to the copy,
    // whose listeners run.
    ofParameter<bool>* pause = copy.getAs<bool>(3);
    ASSERT_NE(pause, nullptr);
    int notifications = 0;
    pause->addListener([&notifications](bool&) { ++notifications; });
    shapes.setPauseMesh(true);
    EXPECT_TRUE(pause->get());
    EXPECT_EQ(notifications, 1);

    // Color Controls is child 8 and Peak Color is its first child; scheme 4 sets peak to 255, 165,
    // 0.
    ofParameter<Color>* peak = copy.getGroupAt(8)->getAs<Color>(0);
    ASSERT_NE(peak, nullptr);
    shapes.setColorScheme(4);
    EXPECT_EQ(peak->get(), rgba(255, 165, 0));
}

} // namespace
