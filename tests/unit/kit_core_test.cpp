// The kit's core helpers that the rest of the system leans on: the console
// line format and where lines go, value mapping with its empty-range guard,
// number-to-text, parameter sharing and notification, colour conversions.

#include "CaseNames.h"
#include "ofColor.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofParameter.h"
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

struct LogLineCase {
    ofLogLevel level;
    const char* module;
    const char* message;
    const char* line;
    bool toStderr;
};

// The expected line says it all: level, module and message.
void PrintTo(const LogLineCase& c, std::ostream* out) {
    // The trailing newline is dropped so the printed case is one line.
    std::string line = c.line;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    *out << line;
}

class ConsoleLine : public ::testing::TestWithParam<LogLineCase> {
protected:
    // Verbose lets every level in the table print. TearDown restores notice, the level
    // ConsoleLog.DefaultLevelIsNoticeAndDropsVerbose expects at its start.
    void SetUp() override { ofSetLogLevel(OF_LOG_VERBOSE); }
    void TearDown() override { ofSetLogLevel(OF_LOG_NOTICE); }
};

// Each line goes, whole and alone, to the stream its level belongs to.
TEST_P(ConsoleLine, HasTheBracketedPaddedLevelModuleAndMessage) {
    const LogLineCase c = GetParam();
    EXPECT_EQ(ofFormatLogLine(c.level, c.module, c.message), c.line);

    // Both streams are captured so the next checks can also show the other stream stayed empty.
    CaptureStdout();
    CaptureStderr();
    ofLogMessage(c.level, c.module, c.message);
    const std::string out = GetCapturedStdout();
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(c.toStderr ? err : out, c.line);
    EXPECT_EQ(c.toStderr ? out : err, "");
}

// Level names are padded to seven characters inside the brackets, as in "notice " and " error ".
// An empty module drops the "module: " part, and an empty message still leaves bracket, space and
// newline.
INSTANTIATE_TEST_SUITE_P(
    Levels, ConsoleLine,
    ::testing::Values(
        LogLineCase{OF_LOG_VERBOSE, "mod", "hello", "[verbose] mod: hello\n", false},
        LogLineCase{OF_LOG_NOTICE, "ofRtAudioSoundStream", "[0] Device",
                    "[notice ] ofRtAudioSoundStream: [0] Device\n", false},
        LogLineCase{OF_LOG_WARNING, "ofMath", "careful", "[warning] ofMath: careful\n", false},
        LogLineCase{OF_LOG_ERROR, "ofXml", "bad file", "[ error ] ofXml: bad file\n", true},
        LogLineCase{OF_LOG_FATAL_ERROR, "kit", "gone", "[ fatal ] kit: gone\n", true},
        LogLineCase{OF_LOG_NOTICE, "", "no module", "[notice ] no module\n", false},
        LogLineCase{OF_LOG_ERROR, "", "", "[ error ] \n", true}),
    NamedByItsPrint());

TEST(ConsoleLog, DefaultLevelIsNoticeAndDropsVerbose) {
    // This holds only because every test that raises or lowers the level puts it back to notice.
    ASSERT_EQ(ofGetLogLevel(), OF_LOG_NOTICE);
    CaptureStdout();
    ofLogVerbose("mod") << "hidden";
    ofLogNotice("mod") << "shown";
    EXPECT_EQ(GetCapturedStdout(), "[notice ] mod: shown\n");

    ofSetLogLevel(OF_LOG_ERROR);
    CaptureStdout();
    CaptureStderr();
    ofLogWarning("mod") << "hidden";
    ofLogError("mod") << "shown";
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(GetCapturedStderr(), "[ error ] mod: shown\n");
    ofSetLogLevel(OF_LOG_NOTICE);
}

TEST(ConsoleLog, StreamStyleWritesOneLineWhenTheStatementEnds) {
    CaptureStdout();
    // All the pieces form one line, printed when the statement ends. true is written as 1 and 0.5f
    // as 0.5.
    ofLogWarning("ofMath") << "a " << 1 << " " << 0.5f << " " << true;
    ofLogNotice() << "second";
    EXPECT_EQ(GetCapturedStdout(), "[warning] ofMath: a 1 0.5 1\n[notice ] second\n");
}

