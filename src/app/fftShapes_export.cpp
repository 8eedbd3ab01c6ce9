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

std::string exportFileName(const std::string& answer, std::uint64_t timeMs) {
    const std::string stamp = ofToString(static_cast<unsigned long long>(timeMs));
    if (answer != "") {
        return exportSafeTitle(answer) + " " + stamp + ".ply";
    }
    return "mesh_stuff_" + stamp + ".ply";
}

void fftShapes::saveToFile() {
    const std::string answer = ofSystemTextBoxDialog("Please Enter the name of the song", "");
    mesh.save(exportFileName(answer, ofGetSystemTime()), false);
}
