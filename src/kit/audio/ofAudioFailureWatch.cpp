#include "ofAudioFailureWatch.h"

namespace {
std::string describe(const std::string& text) {
    return text.empty() ? std::string("the audio library reported an error without a reason")
                        : text;
}
} // namespace

bool ofAudioFailureWatch::noteReport(bool isWarning, const std::string& text) {
    if (lost_) {
        return false;
    }
    // Keep the first words: a failing read tends to drag later complaints
    // behind it, and the first one names the cause.
    if (!warned_) {
        cause_ = describe(text);
    }
    if (!isWarning) {
        lost_ = true;
        return true;
    }
    warned_ = true;
    return false;
}

bool ofAudioFailureWatch::acceptBlock(bool overflowFlagged) {
    if (lost_) {
        return false;
    }
    if (warned_) {
        warned_ = false;
        if (!overflowFlagged) {
            lost_ = true;
            return false;
        }
    }
    return true;
}
