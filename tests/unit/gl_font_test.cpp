// The embedded bitmap font: glyph shapes, text decoding and measuring.

#include "ofBitmapFont.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// A glyph as 13 lines of '#' and '.', top first.
std::string picture(std::uint32_t c) {
    // Each of the 13 row bytes is one pixel row of an 8-pixel-wide glyph, and bit 0x80 is the
    // leftmost pixel; a row byte of 0x18, for example, has bits 4 and 3 set and becomes
    // "...##...".
    const unsigned char* rows = ofkit::bitmapGlyphRows(c);
    std::string out;
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 8; ++x) {
            out += (rows[y] & (0x80 >> x)) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

// Counts the '#' cells of the picture; the bool from the comparison adds as 0 or 1.
int inkPixels(std::uint32_t c) {
    int n = 0;
    for (char ch : picture(c)) {
        n += ch == '#';
    }
    return n;
}
} // namespace

TEST(BitmapFont, GlyphsAreTheX11Shapes) {
    EXPECT_EQ(picture('A'), "........\n"
                            "........\n"
                            "...##...\n"
                            "..#..#..\n"
                            ".#....#.\n"
                            ".#....#.\n"
                            ".#....#.\n"
                            ".######.\n"
                            ".#....#.\n"
                            ".#....#.\n"
                            ".#....#.\n"
                            "........\n"
                            "........\n");
    // Rows 0 to 10 lie above the baseline and rows 11 and 12 below it, so a text cell's top is 11
    // pixels above the baseline.
    EXPECT_EQ(ofkit::bitmapFontAscent(), 11);
    // Descenders reach below the baseline (rows 11 and 12), capitals do not.
    const unsigned char* g = ofkit::bitmapGlyphRows('g');
    // ORing the two bytes is nonzero if either row has any pixel set.
    EXPECT_NE(g[11] | g[12], 0);
    const unsigned char* e = ofkit::bitmapGlyphRows('E');
    EXPECT_EQ(e[11] | e[12], 0);
    // Row 10 is the last row above the baseline.
    EXPECT_NE(e[10], 0) << "capitals sit on the baseline";
}

TEST(BitmapFont, EveryPrintableAsciiCharacterHasInkAndSpaceHasNone) {
    EXPECT_EQ(inkPixels(' '), 0);
    // Code points 33 to 126 run from '!' to '~'; 127 is left for the fallback test.
    for (std::uint32_t c = 33; c < 127; ++c) {
        EXPECT_GT(inkPixels(c), 0) << "character " << c;
    }
    // Pairs that are easy to confuse must have different glyphs.
    EXPECT_NE(picture('l'), picture('1'));
    EXPECT_NE(picture('O'), picture('0'));
    EXPECT_GT(inkPixels(0xE9), inkPixels('e')) << "Latin-1 accents are there";
}

TEST(BitmapFont, CharactersOutsideTheFontShowAsQuestionMarks) {
    // Control characters 0 and 9, DEL 127, 0x9F at the end of the C1 controls, and code points
    // above 0xFF all fall back to the '?' glyph.
    for (std::uint32_t c : {0u, 9u, 127u, 0x9Fu, 0x263Au, 0x1F600u}) {
        EXPECT_EQ(picture(c), picture('?')) << "code point " << c;
    }
}

TEST(BitmapFont, DecodesUtf8AndTakesStrayBytesAsLatin1) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> codes;
    };
    // "\xC3\xA9" decodes as (0xC3 & 0x1F) * 64 + (0xA9 & 0x3F) = 3 * 64 + 41 = 233 = 0xE9. A byte
    // that does not begin a complete sequence comes out as its own Latin-1 code point, so in
    // "\xE2\x82x" the 'x' breaks the sequence and each byte stands alone. A newline passes through
    // as code point 10.
    const Case cases[] = {
        {"fps", {'f', 'p', 's'}},
        {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
        {"caf\xE9", {'c', 'a', 'f', 0xE9}}, // Latin-1 byte
        {"\xE2\x82\xAC", {0x20AC}},         // euro sign
        {"\xC3", {0xC3}},                   // cut-off sequence
        {"\xE2\x82x", {0xE2, 0x82, 'x'}},   // broken sequence
        {"a\nb", {'a', '\n', 'b'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ofkit::decodeBitmapText(c.text), c.codes) << c.text;
    }
}

TEST(BitmapFont, MeasuresTheLongestLineAndTheLineCount) {
    struct Case {
        std::string text;
        int width, height;
    };
    // Width is 8 pixels per code point of the longest line and height is 13 per line. An empty
    // string is still one line high, and a trailing newline starts another line, so "ab\nabcd\n"
    // has 3 lines (39) and a longest line of 4 (32). The UTF-8 string decodes to 3 code points,
    // giving 24.
    const Case cases[] = {
        {"", 0, 13},      {"59 fps", 48, 13}, {"ab\nabcd\n", 32, 39}, {"\xC3\xA9t\xC3\xA9", 24, 13},
        {"x\n\n", 8, 39},
    };
    for (const Case& c : cases) {
        const auto size = ofkit::measureBitmapText(c.text);
        EXPECT_EQ(size.width, c.width) << c.text;
        EXPECT_EQ(size.height, c.height) << c.text;
    }
}

TEST(BitmapFont, AtlasHoldsEachGlyphInItsCell) {
    // 128 pixels hold 16 cells of 8. Code point c sits at column c % 16 and row c / 16; 'A' (65)
    // is at column 1, row 4, with its origin at (8, 52).
    const auto atlas = ofkit::buildBitmapFontAtlas();
    ASSERT_EQ(atlas.width, 128);
    ASSERT_EQ(atlas.alpha.size(), size_t(atlas.width) * size_t(atlas.height));
    // 0xFF lands in row 15, column 15, the last cell of the 16 x 16 grid.
    for (std::uint32_t c : {33u, 65u, 103u, 126u, 0xE9u, 0xFFu}) {
        const unsigned char* rows = ofkit::bitmapGlyphRows(c);
        const int cx = int(c % 16) * 8, cy = int(c / 16) * 13;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool ink = rows[y] & (0x80 >> x);
                // The alpha is one byte per pixel, row-major, with 255 for ink and 0 for anything
                // else.
                ASSERT_EQ(atlas.alpha[size_t(cy + y) * 128 + size_t(cx + x)], ink ? 255 : 0)
                    << "character " << c << " at " << x << "," << y;
            }
        }
    }
}
