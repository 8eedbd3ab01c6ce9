#pragma once
// Names for the cases of parameterised suites. Left alone, GoogleTest lists
// a case by its index and prints its parameter as a byte dump, in ctest's
// list and in every failure. Each case type gets a PrintTo that says what
// the case tries; NamedByItsPrint turns that text into the case's name, so
// that the list, --gtest_filter and a failure all use the same words.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

// Letters and digits kept, every other run of characters one underscore; a
// minus sign that starts a number reads "minus", so that -0.5 and 0.5 do
// not end up with the same name.
inline std::string caseIdentifier(const std::string& text) {
    std::string name;
    bool gap = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto ch = static_cast<unsigned char>(text[k]);
        const bool startsNumber =
            ch == '-' && k + 1 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[k + 1])) &&
            (k == 0 || !std::isalnum(static_cast<unsigned char>(text[k - 1])));
        if (std::isalnum(ch) || startsNumber) {
            if (gap && !name.empty()) {
                name += '_';
            }
            gap = false;
            if (startsNumber) {
                name += "minus";
                gap = true;
            } else {
                name += static_cast<char>(ch);
            }
        } else {
            gap = true;
        }
    }
    return name.empty() ? std::string("empty") : name;
}

struct NamedByItsPrint {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return caseIdentifier(::testing::PrintToString(info.param));
    }
};
