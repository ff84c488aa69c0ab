/*
 * Pins down the JSON form of a bookmark list from both sides: the text encode writes and the input
 * decode takes or refuses. Lists go through encode and back through decode, encoded output is
 * parsed with Qt's own JSON classes, and handwritten JSON is fed straight to decode. Decoding is
 * all or nothing: it gives the complete list in its original order, or std::nullopt if one element
 * is faulty.
 */
#include "settings/BookmarkJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace orvane {
namespace {

// The letters are upper case on purpose: the key test compares this very text with the encoded id,
// so encode has to write UUIDs in upper case and without braces.
const char *const someId = "6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03";

// Each call draws a new random id, so an id that is lost, regenerated or swapped between bookmarks
// shows up in a comparison of whole lists.
RadioBookmark bookmark(const char *name, std::int64_t frequency, std::uint8_t modeCode) {
    return RadioBookmark{Uuid::random(), name, frequency, modeCode};
}

TEST(BookmarkJSON, RoundTripsEveryFieldInOrder) {
    // Covers no, one and several bookmarks, with both ends of the 64-bit and 8-bit ranges. A
    // double cannot hold 9'007'199'254'740'993 and would turn it into ...992, so this value fails
    // if a frequency passes through a double on the way.
    const std::vector<RadioBookmark> lists[] = {
        {},
        {bookmark("FT8 20 m", 14'074'000, 0x01)},
        {bookmark("lowest", std::numeric_limits<std::int64_t>::min(), 0x00),
         bookmark("highest", std::numeric_limits<std::int64_t>::max(), 0xFF),
         bookmark("beyond doubles: 2^53 + 1", 9'007'199'254'740'993, 0x17),
         bookmark("Ünïcödé \"quotes\", commas\nand a newline 📻", -1, 0x03), bookmark("", 0, 0x05)},
    };
    for (const auto &list : lists) {
        const auto decoded = bookmarkJSON::decode(bookmarkJSON::encode(list));
        // Stops the test here, because dereferencing an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, list);
    }
}

TEST(BookmarkJSON, EncodesAnArrayOfObjectsWithExactlyTheFourKeys) {
    const RadioBookmark saved{*Uuid::fromString(someId), "40 m CW", 7'030'000, 0x03};
    // The same bookmark goes in twice and two elements must come out, so encode may not merge
    // entries that share an id.
    const QJsonDocument document = QJsonDocument::fromJson(bookmarkJSON::encode({saved, saved}));
    ASSERT_TRUE(document.isArray());
    ASSERT_EQ(document.array().size(), 2);
    const QJsonObject object = document.array().at(0).toObject();
    // Comparing whole objects catches an extra key as well as a missing one. The mode code 0x03
    // has to appear as the number 3, not as text.
    EXPECT_EQ(object,
              (QJsonObject{
                  {"id", someId}, {"name", "40 m CW"}, {"frequency", 7'030'000}, {"modeCode", 3}}));
}

TEST(BookmarkJSON, AcceptsEquivalentSpellings) {
    struct Case {
        const char *name;
        const char *json;
        RadioBookmark expected;
    };
    const RadioBookmark plain{*Uuid::fromString(someId), "x", 14'000'000, 1};
    // Each text differs from what encode writes in one way but means the same bookmark. JSON has a
    // single number type, so 1.4e7 is 14000000 and 1.0 is 1; such values count as whole.
    const Case cases[] = {
        {"lower-case UUID",
         R"([{"id":"6f1c2b7e-0a4d-4e8b-9c3f-2d5a7b9e1f03","name":"x","frequency":14000000,"modeCode":1}])",
         plain},
        {"key order",
         R"([{"modeCode":1,"frequency":14000000,"name":"x","id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03"}])",
         plain},
        {"whole numbers written with a fraction or exponent",
         R"([{"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":1.4e7,"modeCode":1.0}])",
         plain},
        {"a key we do not know",
         R"([{"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":14000000,"modeCode":1,"colour":"red"}])",
         plain},
    };
    for (const auto &c : cases) {
        const auto decoded = bookmarkJSON::decode(c.json);
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(*decoded, std::vector<RadioBookmark>{c.expected}) << c.name;
    }
}

TEST(BookmarkJSON, RefusesTheWholeListForAnyFaultInIt) {
    const QByteArray good =
        R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":14000000,"modeCode":1})";
    // Each case is one bookmark object with one fault; it is decoded after a good bookmark, so
    // a decoder that skips bad elements instead of failing is caught too.
    struct Case {
        const char *name;
        QByteArray element;
    };
    // Apart from the named fault the fields are valid, so a refusal can be put down to that fault.
    // 256 and -1 lie just outside the 0 to 255 of an 8-bit mode code; a plain cast would turn them
    // into 0 and 255 and let them pass.
    const Case cases[] = {
        {"no id", R"({"name":"x","frequency":14000000,"modeCode":1})"},
        {"no name", R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","frequency":1,"modeCode":1})"},
        {"no frequency",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","modeCode":1})"},
        {"no modeCode",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":14000000})"},
        {"id not a UUID",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F","name":"x","frequency":14000000,"modeCode":1})"},
        {"id a number", R"({"id":42,"name":"x","frequency":14000000,"modeCode":1})"},
        {"name a number",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":7,"frequency":1,"modeCode":1})"},
        {"name null",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":null,"frequency":1,"modeCode":1})"},
        {"frequency text",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":"14000000","modeCode":1})"},
        {"frequency with a fraction",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":14000000.5,"modeCode":1})"},
        {"frequency beyond 64 bits",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":1e30,"modeCode":1})"},
        {"modeCode 256",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":1,"modeCode":256})"},
        {"modeCode -1",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":1,"modeCode":-1})"},
        {"modeCode with a fraction",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":1,"modeCode":2.5})"},
        {"modeCode a Boolean",
         R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":1,"modeCode":true})"},
        {"element not an object", R"("a bookmark")"},
    };
    // The control for the loop below: the good bookmark decodes on its own, so a refusal there
    // comes from the element added after it.
    ASSERT_TRUE(bookmarkJSON::decode("[" + good + "]").has_value());
    for (const auto &c : cases)
        EXPECT_EQ(bookmarkJSON::decode("[" + good + "," + c.element + "]"), std::nullopt) << c.name;
}

TEST(BookmarkJSON, RefusesDataThatIsNotAJSONArray) {
    // The third text lacks its closing bracket, the fourth is a sound bookmark without the array
    // around it, and the last holds the byte 0xFF, which never occurs in UTF-8.
    const QByteArray cases[] = {
        "",
        "not json",
        R"([{"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":1,"modeCode":1})",
        R"({"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"x","frequency":1,"modeCode":1})",
        "null",
        QByteArray("[{\"name\":\"\xff\"}]"),
    };
    for (const auto &json : cases)
        EXPECT_EQ(bookmarkJSON::decode(json), std::nullopt) << json.toStdString();
}

} // namespace
} // namespace orvane
