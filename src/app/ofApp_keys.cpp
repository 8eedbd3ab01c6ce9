// The application's single-key commands. Exact codes only: the kit hands
// over the typed character with Shift and Caps Lock applied, so 'C' is not
// 'c', and special keys (Escape, arrows) arrive as codes above the letters.

#include "ofApp_keys.h"
#include "ofApp.h"

#include "ofMath.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

const char* const ofAppPauseCommand =
    "osascript -e 'tell application \"iTunes\"' -e \"pause\" -e \"end tell\"";
const char* const ofAppPlayCommand =
    "osascript -e 'tell application \"iTunes\"' -e \"play\" -e \"end tell\"";

namespace {

ofAppCommandRunner& commandRunner() {
    static ofAppCommandRunner runner;
    return runner;
}

void runCommand(const char* commandLine) {
    if (commandRunner()) {
        commandRunner()(commandLine);
        return;
    }
    // The shell writes straight to the descriptors; flush ours first so
    // console lines keep their order.
    std::fflush(stdout);
    std::fflush(stderr);
    // The status is not used: a missing player or osascript only prints the
    // shell's own message, and the program goes on.
    (void)std::system(commandLine);
}

} // namespace

void ofAppSetCommandRunner(ofAppCommandRunner runner) {
    commandRunner() = std::move(runner);
}

void ofApp::keyPressed(int key) {
    switch (key) {
    case 'c':
        shapes.setColorScheme(static_cast<int>(ofRandom(0, 6)));
        break;
    case 'd':
        shapes.setShowDebug(!shapes.showDebug.get());
        break;
    case 'j':
        gui.saveToFile("settings.xml");
        break;
    case 'l':
        gui.loadFromFile("settings.xml");
        break;
    case 'p':
        shapes.setPauseMesh(!shapes.pauseMesh.get());
        break;
    case 'r':
        shapes.reset();
        break;
    case 's':
        shapes.saveToFile();
        break;
    case '1':
        runCommand(ofAppPauseCommand);
        break;
    case '2':
        runCommand(ofAppPlayCommand);
        break;
    default:
        break;
    }
}
