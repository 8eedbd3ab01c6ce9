/*
 * Stores the panel's group name, settings file and position, then returns the panel for chaining.
 */
#include "ofxPanel.h"

ofxPanel* ofxPanel::setup(const std::string& collectionName, const std::string& filename, float x,
                          float y) {
    setName(collectionName);
    filename_ = filename;
    x_ = x;
    y_ = y;
    return this;
}
