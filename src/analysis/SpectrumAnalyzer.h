#pragma once
// The spectrum analyser: turns the FFT front end's magnitude bins into a
// chosen number of bands over a chosen fraction of the spectrum, the loudest
// band, the mean of the loudest values over a history, optional
// normalisation by that mean, super-low/low/mid/high averages with their
// histories, and debug drawing of all of it.
//
// Main thread only; update() once per frame. Setters act from the next update.

#include "ofColor.h"
#include "ofVec3f.h"
#include "ofxEasyFft.h"

#include <vector>

enum fftRangeType {
    FFT_RANGE_SUPER_LOW = 0,
    FFT_RANGE_LOW = 1,
    FFT_RANGE_MID = 2,
    FFT_RANGE_HIGH = 3,
    FFT_RANGE_MAX_VOLUME = 4, // any other value is taken as this one
};

class SpectrumAnalyzer {
public:
    // Opens the audio input and sets the analysis defaults; once.
    void setup();
    // One analysis step; once per frame.
    void update();
    // Rebuilds the bands and every derived value from `bins` (only read).
    void calculateFFT(std::vector<float>& bins, float percentage, int numBands);

    float getUnScaledLoudestValue() const { return loudestValue; }
    // A new copy at every call; empty before the first update.
    std::vector<float> getSpectrum() const { return spectrum; }
    bool getNormalized() const { return normalize; }
    float getLoudBand() const { return static_cast<float>(loudBand); }
    int getNumFFTbins() const { return numFFTBins; }

    void setFFTpercentage(float percentage) { fftPercentage = percentage; }
    // Counts above kMaxBands (only a hand-edited settings file holds them)
    // are taken as kMaxBands: a band narrower than a bin carries no more
    // detail, and a count in the billions would allocate gigabytes and stall
    // every frame's row.
    void setNumFFTBins(int numBands) { numFFTBins = limitBandCount(numBands); }
    static constexpr int kMaxBands = 16384 / 2 + 1;
    static int limitBandCount(int numBands) { return numBands > kMaxBands ? kMaxBands : numBands; }
    void setHistorySize(int size) { historySize = size; }
    void setNormalize(bool on) { normalize = on; }
    void setVolumeRange(int range) { volumeRange = range; }

    // Debug views, drawn in window pixels through the kit's 2D calls.
    void drawHistoryGraph(ofVec3f position, fftRangeType range);
    void drawAvgGraph(ofVec3f position, std::vector<float> history, ofColor_<unsigned char> color);
    void drawAvgGraphUnScaled(ofVec3f position, std::vector<float> history,
                              ofColor_<unsigned char> color);
    void drawBars();
    void drawDebug();

    // Fields, in declaration order. Before setup every number is 0, every
    // flag false and every vector empty.
    ofxEasyFft fft;
    bool normalize = false;
    int volumeRange = 0;
    float noisiness = 0.0f;
    float spectralCentroid = 0.0f;
    float delta = 0.0f;
    bool collectHistory = false;
    int historySize = 0;
    int numFFTBins = 0;
    float fftPercentage = 0.0f;
    float exponent = 0.0f;
    int loudBand = 0;
    float loudestValue = 0.0f;
    float avgMaxValue = 0.0f;
    std::vector<float> spectrum;
    std::vector<float> lowHistory;
    std::vector<float> midHistory;
    std::vector<float> highHistory;
    std::vector<float> superLowHistory;
    std::vector<float> maxHistory;
    float superLowAvg = 0.0f;
    float lowAvg = 0.0f;
    float midAvg = 0.0f;
    float highAvg = 0.0f;
};
