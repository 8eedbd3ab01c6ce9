// Export of the grown mesh: ask for the song title, name the file after it
// and the wall clock, and write the mesh as ASCII PLY into the data folder.

#include "fftShapes_export.h"

#include "fftShapes.h"
#include "ofLog.h"
#include "ofSystemUtils.h"
#include "ofUtils.h"

bool exportTitleLeavesDataFolder(const std::string& title) {
    if (!title.empty() && title.front() == '/') {
        return true;
    }
    // The last part is never a way out: " <ms>.ply" follows it, so a last
    // ".." names a file ".. <ms>.ply" in the folder before it.
    std::size_t start = 0;
    for (std::size_t end = title.find('/'); end != std::string::npos;
         end = title.find('/', start)) {
        if (title.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string exportSafeTitle(const std::string& title) {
    if (!exportTitleLeavesDataFolder(title)) {
        return title;
    }
    std::string safe = title;
    for (char& c : safe) {
        if (c == '/') {
            c = '_';
        }
    }
    ofLogWarning("fftShapes") << "saveToFile(): the title \"" << title
                              << "\" would leave the data folder; each '/' is replaced by '_', "
                              << "giving \"" << safe << "\"";
    return safe;
}

namespace {

bool isUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A UTF-8 character is a lead byte and at most three continuation bytes;
// backing off no further than that keeps text that is not UTF-8 from being
// cut to nothing.
constexpr std::size_t kMostContinuationBytes = 3;

// `part` cut to `room` bytes between whole characters, with a warning when
// that changes it. `place` and `limitNote` say in the warning which part of
// the path it is and what the limit covers.
std::string partThatFits(const std::string& part, std::size_t room, const char* place,
                         const std::string& limitNote) {
    const std::string fitted = utf8Prefix(part, room);
    if (fitted.size() != part.size()) {
        ofLogWarning("fftShapes") << "saveToFile(): the title's " << place << " \"" << part
                                  << "\" is " << part.size() << " bytes, but " << limitNote
                                  << "; it is shortened to \"" << fitted << "\"";
    }
    return fitted;
}

std::string folderPartThatFits(const std::string& part) {
    return partThatFits(part, kLongestPathPart, "folder part",
                        "a folder name takes at most " + std::to_string(kLongestPathPart) +
                            " bytes");
}

std::string lastPartThatFits(const std::string& part, const std::string& suffix) {
    const std::size_t room =
        suffix.size() < kLongestPathPart ? kLongestPathPart - suffix.size() : 0;
    return partThatFits(part, room, "last part",
                        "a file name takes at most " + std::to_string(kLongestPathPart) +
                            " bytes, \"" + suffix + "\" included");
}

} // namespace

std::string utf8Prefix(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // text[cut] is the first byte left out; while it continues a character,
    // that character's start moves out with it.
    std::size_t cut = maxBytes;
    for (std::size_t backed = 0;
         backed < kMostContinuationBytes && cut > 0 && isUtf8Continuation(text[cut]); ++backed) {
        --cut;
    }
    return text.substr(0, cut);
}

std::string exportFittedTitle(const std::string& title, const std::string& suffix) {
    std::string fitted;
    std::size_t start = 0;
    for (std::size_t end = title.find('/'); end != std::string::npos;
         end = title.find('/', start)) {
        fitted += folderPartThatFits(title.substr(start, end - start)) + '/';
        start = end + 1;
    }
    return fitted + lastPartThatFits(title.substr(start), suffix);
}

std::string exportFileName(const std::string& answer, std::uint64_t timeMs) {
    const std::string stamp = ofToString(static_cast<unsigned long long>(timeMs));
    if (answer != "") {
        // Fitted after the safe-title rewrite, which can merge parts into one long one.
        const std::string suffix = " " + stamp + ".ply";
        return exportFittedTitle(exportSafeTitle(answer), suffix) + suffix;
    }
    return "mesh_stuff_" + stamp + ".ply";
}

void fftShapes::saveToFile() {
    const std::string answer = ofSystemTextBoxDialog("Please Enter the name of the song", "");
    mesh.save(exportFileName(answer, ofGetSystemTime()), false);
}
