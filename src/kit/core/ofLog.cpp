/*
 * Filters log messages against a process-wide level and writes each accepted one either to an
 * installed sink or, formatted, to the console. One mutex guards both the sink and the write.
 */
#include "ofLog.h"

#include <cstdio>
#include <mutex>

namespace {
ofLogLevel currentLevel = OF_LOG_NOTICE;
std::mutex sinkMutex;
ofLogSink sink;
} // namespace

void ofSetLogLevel(ofLogLevel level) { currentLevel = level; }
ofLogLevel ofGetLogLevel() { return currentLevel; }

std::string ofGetLogLevelName(ofLogLevel level) {
    switch (level) {
    case OF_LOG_VERBOSE: return "verbose";
    case OF_LOG_NOTICE: return "notice ";
    case OF_LOG_WARNING: return "warning";
    case OF_LOG_ERROR: return " error ";
    case OF_LOG_FATAL_ERROR: return " fatal ";
    case OF_LOG_SILENT: return "silent ";
    }
    // Reached only for values outside the enum, which get an empty name.
    return "";
}

std::string ofFormatLogLine(ofLogLevel level, const std::string& module, const std::string& message) {
    std::string line = "[" + ofGetLogLevelName(level) + "] ";
    if (!module.empty()) {
        line += module + ": ";
    }
    line += message;
    line += '\n';
    return line;
}

void ofSetLogSink(ofLogSink newSink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    sink = std::move(newSink);
}

void ofLogMessage(ofLogLevel level, const std::string& module, const std::string& message) {
    // OF_LOG_SILENT is a level to set, not one to log at, so it is dropped even when it meets the
    // threshold.
    if (level < currentLevel || level == OF_LOG_SILENT) {
        return;
    }
    // The sink is called while the lock is held, so a sink must not log through this function.
    std::lock_guard<std::mutex> lock(sinkMutex);
    if (sink) {
        sink(level, module, message);
        return;
    }
    const std::string line = ofFormatLogLine(level, module, message);
    // Error and fatal go to stderr, lower levels to stdout. Each line is flushed at once so it
    // appears as soon as it is logged.
    FILE* out = level >= OF_LOG_ERROR ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
}
