#pragma once

#include "protocol/RadioBookmark.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The persisted form of the bookmark list: the UTF-8 bytes of a JSON array with one object per
// bookmark, in list order. Each object has exactly the keys "id" (hyphenated UUID text), "name"
// (text), "frequency" (integer, Hz) and "modeCode" (integer 0...255, the CI-V mode code).
namespace orvane::bookmarkJSON {

QByteArray encode(const std::vector<RadioBookmark> &bookmarks);

/// All or nothing: none unless the data is a JSON array whose every element is an object with
/// all four keys, each of the right type ("frequency" a whole number within 64 bits, "modeCode"
/// a whole number 0...255, "id" a valid UUID). Keys beyond the four are ignored.
std::optional<std::vector<RadioBookmark>> decode(const QByteArray &json);

} // namespace orvane::bookmarkJSON