TEST(ConsoleLog, SinkReceivesTheUnformattedPartsAndCanBeRemoved) {
    std::vector<std::string> seen;
    // The sink gets the level, module and text separately. ofGetLogLevelName gives the padded
    // name, hence " error " in the expected entry.
    ofSetLogSink([&](ofLogLevel level, const std::string& module, const std::string& text) {
        seen.push_back(ofGetLogLevelName(level) + "|" + module + "|" + text);
    });
    CaptureStdout();
    ofLogError("m") << "x";
    ofSetLogSink(nullptr);
    ofLogNotice("m") << "y";
    // The error line would go to stderr, which is not captured here. Stdout shows only the notice
    // printed after the sink was removed.
    EXPECT_EQ(GetCapturedStdout(), "[notice ] m: y\n");
    // A single entry shows the sink was not called for the notice logged after it was set to
    // nullptr.
    EXPECT_EQ(seen, std::vector<std::string>{" error |m|x"});
}

struct MapCase {
    const char* name;
    float value, inMin, inMax, outMin, outMax;
    bool clamp;
    float expected;
};

void PrintTo(const MapCase& c, std::ostream* out) {
    *out << c.name;
}

class ValueMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(ValueMapping, MapsLinearlyAndClampsEitherOrientation) {
    const MapCase c = GetParam();
    std::vector<std::string> warnings;
    // Every range here is wide enough, so ofMap must map without raising its empty-range warning.
    ofSetLogSink(
        [&](ofLogLevel, const std::string&, const std::string& text) { warnings.push_back(text); });
    EXPECT_FLOAT_EQ(ofMap(c.value, c.inMin, c.inMax, c.outMin, c.outMax, c.clamp), c.expected);
    ofSetLogSink(nullptr);
    EXPECT_TRUE(warnings.empty());
}

