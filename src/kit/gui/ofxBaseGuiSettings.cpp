// The panel's settings save and load: every operation starts from the file
// as it is now, so nothing carries over from an earlier load or save.

#include "ofXml.h"
#include "ofxPanel.h"

void ofxBaseGui::saveToFile(const std::string& filename) {
    ofXml xml;
    // A missing or damaged file has already been reported by load(); the
    // document then starts empty and the file is written from scratch.
    xml.load(filename);
    xml.serialize(parameters_);
    xml.save(filename);
}

void ofxBaseGui::loadFromFile(const std::string& filename) {
    ofXml xml;
    xml.load(filename);
    xml.deserialize(parameters_);
}
