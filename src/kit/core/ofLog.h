#pragma once
// The kit's console log. One line per message:
//   "[" level padded to seven characters "] " [module ": "] message "\n"
// verbose, notice and warning go to standard output, error and fatal to
// standard error. Messages below the current level (default notice) are dropped.
// Main thread or any thread; a line is written in one call so lines never interleave.

#include <functional>
#include <sstream>
#include <string>

enum ofLogLevel {
    OF_LOG_VERBOSE = 0,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT
};

void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

// The padded level name as it appears between the brackets ("notice ", " error ").
std::string ofGetLogLevelName(ofLogLevel level);

// Formats one complete console line, line feed included.
std::string ofFormatLogLine(ofLogLevel level, const std::string& module, const std::string& message);

// Tests replace the console with a sink of their own; an empty function restores
// the console. The sink receives unformatted parts.
using ofLogSink =
    std::function<void(ofLogLevel level, const std::string& module, const std::string& message)>;
void ofSetLogSink(ofLogSink sink);

// Writes one message now (no stream needed).
void ofLogMessage(ofLogLevel level, const std::string& module, const std::string& message);

// Stream-style logging: ofLogError("ofXml") << "loadFromBuffer(): " << "DOM ERROR";
// the line is written when the temporary is destroyed.
class ofLog {
public:
    explicit ofLog(ofLogLevel level = OF_LOG_NOTICE, const std::string& module = "")
        : level_(level), module_(module) {}
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    ~ofLog() { ofLogMessage(level_, module_, stream_.str()); }

    template <typename T> ofLog& operator<<(const T& value) {
        stream_ << value;
        return *this;
    }

private:
    ofLogLevel level_;
    std::string module_;
    std::ostringstream stream_;
};

class ofLogVerbose : public ofLog {
public:
    explicit ofLogVerbose(const std::string& module = "") : ofLog(OF_LOG_VERBOSE, module) {}
};
class ofLogNotice : public ofLog {
public:
    explicit ofLogNotice(const std::string& module = "") : ofLog(OF_LOG_NOTICE, module) {}
};
class ofLogWarning : public ofLog {
public:
    explicit ofLogWarning(const std::string& module = "") : ofLog(OF_LOG_WARNING, module) {}
};
class ofLogError : public ofLog {
public:
    explicit ofLogError(const std::string& module = "") : ofLog(OF_LOG_ERROR, module) {}
};
class ofLogFatalError : public ofLog {
public:
    explicit ofLogFatalError(const std::string& module = "") : ofLog(OF_LOG_FATAL_ERROR, module) {}
};
