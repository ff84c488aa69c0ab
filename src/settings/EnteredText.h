#pragma once

#include <QString>

namespace orvane {

/// A typed entry without the spaces and tabs around it. Only those two, where QString::trimmed
/// takes every kind of white space: an entry with a line break in it is refused, not mended.
inline QString trimmedOfBlanks(const QString &text) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

} // namespace orvane