// For reversed_output, 2.5 is a quarter of 0..10, so 1 + 0.25 × (0 − 1) = 0.75. For
// reversed_input, (2 − 10) / (0 − 10) = 0.8. A range 2e-6 wide still maps normally, while the
// 1e-7-wide ranges in the next test count as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueMapping,
    ::testing::Values(MapCase{"middle", 5, 0, 10, 0, 1, false, 0.5f},
                      MapCase{"offset_ranges", 15, 10, 20, 100, 200, false, 150},
                      MapCase{"extrapolates_without_clamp", 20, 0, 10, 0, 1, false, 2},
                      MapCase{"clamps_above", 20, 0, 10, 0, 1, true, 1},
                      MapCase{"clamps_below", -3, 0, 10, 0, 1, true, 0},
                      MapCase{"reversed_output", 2.5f, 0, 10, 1, 0, false, 0.75f},
                      MapCase{"reversed_output_clamps_high", 20, 0, 10, 1, 0, true, 0},
                      MapCase{"reversed_output_clamps_low", -20, 0, 10, 1, 0, true, 1},
                      MapCase{"reversed_input", 2, 10, 0, 0, 1, false, 0.8f},
                      MapCase{"nan_with_clamp_gives_output_min",
                              std::numeric_limits<float>::quiet_NaN(), 0, 200, 0, 1, true, 0},
                      MapCase{"just_wide_enough_range", 1e-6f, 0, 2e-6f, 0, 1, true, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueMapping, EmptyInputRangeWarnsWithBothBoundsAndReturnsOutputMin) {
    struct Case {
        float inMin, inMax, outMin;
        const char* bounds;
    };
    for (const Case c : {Case{0, 0, 0, "0 0"}, Case{3, 3, 7, "3 3"}, Case{1e-8f, 0, -1, "1e-08 0"},
                         Case{0, 1e-7f, 2, "0 1e-07"}}) {
        std::vector<std::string> lines;
        ofSetLogSink([&](ofLogLevel level, const std::string& module, const std::string& text) {
            lines.push_back(ofFormatLogLine(level, module, text));
        });
        // Whatever the value and output maximum, an empty input range returns outMin.
        EXPECT_EQ(ofMap(5, c.inMin, c.inMax, c.outMin, 10, true), c.outMin);
        ofSetLogSink(nullptr);
        ASSERT_EQ(lines.size(), 1u);
        // The bounds appear as ofToString prints them, so 1e-8 shows as "1e-08".
        EXPECT_EQ(lines[0], std::string("[warning] ofMath: ofMap(): avoiding possible divide by "
                                        "zero, check inputMin and inputMax: ") +
                                c.bounds + "\n");
    }
}

TEST(NumberText, IntegersFloatsAndFlags) {
    EXPECT_EQ(ofToString(0), "0");
    EXPECT_EQ(ofToString(-42), "-42");
    EXPECT_EQ(ofToString(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(ofToString(true), "1");
    EXPECT_EQ(ofToString(false), "0");
    EXPECT_EQ(ofToString(std::uint64_t{1765800000123}), "1765800000123");
    EXPECT_EQ(ofToString(std::numeric_limits<unsigned long long>::max()), "18446744073709551615");

    struct FloatCase {
        float value;
        const char* text;
    };
    // Floats use six significant digits: 1234567 becomes 1.23457e+06, while 100000 fits and stays
    // plain. The explicit template argument must give the same text.
    for (const FloatCase c :
         {FloatCase{0.14f, "0.14"}, FloatCase{95.1087f, "95.1087"},
          FloatCase{1234567.0f, "1.23457e+06"}, FloatCase{100000.0f, "100000"},
          FloatCase{1e-5f, "1e-05"}, FloatCase{-0.5f, "-0.5"}, FloatCase{0.0f, "0"},
          FloatCase{200.0f, "200"}, FloatCase{1.0f / 3.0f, "0.333333"}}) {
        EXPECT_EQ(ofToString(c.value), c.text) << c.value;
        EXPECT_EQ(ofToString<float>(c.value), c.text) << c.value;
    }
    EXPECT_EQ(ofToString<int>(7), "7");
    EXPECT_EQ(ofToString<bool>(true), "1");
    EXPECT_EQ(ofToString(0.03f, 2), "0.03");
    // With a precision, the count is digits after the point, padded with zeros, so 333.3 gives
    // "333.30".
    EXPECT_EQ(ofToString(333.3f, 2), "333.30");
}

// Text of numbers must not follow the process locale: settings files and
// PLY exports are read back on other machines.
TEST(NumberText, IgnoresTheGlobalLocale) {
    // locale::global returns the locale it replaces, and that is restored at the end.
    const std::locale previous = std::locale::global(std::locale::classic());
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
        char do_thousands_sep() const override { return '.'; }
    };
    // The new facet belongs to the locale. Under it, 0.5 would print as "0,5" and 1234567 as
    // "1.234.567" if ofToString followed the global locale.
    std::locale::global(std::locale(std::locale::classic(), new Comma));
    EXPECT_EQ(ofToString(0.5f), "0.5");
    EXPECT_EQ(ofToString(1234567), "1234567");
    EXPECT_EQ(ofToString(2.25f, 2), "2.25");
    std::locale::global(previous);
}

TEST(Parameters, CopiesShareOneValueAndEveryAssignmentNotifies) {
    ofParameter<float> original;
    original.set("Percentage of FFT", 0.14f, 0.01f, 0.5f);
    ofParameter<float> copy = original;

    std::vector<float> heard;
    // The listener is on the copy, yet it hears assignments made through the original, because
    // both share one value.
    copy.addListener([&](float& value) { heard.push_back(value); });
    original = 0.2f;
    original = 0.2f; // unchanged, still notified
    copy.set(0.3f);
    EXPECT_EQ(heard, (std::vector<float>{0.2f, 0.2f, 0.3f}));
    EXPECT_EQ(original.get(), 0.3f);
    EXPECT_EQ(copy.getName(), "Percentage of FFT");
    EXPECT_EQ(copy.getMin(), 0.01f);
    EXPECT_EQ(copy.getMax(), 0.5f);
    EXPECT_TRUE(copy.isSameAs(original));

    // No clamping: ranges belong to the sliders.
    original = 7.0f;
    EXPECT_EQ(copy.get(), 7.0f);

    ofParameter<float> other;
    other.set("Percentage of FFT", 7.0f);
    EXPECT_FALSE(other.isSameAs(original)) << "equal values are not the same parameter";
}

TEST(Parameters, GroupMembersShareTheValueAndListenersCanLeave) {
    ofParameter<int> bands;
    bands.set("Num FFT Bins", 32, 4, 128);
    ofParameter<bool> normalise;
    normalise.set("Normalize over history", false);
    ofParameterGroup group;
    group.setName("Analysis");
    group.add(bands);
    group.add(normalise);

    int calls = 0;
    const int id = bands.addListener([&](int&) { ++calls; });
    // Index 0 is the first member added. Writing through the returned pointer reaches `bands`
    // itself and fires its listener.
    ofParameter<int>* member = group.getAs<int>(0);
    ASSERT_NE(member, nullptr);
    *member = 64;
    EXPECT_EQ(bands.get(), 64);
    EXPECT_EQ(calls, 1);
    // Member 1 is the bool parameter, so asking for it as int gives null.
    EXPECT_EQ(group.getAs<int>(1), nullptr) << "wrong type gives no parameter";
    ASSERT_NE(group.find("Normalize over history"), nullptr);
    EXPECT_TRUE(group.find("Normalize over history")->isSameAs(normalise));
    EXPECT_EQ(group.find("missing"), nullptr);

    bands.removeListener(id);
    bands = 16;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bands.getNumListeners(), 0u);
}

TEST(Parameters, ListenerThatRemovesItselfDoesNotDisturbTheOthers) {
    ofParameter<int> value;
    std::vector<std::string> heard;
    int first = -1;
    first = value.addListener([&](int&) {
        heard.push_back("first");
        // The listener removes itself during the notification. The second listener still runs that
        // time, and it is the only one called on the next assignment.
        value.removeListener(first);
    });
    value.addListener([&](int&) { heard.push_back("second"); });
    value = 1;
    value = 2;
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));
}

