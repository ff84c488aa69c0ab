/*
 * Converts a bookmark list to compact JSON bytes and back. Decoding is strict and works in two
 * layers: the outer function checks the document and walks its array, and a helper turns one
 * element into a bookmark or nothing. The first element that yields nothing ends the whole decode,
 * so a caller gets the complete list or none of it.
 */
#include "BookmarkJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <limits>

namespace orvane::bookmarkJSON {

namespace {

const QString idKey = QStringLiteral("id");
const QString nameKey = QStringLiteral("name");
const QString frequencyKey = QStringLiteral("frequency");
const QString modeCodeKey = QStringLiteral("modeCode");

// A JSON number that is a whole number representable in 64 bits. Integers that fit are kept
// exactly by the parser; toInteger refuses fractions and values outside the range, which the
// two different defaults reveal.
std::optional<std::int64_t> wholeNumber(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    // A stored 0 gives 0 from both calls and is accepted; 1.5 gives 0 and then 1, so it is
    // refused.
    const qint64 number = value.toInteger(0);
    if (number == 0 && value.toInteger(1) != 0)
        return std::nullopt;
    return number;
}

std::optional<RadioBookmark> decodeOne(const QJsonValue &element) {
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    const QJsonValue id = object.value(idKey);
    const QJsonValue name = object.value(nameKey);
    // A missing key yields an undefined value, which is neither a string nor a number, so absent
    // and wrongly typed keys are refused by the same checks.
    if (!id.isString() || !name.isString())
        return std::nullopt;
    const auto uuid = Uuid::fromString(id.toString().toStdString());
    const auto frequency = wholeNumber(object.value(frequencyKey));
    const auto modeCode = wholeNumber(object.value(modeCodeKey));
    // The range is checked before the narrowing cast below; without it 256 would wrap to 0 and
    // pass as another mode.
    if (!uuid || !frequency || !modeCode || *modeCode < 0 ||
        *modeCode > std::numeric_limits<std::uint8_t>::max())
        return std::nullopt;
    return RadioBookmark{*uuid, name.toString().toStdString(), *frequency,
                         static_cast<std::uint8_t>(*modeCode)};
}

} // namespace

// An empty list becomes "[]", which decodes to an empty list rather than to none.
QByteArray encode(const std::vector<RadioBookmark> &bookmarks) {
    QJsonArray array;
    for (const RadioBookmark &bookmark : bookmarks) {
        array.append(QJsonObject{
            {idKey, QString::fromStdString(bookmark.id.toString())},
            {nameKey, QString::fromStdString(bookmark.name)},
            {frequencyKey, QJsonValue(static_cast<qint64>(bookmark.frequency))},
            {modeCodeKey, QJsonValue(static_cast<int>(bookmark.modeCode))},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<std::vector<RadioBookmark>> decode(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    std::vector<RadioBookmark> bookmarks;
    bookmarks.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue &element : array) {
        auto bookmark = decodeOne(element);
        if (!bookmark)
            return std::nullopt;
        bookmarks.push_back(std::move(*bookmark));
    }
    return bookmarks;
}

} // namespace orvane::bookmarkJSON
