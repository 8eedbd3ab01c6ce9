// Writing parameter groups into the settings document and reading them back.

#include "ofLog.h"
#include "ofXmlDocument.h"
#include "ofXmlValueText.h"

#include <Poco/DOM/Node.h>
#include <Poco/DOM/Text.h>

#include <optional>

namespace {

using Poco::AutoPtr;
using Poco::XML::Document;
using Poco::XML::Element;
using Poco::XML::Node;

// The value text of a parameter of one of the settings file's five types,
// or nullopt for any other type (which the file does not hold).
std::optional<std::string> valueText(const ofAbstractParameter& parameter) {
    if (auto* p = dynamic_cast<const ofParameter<int>*>(&parameter)) {
        return ofxml::toValueText(p->get());
    }
    if (auto* p = dynamic_cast<const ofParameter<float>*>(&parameter)) {
        return ofxml::toValueText(p->get());
    }
    if (auto* p = dynamic_cast<const ofParameter<bool>*>(&parameter)) {
        return ofxml::toValueText(p->get());
    }
    if (auto* p = dynamic_cast<const ofParameter<std::string>*>(&parameter)) {
        return p->get();
    }
    if (auto* p = dynamic_cast<const ofParameter<ofColor>*>(&parameter)) {
        return ofxml::toValueText(p->get());
    }
    return std::nullopt;
}

// Assigns through the parameter, so its listeners (the panel's control) run;
// a text that its type cannot read leaves the value as it is.
template <typename T, typename Reader>
bool assignIf(ofAbstractParameter& parameter, const std::string& text, Reader read) {
    auto* typed = dynamic_cast<ofParameter<T>*>(&parameter);
    if (typed == nullptr) {
        return false;
    }
    if (const auto value = read(text)) {
        *typed = *value;
    }
    return true;
}

void assignValueText(ofAbstractParameter& parameter, const std::string& text) {
    assignIf<int>(parameter, text, ofxml::readInt) ||
        assignIf<float>(parameter, text, ofxml::readFloat) ||
        assignIf<bool>(parameter, text, ofxml::readBool) ||
        assignIf<ofColor>(parameter, text, ofxml::readColor) ||
        assignIf<std::string>(parameter, text,
                              [](const std::string& t) { return std::optional<std::string>(t); });
}

Element* findOrAppend(Document& document, Element& parent, const std::string& name) {
    if (Element* existing = ofxml::findChildElement(parent, name)) {
        return existing;
    }
    AutoPtr<Element> created = document.createElement(name);
    parent.appendChild(created);
    return created.get();
}

bool hasChildElement(const Element& element) {
    for (Node* child = element.firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->nodeType() == Node::ELEMENT_NODE) {
            return true;
        }
    }
    return false;
}

// An element holding other elements is not a value element of this
// system's files: leave it as it is rather than lose what it holds (it still
// loads as the concatenation of its texts, so load and save agree).
// Otherwise the value text takes the place of whatever text it held.
void setValueText(Document& document, Element& element, const std::string& text) {
    if (hasChildElement(element)) {
        return;
    }
    while (Node* child = element.firstChild()) {
        element.removeChild(child);
    }
    if (!text.empty()) {
        AutoPtr<Poco::XML::Text> node = document.createTextNode(text);
        element.appendChild(node);
    }
}

void serializeInto(Document& document, Element& parent, const ofAbstractParameter& parameter) {
    Element* element = findOrAppend(document, parent, parameter.getEscapedName());
    if (auto* group = dynamic_cast<const ofParameterGroup*>(&parameter)) {
        for (const auto& child : *group) {
            serializeInto(document, *element, *child);
        }
        return;
    }
    if (const auto text = valueText(parameter)) {
        setValueText(document, *element, *text);
    }
}

void deserializeFrom(const Element& parent, ofAbstractParameter& parameter) {
    const std::string name = parameter.getEscapedName();
    Element* element = ofxml::findChildElement(parent, name);
    if (auto* group = dynamic_cast<ofParameterGroup*>(&parameter)) {
        if (element == nullptr) {
            ofLogWarning("ofXml") << "setCurrentElement(): passed invalid path \"" << name << "\"";
            return;
        }
        for (const auto& child : *group) {
            deserializeFrom(*element, *child);
        }
        return;
    }
    if (element != nullptr) {
        assignValueText(parameter, element->innerText());
    }
}

} // namespace

void ofXml::serialize(const ofAbstractParameter& parameter) {
    const std::string name = parameter.getEscapedName();
    if (impl_->document.isNull()) {
        impl_->document = new Document;
    }
    Document& document = *impl_->document;
    Element* root = document.documentElement();
    if (root == nullptr) {
        AutoPtr<Element> created = document.createElement(name);
        document.appendChild(created);
        root = created.get();
    }
    impl_->current = root;
    auto* group = dynamic_cast<const ofParameterGroup*>(&parameter);
    if (group == nullptr || root->nodeName() != name) {
        // Not this system's root: the group lives one level down.
        serializeInto(document, *root, parameter);
        return;
    }
    for (const auto& child : *group) {
        serializeInto(document, *root, *child);
    }
}

void ofXml::deserialize(ofAbstractParameter& parameter) {
    if (impl_->document.isNull() || impl_->document->documentElement() == nullptr) {
        ofLogWarning("ofXml") << "setTo(): empty document";
        return;
    }
    Element* root = impl_->document->documentElement();
    impl_->current = root;
    auto* group = dynamic_cast<ofParameterGroup*>(&parameter);
    if (group == nullptr || root->nodeName() != parameter.getEscapedName()) {
        deserializeFrom(*root, parameter);
        return;
    }
    for (const auto& child : *group) {
        deserializeFrom(*root, *child);
    }
}
