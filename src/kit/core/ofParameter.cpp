/*
 * Out-of-line parts of the parameter classes: turning a name into a settings-file element name,
 * and finding a group's child by its raw name.
 */
#include "ofParameter.h"

std::string ofAbstractParameter::escape(const std::string& name) {
    std::string escaped = name;
    for (char& c : escaped) {
        switch (c) {
        case ' ':
        case '<':
        case '>':
        case '{':
        case '}':
        case '[':
        case ']':
        case ',':
        case '(':
        case ')':
        case '/':
        case '\\':
            c = '_';
            break;
        default:
            break;
        }
    }
    return escaped;
}

std::string ofAbstractParameter::getEscapedName() const {
    const std::string name = getName();
    // A parameter named "Line width (px)" comes back as "Line_width__px_", with the blank, "(" and
    // ")" each replaced.
    return name.empty() ? "UnknownName" : escape(name);
}

std::string ofParameterGroup::getEscapedName() const {
    const std::string name = getName();
    return name.empty() ? "group" : escape(name);
}

ofAbstractParameter* ofParameterGroup::find(const std::string& name) const {
    // This is a linear scan in insertion order, so when two children share a name the later one is
    // never returned.
    for (const auto& child : obj_->children) {
        // getName() returns by value, so each child scanned costs one string copy.
        if (child->getName() == name) {
            return child.get();
        }
    }
    return nullptr;
}
