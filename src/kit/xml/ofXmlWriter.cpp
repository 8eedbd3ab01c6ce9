#include "ofXmlWriter.h"

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/Node.h>
#include <Poco/DOM/ProcessingInstruction.h>

namespace ofxml {
namespace {

using Poco::XML::Node;

// Length of the valid UTF-8 sequence at `p`, or 0 when it is not one.
std::size_t utf8SequenceLength(const unsigned char* p, std::size_t available) {
    const unsigned char lead = p[0];
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        codePoint = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        codePoint = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (available < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xc0u) != 0x80u) {
            return 0;
        }
        codePoint = (codePoint << 6) | (p[i] & 0x3fu);
    }
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    // U+FFFE and U+FFFF are not XML characters either.
    const bool nonCharacter = codePoint == 0xfffe || codePoint == 0xffff;
    if (overlong || surrogate || nonCharacter || codePoint > 0x10ffff) {
        return 0;
    }
    return length;
}

// Shared by text and attribute values; `inAttribute` also protects the white
// space that an attribute value would otherwise lose to normalisation.
std::string escape(const std::string& text, bool inAttribute) {
    static const char replacement[] = "\xef\xbf\xbd"; // U+FFFD
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = bytes[i];
        switch (c) {
        case '"':
            out += "&quot;";
            ++i;
            continue;
        case '&':
            out += "&amp;";
            ++i;
            continue;
        case '\'':
            out += "&apos;";
            ++i;
            continue;
        case '<':
            out += "&lt;";
            ++i;
            continue;
        case '>':
            out += "&gt;";
            ++i;
            continue;
        // A reader turns a raw carriage return into a line feed.
        case '\r':
            out += "&#13;";
            ++i;
            continue;
        case '\t':
            out += inAttribute ? "&#9;" : "\t";
            ++i;
            continue;
        case '\n':
            out += inAttribute ? "&#10;" : "\n";
            ++i;
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            // No XML 1.0 document may hold these, not even as references.
            out += replacement;
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(bytes + i, text.size() - i);
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

class Writer {
public:
    std::string take() { return std::move(out_); }

    void writeTopLevel(const Node& node) {
        // Nodes beside the root (comments, processing instructions) each get
        // a line of their own; the root's end tag is followed by one line feed.
        writeNode(node, 0, true);
        out_ += '\n';
        textSinceTag_ = true;
    }

private:
    void breakLine(int depth) {
        if (!first_ && !textSinceTag_) {
            out_ += '\n';
            out_.append(static_cast<std::size_t>(depth), '\t');
        }
        first_ = false;
    }

    // Line breaks are layout only between the children of an element that
    // holds elements and no text of its own: anywhere else a load would read
    // them as part of the element's value.
    static bool takesLineBreaks(const Node& element) {
        bool holdsElement = false;
        for (Node* child = element.firstChild(); child != nullptr; child = child->nextSibling()) {
            const auto type = child->nodeType();
            if (type == Node::ELEMENT_NODE) {
                holdsElement = true;
            } else if (type == Node::CDATA_SECTION_NODE ||
                       (type == Node::TEXT_NODE && !isLayoutText(child->getNodeValue()))) {
                return false;
            }
        }
        return holdsElement;
    }

    static bool isEmpty(const Node& node) {
        for (Node* child = node.firstChild(); child != nullptr; child = child->nextSibling()) {
            const auto type = child->nodeType();
            if (type != Node::TEXT_NODE || !child->getNodeValue().empty()) {
                return false;
            }
        }
        return true;
    }

    void writeAttributes(const Node& element) {
        Poco::AutoPtr<Poco::XML::NamedNodeMap> attributes = element.attributes();
        if (attributes.isNull()) {
            return;
        }
        for (unsigned long i = 0; i < attributes->length(); ++i) {
            const Node* attribute = attributes->item(i);
            out_ += ' ';
            out_ += attribute->nodeName();
            out_ += "=\"";
            out_ += escape(attribute->getNodeValue(), true);
            out_ += '"';
        }
    }

    void writeElement(const Node& element, int depth, bool lineBreaks) {
        if (lineBreaks) {
            breakLine(depth);
        }
        out_ += '<';
        out_ += element.nodeName();
        writeAttributes(element);
        if (isEmpty(element)) {
            out_ += "/>";
            textSinceTag_ = false;
            return;
        }
        out_ += '>';
        textSinceTag_ = false;
        const bool inside = lineBreaks && takesLineBreaks(element);
        for (Node* child = element.firstChild(); child != nullptr; child = child->nextSibling()) {
            writeNode(*child, depth + 1, inside);
        }
        if (inside) {
            breakLine(depth);
        }
        out_ += "</";
        out_ += element.nodeName();
        out_ += '>';
        textSinceTag_ = false;
    }

    // `lineBreaks`: whether the node's parent takes line breaks between its children.
    void writeNode(const Node& node, int depth, bool lineBreaks) {
        switch (node.nodeType()) {
        case Node::ELEMENT_NODE:
            writeElement(node, depth, lineBreaks);
            break;
        case Node::TEXT_NODE:
            if (!node.getNodeValue().empty()) {
                out_ += escape(node.getNodeValue(), false);
                textSinceTag_ = true;
            }
            break;
        case Node::CDATA_SECTION_NODE:
            // Kept as loaded; a parsed section cannot hold its own terminator.
            out_ += "<![CDATA[";
            out_ += node.getNodeValue();
            out_ += "]]>";
            textSinceTag_ = true;
            break;
        case Node::COMMENT_NODE:
            if (lineBreaks) {
                breakLine(depth);
            }
            out_ += "<!--";
            out_ += node.getNodeValue();
            out_ += "-->";
            textSinceTag_ = false;
            break;
        case Node::PROCESSING_INSTRUCTION_NODE:
            if (lineBreaks) {
                breakLine(depth);
            }
            out_ += "<?";
            out_ += node.nodeName();
            if (!node.getNodeValue().empty()) {
                out_ += ' ';
                out_ += node.getNodeValue();
            }
            out_ += "?>";
            textSinceTag_ = false;
            break;
        default:
            // Document types and entities are not carried over.
            break;
        }
    }

    std::string out_;
    bool first_ = true;
    bool textSinceTag_ = false;
};

} // namespace

bool isLayoutText(const std::string& text) {
    return text.find_first_not_of(" \t\n\r") == std::string::npos;
}

std::string escapeText(const std::string& text) {
    return escape(text, false);
}

std::string writeDocument(const Poco::XML::Document& document) {
    Writer writer;
    for (Node* node = document.firstChild(); node != nullptr; node = node->nextSibling()) {
        if (node->nodeType() == Node::DOCUMENT_TYPE_NODE) {
            continue;
        }
        writer.writeTopLevel(*node);
    }
    return writer.take();
}

} // namespace ofxml
