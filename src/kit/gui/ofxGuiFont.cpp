/*
 * Locates the panel's font file and keeps the single process-wide font request. findGuiFontFile
 * tries the data folder first and then, when allowed, asks fontconfig for the family named by the
 * file. A candidate is accepted only once FreeType can open it. The request is a function-local
 * static that setGuiFontRequest overwrites as a whole.
 */
#include "ofxGuiFont.h"

#include "ofLog.h"
#include "ofUtils.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

namespace ofkit {
namespace {
bool isRegularFile(const std::string& path) {
    struct stat info {};
    // The empty check also rejects the empty path that fontconfigMatch returns on failure.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file that merely exists is not enough: a damaged or foreign file in the
// data folder would otherwise be handed to the atlas builder, which cannot
// recover from it.
bool freeTypeOpens(const std::string& path) {
    if (!isRegularFile(path)) {
        return false;
    }
    // A fresh FreeType library is opened and released for each check, so nothing is held between
    // lookups.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face = nullptr;
    const bool opened = FT_New_Face(library, path.c_str(), 0, &face) == 0;
    if (opened) {
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return opened;
}

std::string familyName(const std::string& filename) {
    std::string name = filename;
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    const auto dot = name.find_last_of('.');
    // The dot > 0 test keeps a name that only starts with a dot; for example, "fonts/Avenir
    // Light.otf" gives "Avenir Light".
    if (dot != std::string::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return name;
}

std::string fontconfigMatch(const std::string& family) {
    if (family.empty() || !FcInit()) {
        return {};
    }
    // The family goes in as a value, not through the pattern parser, so that
    // a name holding ':' or '-' is not read as further properties.
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return {};
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitution steps fill in the defaults fontconfig needs before FcFontMatch can rank
    // fonts.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFontMatch returns its best candidate, which may be another family; freeTypeOpens then only
    // checks that the file opens.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            // The string is copied before match is destroyed, because file points into match.
            path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

GuiFontRequest& fontRequest() {
    static GuiFontRequest request;
    return request;
}
} // namespace

std::string findGuiFontFile(const std::string& filename, const GuiFontLookup& lookup) {
    if (!filename.empty()) {
        const std::string local = ofToDataPath(filename);
        if (freeTypeOpens(local)) {
            return local;
        }
        if (lookup.useSystemFonts) {
            const std::string installed = fontconfigMatch(familyName(filename));
            if (freeTypeOpens(installed)) {
                return installed;
            }
        }
    }
    // This is also reached for an empty filename.
    ofLogError("ofTrueTypeFont") << "loadFontFace(): couldn't find font \"" << filename << "\"";
    return {};
}

const GuiFontRequest& guiFontRequest() {
    return fontRequest();
}

void setGuiFontRequest(const GuiFontRequest& request) {
    fontRequest() = request;
}

float guiFontPixelSize(int pointSize, int dpi) {
    // For example, 12 points at dpi 0 (taken as 96) give 12 * 96 / 72 = 16 pixels.
    const int effectiveDpi = dpi > 0 ? dpi : 96;
    return static_cast<float>(pointSize) * static_cast<float>(effectiveDpi) / 72.0f;
}
} // namespace ofkit
