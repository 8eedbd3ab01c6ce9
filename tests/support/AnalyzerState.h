#pragma once
// The analyser's fields as setup leaves them (32 bands over 0.14 of the
// spectrum, 200-entry histories, the loudest-value history at 200.0) with
// the panel's default "Max Volume" of 80 as its volume range, for tests that
// draw or read the analyser without opening the audio input.

#include "SpectrumAnalyzer.h"

inline void setAnalyzerAsAfterSetup(SpectrumAnalyzer& a) {
    a.numFFTBins = 32;
    a.fftPercentage = 0.14f;
    a.volumeRange = 80;
    a.historySize = 200;
    a.lowHistory.assign(200, 0.0f);
    a.midHistory.assign(200, 0.0f);
    a.highHistory.assign(200, 0.0f);
    a.superLowHistory.assign(200, 0.0f);
    a.maxHistory.assign(200, 200.0f);
}
