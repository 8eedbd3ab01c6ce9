// The analyser's debug views: the text column with the loudness trend and the
// frequency figures, one outlined bar per band, and the 200 x 200 history
// graphs. Drawn in window pixels through the kit's 2D calls, once per frame
// on the main thread, after the frame's update.

#include "SpectrumAnalyzer.h"

#include "ofAppState.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

// Width and height of a history graph's box, and the number of samples a
// graph takes from its history whatever the history's length.
constexpr float kGraphSize = 200.0f;
constexpr int kGraphSamples = 200;

// The fraction of the FFT that the frequency figures take to cover 5000 Hz.
constexpr float kFractionFor5000Hz = 0.23f;

const ofColor kLowColor(0.0f, 100.0f, 255.0f, 200.0f);
const ofColor kMidColor(0.0f, 255.0f, 100.0f, 200.0f);
const ofColor kHighColor(255.0f, 0.0f, 100.0f, 200.0f);
const ofColor kMaxVolumeColor(255.0f, 100.0f, 255.0f, 200.0f);

// One text line drawn from a buffer kept between frames, so that the fifteen
// lines reuse their storage instead of building a new string each. Main
// thread only, like all drawing; the text is used before the next line.
void drawTextLine(int x, int y, const char* label, const std::string& value,
                  const char* unit = "") {
    static std::string line;
    line.assign(label);
    line += value;
    line += unit;
    ofDrawBitmapStringHighlight(line, x, y, ofColor::black, ofColor::white);
}

// The graph itself. Both public graph calls take their history by value, as
// their callers expect; drawHistoryGraph comes here directly with a reference
// to the member history, so that the four graphs of a frame copy nothing.
// Nothing inside reads or writes the analyser, so the reference and a copy
// draw the same.
void drawGraph(const ofVec3f& position, const std::vector<float>& history, const ofColor& color,
               float valueRange) {
    ofEnableAlphaBlending();
    ofPushMatrix();
    ofFill();
    ofSetColor(color);
    ofTranslate(position.x, position.y, 0.0f);
    ofBeginShape();

    const std::size_t count = history.size();
    // An empty history cannot occur after setup (every history starts with
    // 200 entries). Should it happen, the graph has no polygon and its level
    // line lies on the bottom edge, instead of a 0 / 0 level.
    float level = 0.0f;
    if (count > 0) {
        const float n = static_cast<float>(count);
        float sum = 0.0f;
        // The bound goes through the kit's mapping like the sample index; it
        // is 200 for every non-empty history.
        for (int i = 0; i < static_cast<int>(ofMap(n, 0.0f, n, 0.0f, kGraphSize)); ++i) {
            if (i == 0) {
                ofVertex(0.0f, kGraphSize);
            }
            // i * N / 200 in the kit's single-precision mapping, truncated: for
            // N = 200 some indices land one below i. The guard only matters
            // for histories too long for a float to count exactly.
            std::size_t k =
                static_cast<std::size_t>(ofMap(static_cast<float>(i), 0.0f, kGraphSize, 0.0f, n));
            if (k >= count) {
                k = count - 1;
            }
            const float value = history[k];
            ofVertex(static_cast<float>(i), ofMap(value, 0.0f, valueRange, kGraphSize, 0.0f, true));
            sum += value;
            if (i == kGraphSamples - 1) {
                ofVertex(static_cast<float>(kGraphSamples - 1), kGraphSize);
            }
        }
        // Divided by the whole history's length, not by the samples taken:
        // the line sits at the samples' mean only for a 200-entry history.
        level = sum / n;
        ofEndShape(false);
    }

    ofSetColor(255);
    const float y = ofMap(level, 0.0f, valueRange, kGraphSize, 0.0f, true);
    ofLine(0.0f, y, kGraphSize, y);
    ofPopMatrix();
    ofDisableAlphaBlending();
}

} // namespace

void SpectrumAnalyzer::drawHistoryGraph(ofVec3f position, fftRangeType range) {
    collectHistory = true;
    // The band graphs follow normalisation; the loudest values are kept
    // before normalisation, so their graph always maps the volume range.
    const float bandRange = normalize ? 1.0f : static_cast<float>(volumeRange);
    switch (range) {
    case FFT_RANGE_SUPER_LOW:
        drawGraph(position, superLowHistory, kLowColor, bandRange);
        break;
    case FFT_RANGE_LOW:
        drawGraph(position, lowHistory, kLowColor, bandRange);
        break;
    case FFT_RANGE_MID:
        drawGraph(position, midHistory, kMidColor, bandRange);
        break;
    case FFT_RANGE_HIGH:
        drawGraph(position, highHistory, kHighColor, bandRange);
        break;
    case FFT_RANGE_MAX_VOLUME:
    default:
        drawGraph(position, maxHistory, kMaxVolumeColor, static_cast<float>(volumeRange));
        break;
    }
}

