#pragma once
// The kit's log lines, caught for the life of a LogCapture instead of going
// to the console. Only one capture may be alive at a time: the kit has a
// single sink, and destroying the capture gives the console back.

#include "ofLog.h"

#include <cstddef>
#include <string>
#include <vector>

struct LogLine {
    ofLogLevel level;
    std::string module;
    std::string message;
};

class LogCapture {
public:
    LogCapture() {
        ofSetLogSink(
            [this](ofLogLevel level, const std::string& module, const std::string& message) {
                lines.push_back({level, module, message});
            });
    }
    ~LogCapture() { ofSetLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines of one level, in the order they were logged.
    std::vector<LogLine> at(ofLogLevel level) const {
        std::vector<LogLine> found;
        for (const auto& line : lines) {
            if (line.level == level) {
                found.push_back(line);
            }
        }
        return found;
    }

    // How many lines of this level came from this module.
    std::size_t count(ofLogLevel level, const std::string& module) const {
        std::size_t n = 0;
        for (const auto& line : lines) {
            if (line.level == level && line.module == module) {
                ++n;
            }
        }
        return n;
    }

    std::vector<LogLine> lines;
};
