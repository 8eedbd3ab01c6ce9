#pragma once
// The settings document's state, shared by the files that implement ofXml:
// the parsed DOM (null when the document is empty) and the element that
// relative look-ups start from. Main thread only.

#include "ofXml.h"

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

struct ofXml::Impl {
    Poco::AutoPtr<Poco::XML::Document> document;
    // Owned by `document`; null when there is no current element.
    Poco::XML::Element* current = nullptr;
};

namespace ofxml {
// The first child element of `parent` named `name`, or null.
Poco::XML::Element* findChildElement(const Poco::XML::Node& parent, const std::string& name);
} // namespace ofxml
