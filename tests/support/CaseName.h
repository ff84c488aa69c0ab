#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace orvane::testing {

/// A parameterised case's name from words and numbers that say what it is ("IC-705", "-10",
/// "14.5"), in the letters, digits and underscores GoogleTest allows: a minus sign before a
/// number reads "minus", a hyphen inside a word goes, a decimal point reads "p", anything else
/// becomes an underscore.
inline std::string caseName(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto alnum = [](char x) { return std::isalnum(static_cast<unsigned char>(x)) != 0; };
        if (alnum(c))
            name += c;
        else if (c == '-' && i + 1 < text.size() &&
                 std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
                 (i == 0 || !alnum(text[i - 1])))
            name += "minus";
        else if (c == '-')
            continue; // a hyphen inside a word, as in IC-705
        else if (c == '.')
            name += 'p';
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name.empty() ? std::string("empty") : name;
}

template <typename... Parts> std::string caseName(std::string_view first, const Parts &...rest) {
    std::string joined(first);
    ((joined += '_', joined += rest), ...);
    return caseName(joined);
}

} // namespace orvane::testing