TEST(Colours, EightBitToFloatMapsFullScaleToExactlyOne) {
    const ofFloatColor white = ofColor::white;
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.a, 1.0f);
    const ofFloatColor orange = ofColor::orange;
    // The conversion multiplies by 1/255 rather than dividing, and the checks compare that exact
    // product. 255 × (1/255) comes out at exactly 1.0.
    EXPECT_EQ(orange.g, 165 * (1.0f / 255.0f));
    EXPECT_EQ(orange.b, 0.0f);
    for (int v = 0; v <= 255; ++v) {
        const ofFloatColor c = ofColor::fromBytes(v, v, v, v);
        EXPECT_EQ(c.r, static_cast<float>(v) * (1.0f / 255.0f));
        EXPECT_GE(c.r, 0.0f);
        EXPECT_LE(c.r, 1.0f);
    }
}

TEST(Colours, FloatsIntoEightBitsWrapOrClampAsEachConversionSays) {
    // The four-float constructor truncates and keeps the low eight bits.
    struct WrapCase {
        float value;
        int byte;
    };
    // 300 truncates to 300, whose low eight bits are 44. −245 truncates to −245, which is 11
    // modulo 256. 255.9 truncates to 255.
    for (const WrapCase c : {WrapCase{300, 44}, WrapCase{-245, 11}, WrapCase{255.9f, 255},
                             WrapCase{-0.5f, 0}, WrapCase{256, 0}, WrapCase{1e12f, 0},
                             WrapCase{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        const ofColor colour(c.value, 0, 0);
        EXPECT_EQ(colour.r, c.byte) << c.value;
    }
    // From a float colour: clamped into 0..1, times 255, truncated.
    struct ClampCase {
        float value;
        int byte;
    };
    for (const ClampCase c :
         {ClampCase{0.5f, 127}, ClampCase{0.999f, 254}, ClampCase{1.0f, 255}, ClampCase{1.5f, 255},
          ClampCase{-0.2f, 0}, ClampCase{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        const ofColor colour = ofFloatColor(c.value, c.value, c.value, 1.0f);
        EXPECT_EQ(colour.r, c.byte) << c.value;
        EXPECT_EQ(colour.a, 255);
    }
}

TEST(Colours, NamedColoursHaveTheirKitValues) {
    struct Named {
        // A reference to the library's own static colour, so the check reads its actual value.
        const ofColor& colour;
        int r, g, b;
    };
    for (const Named n :
         {Named{ofColor::white, 255, 255, 255}, Named{ofColor::black, 0, 0, 0},
          Named{ofColor::red, 255, 0, 0}, Named{ofColor::green, 0, 255, 0},
          Named{ofColor::yellow, 255, 255, 0}, Named{ofColor::orange, 255, 165, 0},
          Named{ofColor::orangeRed, 255, 68, 0}, Named{ofColor::whiteSmoke, 244, 244, 244}}) {
        EXPECT_EQ(n.colour, ofColor::fromBytes(n.r, n.g, n.b, 255));
        EXPECT_EQ(n.colour.a, 255);
    }
    const ofColor fresh;
    // A default-constructed colour equals white, alpha included.
    EXPECT_EQ(fresh, ofColor::white) << "a default colour is opaque white";
}

} // namespace
