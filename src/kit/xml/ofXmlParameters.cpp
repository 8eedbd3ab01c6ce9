// Writing parameter groups into the settings document and reading them back.

#include "ofLog.h"
#include "ofXmlDocument.h"
#include "ofXmlValueText.h"
#include "ofXmlWriter.h"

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

bool isText(const Node& node) {
    return node.nodeType() == Node::TEXT_NODE || node.nodeType() == Node::CDATA_SECTION_NODE;
}

// What a load reads from a value element: its own texts, in order. Comments
// and the texts of nested elements are not part of it.
std::string directText(const Element& element) {
    std::string text;
    for (Node* child = element.firstChild(); child != nullptr; child = child->nextSibling()) {
        if (isText(*child)) {
            text += child->getNodeValue();
        }
    }
    return text;
}

// White space before the first element is layout, not the start of a value:
// where two tags touch, the writer puts its own line break between them.
bool startsWithElement(const Element& element) {
    for (Node* child = element.firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->nodeType() == Node::TEXT_NODE && ofxml::isLayoutText(child->getNodeValue())) {
            continue;
        }
        return child->nodeType() == Node::ELEMENT_NODE;
    }
    return false;
}

// A CDATA section is written back raw, so it only takes plain ASCII without
// its own terminator; any other value goes into a text node, which the
// writer escapes so that the file always loads again.
bool fitsInSection(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n') || byte >= 0x7f) {
            return false;
        }
    }
    return text.find("]]>") == std::string::npos;
}

// The value takes the place of the element's own text, so that a load reads
// back exactly what was written; comments, processing instructions and
// nested elements stay where the user put them. An element that starts with
// an element is not a value this system wrote: it is left whole rather than
// reshaped, and a value that differs from what it holds is reported as lost.
void setValueText(Document& document, Element& element, const std::string& text) {
    if (startsWithElement(element)) {
        if (directText(element) != text) {
            ofLogWarning("ofXml") << "serialize(): <" << element.nodeName()
                                  << "> starts with an element, so its value " << text
                                  << " is not saved";
        }
        return;
    }
    Node* kept = nullptr;
    Node* child = element.firstChild();
    while (child != nullptr) {
        Node* next = child->nextSibling();
        if (isText(*child)) {
            if (kept == nullptr && !text.empty()) {
                kept = child;
            } else {
                element.removeChild(child);
            }
        }
        child = next;
    }
    if (kept != nullptr && kept->nodeType() == Node::CDATA_SECTION_NODE && !fitsInSection(text)) {
        AutoPtr<Poco::XML::Text> node = document.createTextNode(text);
        element.replaceChild(node, kept);
    } else if (kept != nullptr) {
        kept->setNodeValue(text);
    } else if (!text.empty()) {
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
        assignValueText(parameter, directText(*element));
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
