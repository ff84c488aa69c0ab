/*
 * Checks that an identifier survives the trip to text and back, that malformed text gives no
 * identifier, and that a bookmark's equality covers more than its id.
 */
#include "protocol/RadioBookmark.h"

#include <gtest/gtest.h>

#include <set>

namespace orvane {
namespace {

TEST(Uuid, TextFormRoundTripsAndRejectsMalformedText) {
    const auto id = Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id);
    // Lower-case input is accepted, but the text produced is upper case.
    EXPECT_EQ(id->toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(Uuid::fromString(id->toString()), id);

    for (const char *bad :
         {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
          "E621E1F8+C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}"})
        EXPECT_FALSE(Uuid::fromString(bad)) << bad;
}

TEST(Uuid, RandomIdentifiersAreVersionFourAndDistinct) {
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = Uuid::random();
        const std::string text = id.toString();
        // Index 14 opens the third group and holds the version; index 19 opens the fourth, whose
        // top two bits are 10, hence 8, 9, A or B.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(RadioBookmark, SameIdentityIsNotSameValue) {
    const RadioBookmark a{Uuid::random(), "FT8", 14'074'000, 0x01};
    RadioBookmark b = a;
    b.name = "FT8 20 m";
    EXPECT_EQ(a.id, b.id);
    EXPECT_NE(a, b);
}

} // namespace
} // namespace orvane
