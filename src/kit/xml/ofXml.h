#pragma once
// The settings document: an XML tree loaded from and saved to a file, with
// the parameter serializer that the panel uses for "settings.xml".
// Main thread only.

#include "ofParameter.h"

#include <memory>
#include <string>

class ofXml {
public:
    ofXml();
    ~ofXml();
    ofXml(const ofXml&) = delete;
    ofXml& operator=(const ofXml&) = delete;

    // Reads and parses `path` (resolved in the data folder), keeping white
    // space between elements. On failure logs the error and empties the document.
    bool load(const std::string& path);
    // Serialises the document and writes it to `path` (resolved in the data folder)
    // through a temporary file, so the previous file stays whole when writing
    // fails; an empty document is not written. Failures log one line.
    bool save(const std::string& path) const;

    // Writes every parameter of `group` into the document (creating what is missing).
    void serialize(const ofAbstractParameter& group);
    // Assigns every parameter of `group` found in the document.
    void deserialize(ofAbstractParameter& group);

    // The document as this system writes it.
    std::string toString() const;
    bool loadFromBuffer(const std::string& buffer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
