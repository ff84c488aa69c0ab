/*
 * Checks the table of amateur bands and the lookups built on it: by frequency, by radio model, and
 * by value in a hash set. The table's order carries the rest, since a model's list is expected to
 * start at the lowest band and stop at the last one the radio reaches. Expected values are written
 * out here, so a change to the table has to be repeated in these cases.
 */
#include "protocol/AmateurBand.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace orvane {
namespace {

TEST(AmateurBand, TableIsOrderedAndCentresAreRoundedDown) {
    const auto table = allBands();
    ASSERT_EQ(table.size(), 16u);
    EXPECT_EQ(table.front().name, "2200 m");
    EXPECT_EQ(table.back().name, "70 cm");
    // Strictly greater means neighbours share no edge, so a frequency belongs to at most one band.
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_GT(table[i].range.lower, table[i - 1].range.upper) << table[i].name;

    struct Case {
        const char *name;
        std::int64_t centre;
    };
    const Case cases[] = {
        {"2200 m", 136'700}, {"60 m", 5'359'000}, {"17 m", 18'118'000}, {"10 m", 28'850'000}};
    for (const auto &c : cases) {
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const auto &b) { return b.name == c.name; });
        ASSERT_NE(it, table.end()) << c.name;
        EXPECT_EQ(it->centre(), c.centre) << c.name;
    }
}

TEST(AmateurBand, BandContainingIncludesBothEdges) {
    struct Case {
        std::int64_t frequency;
        std::optional<std::string> band;
    };
    const Case cases[] = {
        {7'000'000, "40 m"},       {7'300'000, "40 m"},  {7'300'001, std::nullopt},
        {6'999'999, std::nullopt}, {146'520'000, "2 m"}, {135'700, "2200 m"},
        {440'000'000, "70 cm"},    {0, std::nullopt},
    };
    // The edges are inclusive to the hertz: 7'300'000 is still 40 m, 7'300'001 is in no band.
    for (const auto &c : cases) {
        const auto found = band(c.frequency);
        EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.band) << c.frequency;
    }
}

TEST(AmateurBand, BandsForAModelEndAtItsHighestFrequency) {
    struct Case {
        RadioModel model;
        std::size_t count;
        const char *last;
    };
    const Case cases[] = {
        {RadioModel::ic7760, 13, "6 m"},
        {RadioModel::ic705, 16, "70 cm"},
        {RadioModel::ic7300, 14, "4 m"},
        {RadioModel::ic7300mk2, 14, "4 m"},
    };
    for (const auto &c : cases) {
        const auto list = bands(c.model);
        // Checked with ASSERT because back() and front() on an empty list are undefined.
        ASSERT_EQ(list.size(), c.count) << rawValue(c.model);
        EXPECT_EQ(list.back().name, c.last) << rawValue(c.model);
        EXPECT_EQ(list.front().name, "2200 m");
    }
}

TEST(AmateurBand, EqualAndHashedByBothFields) {
    // Each copy changes a single field, so equality that ignored either one would fail here.
    const AmateurBand forty = allBands()[5];
    AmateurBand renamed = forty;
    renamed.name = "40 metres";
    AmateurBand moved = forty;
    moved.range.upper += 1;
    EXPECT_NE(forty, renamed);
    EXPECT_NE(forty, moved);
    // A size of 16 also shows that no two table entries compare equal.
    const std::unordered_set<AmateurBand> set(allBands().begin(), allBands().end());
    EXPECT_EQ(set.size(), 16u);
    EXPECT_TRUE(set.contains(forty));
    EXPECT_FALSE(set.contains(moved));
}

} // namespace
} // namespace orvane
