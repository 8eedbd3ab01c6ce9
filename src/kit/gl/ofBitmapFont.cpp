/*
 * Maps text onto the embedded glyph rows in kBitmapFontRows, which hold one entry per character
 * from kBitmapFontFirstChar to kBitmapFontLastChar. decodeBitmapText yields the code points that
 * measureBitmapText counts and that bitmapGlyphCell turns into atlas cells. Any character that
 * hasGlyph rejects is shown as '?'. buildBitmapFontAtlas paints all the rows into the image that
 * those cells index.
 */
#include "ofBitmapFont.h"

namespace {
#include "ofBitmapFontData.inc"

bool hasGlyph(std::uint32_t c) {
    if (c < std::uint32_t(kBitmapFontFirstChar) || c > std::uint32_t(kBitmapFontLastChar)) {
        return false;
    }
    // Space is blank on purpose; any other all-blank cell is a gap in the font.
    if (c == ' ' || c == 0xA0) {
        return true;
    }
    // Any row with ink proves a glyph; an all-blank cell inside the range counts as missing and
    // shows as '?'.
    for (unsigned char row : kBitmapFontRows[c - kBitmapFontFirstChar]) {
        if (row != 0) {
            return true;
        }
    }
    return false;
}
} // namespace

namespace ofkit {
int bitmapFontAscent() {
    return kBitmapFontAscent;
}

std::uint32_t bitmapGlyphCell(std::uint32_t codepoint) {
    return hasGlyph(codepoint) ? codepoint : std::uint32_t('?');
}

const unsigned char* bitmapGlyphRows(std::uint32_t codepoint) {
    return kBitmapFontRows[bitmapGlyphCell(codepoint) - kBitmapFontFirstChar];
}

std::vector<std::uint32_t> decodeBitmapText(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        int extra = 0;
        std::uint32_t cp = b;
        // Lead bytes C2-DF, E0-EF and F0-F4 start two-, three- and four-byte sequences, and each
        // continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        }
        bool valid = extra > 0;
        for (int k = 1; valid && k <= extra; ++k) {
            // A sequence that is cut off or broken emits only its lead byte as Latin-1, and
            // decoding resumes at the next byte, so E9 41 gives 0xE9 then 'A'.
            if (i + size_t(k) >= n || (s[i + size_t(k)] & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
            }
        }
        if (valid) {
            out.push_back(cp);
            i += size_t(extra) + 1;
        } else {
            out.push_back(b);
            i += 1;
        }
    }
    return out;
}

BitmapTextSize measureBitmapText(const std::string& text) {
    // Columns count code points, not bytes, and a trailing newline adds an empty line: "ab\n"
    // measures 16 x 26.
    int lines = 1;
    int column = 0;
    int widest = 0;
    for (std::uint32_t c : decodeBitmapText(text)) {
        if (c == '\n') {
            ++lines;
            column = 0;
        } else {
            ++column;
            if (column > widest) {
                widest = column;
            }
        }
    }
    return {widest * kBitmapGlyphWidth, lines * kBitmapLineHeight};
}

BitmapFontAtlas buildBitmapFontAtlas() {
    BitmapFontAtlas atlas;
    atlas.width = 16 * kBitmapGlyphWidth;
    atlas.height = 256;
    atlas.alpha.assign(size_t(atlas.width) * size_t(atlas.height), 0);
    for (int c = kBitmapFontFirstChar; c <= kBitmapFontLastChar; ++c) {
        // Cells are placed by code point, not by offset from the first character, so drawText can
        // find a cell from the code point alone: 'A' (65) sits at x 8, y 52.
        const int cellX = (c % 16) * kBitmapGlyphWidth;
        const int cellY = (c / 16) * kBitmapGlyphHeight;
        const unsigned char* rows = kBitmapFontRows[c - kBitmapFontFirstChar];
        for (int y = 0; y < kBitmapGlyphHeight; ++y) {
            for (int x = 0; x < kBitmapGlyphWidth; ++x) {
                if (rows[y] & (0x80 >> x)) {
                    atlas.alpha[size_t(cellY + y) * size_t(atlas.width) + size_t(cellX + x)] = 255;
                }
            }
        }
    }
    return atlas;
}
} // namespace ofkit
