#include "ofXml.h"

struct ofXml::Impl {};

ofXml::ofXml() : impl_(std::make_unique<Impl>()) {}
ofXml::~ofXml() = default;

bool ofXml::load(const std::string&) {
    return false;
}
bool ofXml::save(const std::string&) const {
    return false;
}
void ofXml::serialize(const ofAbstractParameter&) {}
void ofXml::deserialize(ofAbstractParameter&) {}
std::string ofXml::toString() const {
    return {};
}
bool ofXml::loadFromBuffer(const std::string&) {
    return false;
}
