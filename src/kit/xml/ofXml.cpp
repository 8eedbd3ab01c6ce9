// Loading, writing and saving the settings document.

#include "ofXml.h"

#include "ofLog.h"
#include "ofUtils.h"
#include "ofXmlDocument.h"
#include "ofXmlFile.h"
#include "ofXmlWriter.h"

#include <Poco/DOM/DOMParser.h>
#include <Poco/Exception.h>
#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/DefaultHandler.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/XMLReader.h>

namespace {

using Poco::XML::XMLReader;

// Far beyond any settings file; keeps a hand-made or damaged file from
// making the loader allocate without bound.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
// The tree walks recurse once per level, and so does the DOM's own clean-up:
// a deeper document is refused before it is built.
constexpr int kMaxDepth = 256;

class DepthLimit : public Poco::XML::DefaultHandler {
public:
    void startElement(const Poco::XML::XMLString&, const Poco::XML::XMLString&,
                      const Poco::XML::XMLString&, const Poco::XML::Attributes&) override {
        if (++depth_ > kMaxDepth) {
            throw Poco::XML::SAXException("document nested too deeply");
        }
    }
    void endElement(const Poco::XML::XMLString&, const Poco::XML::XMLString&,
                    const Poco::XML::XMLString&) override {
        --depth_;
    }

private:
    int depth_ = 0;
};

// Names are taken literally (no namespace processing, so a prefixed name
// reads and writes back unchanged) and nothing outside the file is fetched.
template <typename Parser> void configure(Parser& parser) {
    parser.setFeature(XMLReader::FEATURE_NAMESPACES, false);
    parser.setFeature(XMLReader::FEATURE_NAMESPACE_PREFIXES, false);
    parser.setFeature(XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
}

Poco::AutoPtr<Poco::XML::Document> parse(const std::string& buffer) {
    try {
        Poco::XML::SAXParser depthCheck;
        configure(depthCheck);
        DepthLimit limit;
        depthCheck.setContentHandler(&limit);
        depthCheck.parseMemoryNP(buffer.data(), buffer.size());

        Poco::XML::DOMParser parser;
        configure(parser);
        parser.setFeature(Poco::XML::DOMParser::FEATURE_FILTER_WHITESPACE, false);
        Poco::AutoPtr<Poco::XML::Document> document =
            parser.parseMemory(buffer.data(), buffer.size());
        if (document.isNull() || document->documentElement() == nullptr) {
            return {};
        }
        return document;
    } catch (const Poco::Exception&) {
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

namespace ofxml {
Poco::XML::Element* findChildElement(const Poco::XML::Node& parent, const std::string& name) {
    for (auto* child = parent.firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->nodeType() == Poco::XML::Node::ELEMENT_NODE && child->nodeName() == name) {
            return static_cast<Poco::XML::Element*>(child);
        }
    }
    return nullptr;
}
} // namespace ofxml

ofXml::ofXml() : impl_(std::make_unique<Impl>()) {}
ofXml::~ofXml() = default;

bool ofXml::loadFromBuffer(const std::string& buffer) {
    impl_->current = nullptr;
    impl_->document = parse(buffer);
    if (impl_->document.isNull()) {
        ofLogError("ofXml") << "loadFromBuffer(): "
                            << "DOM ERROR";
        return false;
    }
    impl_->current = impl_->document->documentElement();
    return true;
}

bool ofXml::load(const std::string& path) {
    const auto contents = ofxml::readWholeFile(ofToDataPath(path), kMaxFileBytes);
    // A missing or unreadable file is reported like a broken one: to the
    // user both mean that nothing could be loaded from it.
    return loadFromBuffer(contents ? *contents : std::string());
}

std::string ofXml::toString() const {
    if (impl_->document.isNull()) {
        return {};
    }
    return ofxml::writeDocument(*impl_->document);
}

bool ofXml::save(const std::string& path) const {
    // Nothing to write: replacing the file by an empty one would only lose it.
    if (impl_->document.isNull() || impl_->document->documentElement() == nullptr) {
        ofLogWarning("ofXml") << "save(): empty document, \"" << ofToDataPath(path)
                              << "\" left as it is";
        return false;
    }
    return ofxml::replaceFile(ofToDataPath(path), toString());
}
