// The analyser's debug views: text column, band bars and history graphs.

#include "SpectrumAnalyzer.h"

void SpectrumAnalyzer::drawHistoryGraph(ofVec3f, fftRangeType) { collectHistory = true; }
void SpectrumAnalyzer::drawAvgGraph(ofVec3f, std::vector<float>, ofColor_<unsigned char>) {}
void SpectrumAnalyzer::drawAvgGraphUnScaled(ofVec3f, std::vector<float>,
                                            ofColor_<unsigned char>) {}
void SpectrumAnalyzer::drawBars() {}
void SpectrumAnalyzer::drawDebug() {}
