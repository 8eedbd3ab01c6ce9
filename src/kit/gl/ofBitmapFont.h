#pragma once
// The kit's fixed 8 x 13 pixel bitmap font (X11 "8x13", Latin-1), embedded,
// so that no font file is needed at run time. Text positions are the
// baseline-left of the first line; "\n" starts a new line 13 pixels lower.
// Pure data and layout; any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace ofkit {
constexpr int kBitmapGlyphWidth = 8;
constexpr int kBitmapGlyphHeight = 13;
constexpr int kBitmapLineHeight = 13;
// Pixels from the top of a glyph cell down to the baseline.
int bitmapFontAscent();

// The 13 rows of a character, top row first, bit 7 the leftmost pixel.
// Characters outside Latin-1 32..255 (or not in the font) show as '?'.
const unsigned char* bitmapGlyphRows(std::uint32_t codepoint);

// The atlas cell that shows a character: the character itself, or '?'
// for one the font does not have.
std::uint32_t bitmapGlyphCell(std::uint32_t codepoint);

// UTF-8 text as code points; a byte that starts no valid sequence is taken
// as a Latin-1 character, so text in either encoding shows.
std::vector<std::uint32_t> decodeBitmapText(const std::string& text);

// The pixel size the text covers: the longest line times 8 wide, the number
// of lines times 13 high (an empty text is one empty line).
struct BitmapTextSize {
    int width = 0;
    int height = 0;
};
BitmapTextSize measureBitmapText(const std::string& text);

// Every glyph in one alpha image for a texture: glyph c sits in cell
// (c % 16, c / 16) of 8 x 13 pixels; 255 where the glyph has ink.
struct BitmapFontAtlas {
    int width = 0;                   // 128
    int height = 0;                  // 256 (rows past the last glyph stay empty)
    std::vector<std::uint8_t> alpha; // width * height, top row first
};
BitmapFontAtlas buildBitmapFontAtlas();
} // namespace ofkit
