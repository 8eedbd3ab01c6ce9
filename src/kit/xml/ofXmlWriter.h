#pragma once
// The settings file's one writing rule, applied to a whole DOM document.
//
// Between the children of an element that holds elements and no text of its
// own (white space aside), before each start tag, comment and processing
// instruction and before the element's end tag, the writer puts a line feed
// and one tab per nesting depth (0 for the root), except before the very
// first tag and except when text has been written since the previous tag;
// after the root's end tag, one line feed. Inside any other element it adds
// nothing, since a load would read the line break as part of a value.
// Loaded text, white space between elements included, is written back as it
// was, so a file that this system wrote keeps every character but its values.
// An element without content is written as "<Name/>".
//
// Text is written as UTF-8 with " & ' < > as entities; bytes that an XML
// reader would reject (invalid UTF-8, control characters other than tab and
// line feed) are replaced or escaped so that the file always loads again.
// Any thread, one document per call.

#include <string>

namespace Poco {
namespace XML {
class Document;
}
} // namespace Poco

namespace ofxml {

std::string writeDocument(const Poco::XML::Document& document);

// Whether a text is white space only: the writer's own line breaks are, and
// between elements such a text is layout rather than a value.
bool isLayoutText(const std::string& text);

// The text as it appears between tags in the written file.
std::string escapeText(const std::string& text);

} // namespace ofxml
