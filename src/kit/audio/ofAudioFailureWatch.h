#pragma once
// Tells a dead audio input from a hiccup, from what the audio library reports
// on its own I/O thread. RtAudio reports a failed read as a warning and then
// calls the block handler again at once with the last block it read, over and
// over: left alone, that thread spins and the analysis sees a frozen block.
// A warning is also raised for an overrun the library recovered from, and
// that one is followed by a block flagged as an overflow, so the verdict on
// a warning waits for the next block.
//
// Threads: one audio thread calls both operations; nothing is shared.

#include <string>

class ofAudioFailureWatch {
public:
    // The library reported a problem. An error that is not a warning ends
    // the stream inside the library (no block follows), so it means the
    // input is lost at once: returns true then.
    bool noteReport(bool isWarning, const std::string& text);

    // The next block arrives: true when it may be used. False once the input
    // is lost, that is when the warning before it was not a recovered
    // overrun, and for every block after that.
    bool acceptBlock(bool overflowFlagged);

    bool lost() const { return lost_; }
    // What the library said about the failure; meaningful once lost().
    const std::string& cause() const { return cause_; }

private:
    bool warned_ = false;
    bool lost_ = false;
    std::string cause_;
};
