#pragma once
// How the music-player keys run their command lines. The application hands
// each line unchanged to the C library's system() and waits for it; tests
// put a recorder in its place so no shell is started.

#include <functional>
#include <string>

// Runs one command line and returns its status (ignored by the caller).
using ofAppCommandRunner = std::function<int(const std::string& commandLine)>;

// Replaces the runner; an empty function restores system(). Main thread.
void ofAppSetCommandRunner(ofAppCommandRunner runner);

// The command lines of the keys '1' and '2', byte for byte.
extern const char* const ofAppPauseCommand;
extern const char* const ofAppPlayCommand;