void SpectrumAnalyzer::drawAvgGraph(ofVec3f position, std::vector<float> history,
                                    ofColor_<unsigned char> color) {
    drawGraph(position, history, color, normalize ? 1.0f : static_cast<float>(volumeRange));
}

void SpectrumAnalyzer::drawAvgGraphUnScaled(ofVec3f position, std::vector<float> history,
                                            ofColor_<unsigned char> color) {
    drawGraph(position, history, color, static_cast<float>(volumeRange));
}

void SpectrumAnalyzer::drawBars() {
    const float valueRange = normalize ? 1.0f : static_cast<float>(volumeRange);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetLineWidth(2.0f);
    // The bars are laid out by the current band count, which may already be
    // newer than the bars themselves. A count below 1 (possible only between
    // a hand-edited setting and the next analysis) has no layout of its own:
    // the bars are then laid out by their own number, which also keeps the
    // integer width division defined.
    const int bandCount = numFFTBins > 0 ? numFFTBins : static_cast<int>(spectrum.size());
    for (std::size_t i = 0; i < spectrum.size(); ++i) {
        if (static_cast<int>(i) == loudBand) {
            ofSetColor(255, 0, 0);
        } else {
            ofSetColor(100, 100, 200);
        }
        ofNoFill();
        const float x = (static_cast<float>(i) / static_cast<float>(bandCount)) *
                        static_cast<float>(ofGetWidth());
        const float y = static_cast<float>(ofGetHeight() - 20);
        const float w = static_cast<float>(ofGetWidth() / bandCount);
        const float h =
            -ofMap(spectrum[i], 0.0f, valueRange, 0.0f, static_cast<float>(ofGetHeight() - 50));
        ofRect(x, y, w, h);
    }
    ofPopStyle();
}

void SpectrumAnalyzer::drawDebug() {
    // Loudness trend: the mean of the whole loudest-value history minus the
    // mean of its older half. Both sums run in index order, so the older
    // half's sum is the running sum after its last entry. A history of fewer
    // than two entries (impossible after setup, which leaves 200) has no
    // older half to compare with: the trend is then 0 rather than 0 / 0.
    const std::size_t count = maxHistory.size();
    const std::size_t half = count / 2;
    if (count >= 2) {
        float sum = 0.0f;
        float olderSum = 0.0f;
        for (std::size_t j = 0; j < count; ++j) {
            sum += maxHistory[j];
            if (j + 1 == half) {
                olderSum = sum;
            }
        }
        delta = sum / static_cast<float>(count) - olderSum / static_cast<float>(half);
    } else {
        delta = 0.0f;
    }
    const bool shift =
        std::fabs(static_cast<double>(delta)) > 0.2 * static_cast<double>(avgMaxValue);

    const float range = ofMap(fftPercentage, 0.0f, kFractionFor5000Hz, 0.0f, 5000.0f);
    const float perBand = range / static_cast<float>(numFFTBins);
    const float octaves = ofMap(range, 0.0f, 5000.0f, 0.0f, 8.0f);
    const float loudestBandFrequency = static_cast<float>(loudBand) * perBand;

    ofPushMatrix();
    drawTextLine(250, 20, "Loudest Band: ", ofToString(loudBand));
    drawTextLine(250, 40, "Curr. Max Sound Val: ", ofToString(loudestValue));
    drawTextLine(250, 60, "Super Low Avg: ", ofToString(superLowAvg));
    drawTextLine(250, 80, "Low Avg: ", ofToString(lowAvg));
    drawTextLine(250, 100, "Mid Avg: ", ofToString(midAvg));
    drawTextLine(250, 120, "High Avg: ", ofToString(highAvg));
    drawTextLine(250, 140, "Noisiness: ", ofToString(noisiness));
    drawTextLine(250, 160, "SpectralCentroid: ", ofToString(spectralCentroid));
    drawTextLine(250, 180, "Avg Max Sound: ", ofToString(avgMaxValue));
    drawTextLine(250, 200, "Delta: ", ofToString(delta));
    drawTextLine(250, 220, "Delta Shift Detected: ", ofToString(shift));
    drawTextLine(450, 60, "Freq Range up to: ", ofToString(range), "hz");
    drawTextLine(450, 80, "Freq range per bin: ", ofToString(perBand), "hz");
    drawTextLine(450, 100, "Approx Number of octaves from C0: ", ofToString(octaves));
    drawTextLine(450, 120, "Approx Freq of Loudest Band: ", ofToString(loudestBandFrequency), "hz");
    ofPopMatrix();
}
