/*
 * Checks the radio's state as a set of values that may each be unknown, and what is derived from
 * it for display. The first tests cover assigning a field by its number, comparing two states and
 * collecting the fields that differ. The rest feed small states to the text functions and to
 * passband, which turns frequency, mode, filter and the PBT knobs into a frequency range. A value
 * that is missing must come out as a dash or as no range, never as zero.
 */
#include "protocol/RadioState.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

constexpr const char *dash = "\u2014";

// Builds a state with just what a passband needs. The filter number comes last and is usually left
// out, because the cases that give it are the FM ones, where no width index is used.
RadioState tuned(std::int64_t frequency, std::uint8_t mode, std::optional<std::int64_t> widthIndex,
                 std::optional<std::int64_t> filter = std::nullopt) {
    RadioState s;
    s.frequency = frequency;
    s.modeCode = mode;
    s.filterWidthIndex = widthIndex;
    s.filter = filter;
    return s;
}

// Takes the state by value, so it returns a changed copy and can be wrapped around tuned() within
// a table row.
RadioState pbt(RadioState state, std::optional<std::int64_t> inner,
               std::optional<std::int64_t> outer) {
    state.pbtInner = inner;
    state.pbtOuter = outer;
    return state;
}

TEST(RadioState, StartsUnknownAndComparesEveryField) {
    const RadioState fresh;
    EXPECT_FALSE(fresh.frequency);
    EXPECT_FALSE(fresh.split);
    EXPECT_FALSE(fresh.isTransmitting);

    RadioState splitOff;
    // An optional holding false differs from an empty one, so learning that split is off counts as
    // news.
    splitOff.split = false;
    EXPECT_NE(fresh, splitOff) << "unknown and false are different states";

    RadioState a;
    a.frequency = 14'074'000;
    RadioState b = a;
    EXPECT_EQ(a, b);
    b.rfGain = 0;
    EXPECT_NE(a, b) << "zero is a known value, not unknown";
}

// Each field, changed alone (to a known value, including zero and false), is the one reported.
TEST(RadioState, ChangedFieldsNamesExactlyTheFieldsThatDiffer) {
    const RadioState fresh;
    RadioStateFields everyField;
    RadioState everything;
    // Casting the index to a field relies on the fields being numbered from 0 without gaps up to
    // radioStateFieldCount.
    for (int index = 0; index < radioStateFieldCount; ++index) {
        const auto field = static_cast<RadioStateField>(index);
        // isTransmitting starts false, so only true is a change.
        const std::int64_t value = field == RadioStateField::isTransmitting ? 1 : 0;
        RadioState changed = fresh;
        // If the assignment changed nothing, the comparisons below would prove nothing, so the
        // test stops here.
        ASSERT_TRUE(changed.assign({field, value}));
        EXPECT_EQ(changedFields(fresh, changed), RadioStateFields{field}) << index;
        // Also compared the other way round, so a field going from known back to unknown is
        // reported too.
        EXPECT_EQ(changedFields(changed, fresh), RadioStateFields{field}) << index;
        everything.assign({field, value});
        everyField.insert(field);
    }
    // With every field changed, the result must equal the full set; a field left out of the
    // comparison or of all() shows up here.
    EXPECT_EQ(changedFields(fresh, everything), RadioStateFields::all());
    EXPECT_EQ(everyField, RadioStateFields::all());
    EXPECT_TRUE(changedFields(everything, everything).empty());
}

// contains asks about one field, while intersects needs just one field in common: sMeter alone
// does not meet the pair of frequency and modeCode.
TEST(RadioState, FieldSetsHoldWhatWasInserted) {
    RadioStateFields fields{RadioStateField::sMeter};
    EXPECT_TRUE(fields.contains(RadioStateField::sMeter));
    EXPECT_FALSE(fields.contains(RadioStateField::frequency));
    EXPECT_FALSE(fields.intersects({RadioStateField::frequency, RadioStateField::modeCode}));
    fields |= RadioStateFields{RadioStateField::split};
    EXPECT_TRUE(fields.contains(RadioStateField::split));
    EXPECT_TRUE(fields.intersects({RadioStateField::split}));
    EXPECT_TRUE(RadioStateFields{}.empty());
}

// The return value says whether the state is now different, so repeating a value gives false.
// Values arrive as integers and are converted to the member's type: 0 becomes false for split,
// which still counts as a change because split was unknown before.
TEST(RadioState, AssignReportsWhetherTheStateChanged) {
    RadioState s;
    EXPECT_TRUE(s.assign({RadioStateField::frequency, 7'000'000}));
    EXPECT_FALSE(s.assign({RadioStateField::frequency, 7'000'000}));
    EXPECT_TRUE(s.assign({RadioStateField::split, 0}));
    EXPECT_EQ(s.split, false);
    EXPECT_FALSE(s.assign({RadioStateField::isTransmitting, 0})) << "isTransmitting starts false";
    EXPECT_TRUE(s.assign({RadioStateField::isTransmitting, 1}));
    EXPECT_TRUE(s.assign({RadioStateField::modeCode, 0x17}));
    EXPECT_EQ(s.modeCode, 0x17);

    // Each field lands in its own member.
    RadioState all;
    for (int f = 0; f < radioStateFieldCount; ++f)
        all.assign({static_cast<RadioStateField>(f), 1});
    // The values are matched to the members by position, so a new member needs its entry at the
    // same place in this list. As each field is assigned once, two fields writing to one member
    // would leave another unset and the states unequal.
    const RadioState expected{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, true, 1, 1, 1, 1, 1, true, 1, 1,
                              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,    1, 1, 1, 1, 1, 1,    1, 1};
    EXPECT_EQ(all, expected);
}

// The digits are grouped by three from the right. Kilohertz and hertz are padded with zeros but
// megahertz is not, so 7'000 Hz reads 0.007.000.
TEST(RadioStateText, Frequency) {
    EXPECT_EQ(frequencyText({}), "--.---.---");
    RadioState s;
    s.frequency = 14'074'000;
    EXPECT_EQ(frequencyText(s), "14.074.000");
    s.frequency = 7'000;
    EXPECT_EQ(frequencyText(s), "0.007.000");
    s.frequency = 470'000'001;
    EXPECT_EQ(frequencyText(s), "470.000.001");
}

// Widths under 1000 Hz are shown in hertz and larger ones in kilohertz with one decimal. A dash
// covers a missing mode or index, an unknown mode code, and FM, which has an index here but no
// adjustable width.
TEST(RadioStateText, FilterWidth) {
    struct Case {
        std::optional<std::uint8_t> mode;
        std::optional<std::int64_t> index;
        const char *text;
    };
    const Case cases[] = {
        {0x01, 9, "500 Hz"},   {0x01, 10, "600 Hz"},     {0x01, 40, "3.6 kHz"},
        {0x01, 23, "1.9 kHz"}, {0x02, 49, "10.0 kHz"},   {0x05, 1, dash},
        {0x20, 10, dash},      {std::nullopt, 10, dash}, {0x01, std::nullopt, dash},
    };
    for (const auto &c : cases) {
        RadioState s;
        s.modeCode = c.mode;
        s.filterWidthIndex = c.index;
        EXPECT_EQ(filterWidthText(s), c.text);
    }
}

// S9 sits at 120, and below it the scale is linear: 60 is 4.5 and rounds to S5. Above it, 121
// steps make 60 dB, so 128 is 8 * 60 / 121 = 3.97, shown as +4 dB. The percentage is taken of 255
// whatever the S value.
TEST(RadioStateText, Meters) {
    struct Case {
        std::optional<std::int64_t> reading;
        const char *sMeter;
        const char *percent;
    };
    const Case cases[] = {
        {0, "S0", "0%"},           {60, "S5", "24%"},          {120, "S9", "47%"},
        {121, "S9+0 dB", "47%"},   {128, "S9+4 dB", "50%"},    {241, "S9+60 dB", "95%"},
        {255, "S9+67 dB", "100%"}, {std::nullopt, dash, dash},
    };
    for (const auto &c : cases) {
        RadioState s;
        s.sMeter = c.reading;
        EXPECT_EQ(sMeterText(s), c.sMeter) << c.reading.value_or(-1);
        EXPECT_EQ(percentText(c.reading), c.percent) << c.reading.value_or(-1);
    }
}

// The same number means different power as a setting and as a meter reading. The setting is linear
// over 255: 178 of 255 at 100 W is 70 W. The meter is not: 213 is full power, 255 is 120 percent,
// and 128 shows 45 W instead of 50. Radios of 10 and 20 W get one decimal, those of 100 and 200 W
// none.
TEST(RadioStateText, Power) {
    struct Case {
        double maxWatts;
        std::int64_t value;
        const char *level;
        const char *meter;
    };
    const Case cases[] = {
        {10, 128, "5.0 W", "4.5 W"},    {100, 128, "50 W", "45 W"},
        {100, 178, "70 W", "75 W"},     {10, 178, "7.0 W", "7.5 W"},
        {100, 0, "0 W", "0 W"},         {100, 255, "100 W", "120 W"},
        {200, 213, "167 W", "200 W"},   {20, 255, "20.0 W", "24.0 W"},
        {100, 9999, "3921 W", "120 W"}, // a corrupt reading stays at the meter's top
    };
    for (const auto &c : cases) {
        RadioState s;
        s.powerLevel = c.value;
        s.powerMeter = c.value;
        EXPECT_EQ(powerLevelText(s, c.maxWatts), c.level) << c.maxWatts << " W at " << c.value;
        EXPECT_EQ(powerMeterText(s, c.maxWatts), c.meter) << c.maxWatts << " W at " << c.value;
    }
    EXPECT_EQ(powerLevelText({}, 100), dash);
    EXPECT_EQ(powerMeterText({}, 100), dash);
}

// Each mode places the band differently. USB 2.4 kHz is centred 1500 Hz above the dial; LSB
// mirrors it, and its 3 kHz band starts 50 Hz from the dial rather than touching it. RTTY is
// centred 85 Hz below and RTTY-R 85 Hz above. FM takes its width from the filter number: 7 kHz for
// 3 and also for 9, and 15 kHz when unknown.
TEST(RadioStateText, Passband) {
    struct Case {
        const char *name;
        RadioState state;
        std::optional<FrequencyRange> range;
    };
    // The PBT results equal the overlap of two copies of the band, one shifted by each knob. With
    // 192 and 64 the copies move 600 Hz up and down, leaving 14'074'900 to 14'076'100. Fully
    // apart, one copy ends at 14'075'500 and the other starts about 1190 Hz above 14'074'300,
    // which leaves the ten hertz.
    const Case cases[] = {
        {"USB 2.4 kHz", tuned(14'074'000, 0x01, 28), FrequencyRange{14'074'300, 14'076'700}},
        {"LSB 3 kHz", tuned(7'100'000, 0x00, 34), FrequencyRange{7'096'950, 7'099'950}},
        {"CW 500 Hz", tuned(7'030'000, 0x03, 9), FrequencyRange{7'029'750, 7'030'250}},
        {"AM 200 Hz is centred", tuned(7'200'000, 0x02, 0), FrequencyRange{7'199'900, 7'200'100}},
        {"RTTY shifted down", tuned(14'080'000, 0x04, 9), FrequencyRange{14'079'665, 14'080'165}},
        {"RTTY-R shifted up", tuned(14'080'000, 0x08, 9), FrequencyRange{14'079'835, 14'080'335}},
        {"FM filter 3", tuned(145'500'000, 0x05, std::nullopt, 3),
         FrequencyRange{145'496'500, 145'503'500}},
        {"FM unknown filter", tuned(145'500'000, 0x05, std::nullopt),
         FrequencyRange{145'492'500, 145'507'500}},
        {"FM filter out of range", tuned(145'500'000, 0x05, std::nullopt, 9),
         FrequencyRange{145'496'500, 145'503'500}},
        {"WFM", tuned(88'000'000, 0x06, std::nullopt), FrequencyRange{87'910'000, 88'090'000}},
        {"DV", tuned(145'000'000, 0x17, std::nullopt), FrequencyRange{144'996'875, 145'003'125}},
        {"USB unknown width", tuned(14'074'000, 0x01, std::nullopt), std::nullopt},
        {"unknown mode code", tuned(14'074'000, 0x20, 26), std::nullopt},
        {"nothing known", RadioState{}, std::nullopt},
        // Twin PBT on USB 2.4 kHz (14.074 300 to 14.076 700), up to 1.2 kHz a side.
        {"PBT centred", pbt(tuned(14'074'000, 0x01, 28), 128, 128),
         FrequencyRange{14'074'300, 14'076'700}},
        {"PBT both up a quarter shifts", pbt(tuned(14'074'000, 0x01, 28), 192, 192),
         FrequencyRange{14'074'900, 14'077'300}},
        {"PBT apart narrows from both sides", pbt(tuned(14'074'000, 0x01, 28), 192, 64),
         FrequencyRange{14'074'900, 14'076'100}},
        // 255 is 127 steps of 1200 / 128 Hz up; 256 is held to it.
        {"PBT fully apart leaves ten hertz", pbt(tuned(14'074'000, 0x01, 28), 0, 256),
         FrequencyRange{14'075'490, 14'075'500}},
        {"PBT up is down the dial in LSB", pbt(tuned(7'100'000, 0x00, 34), 192, 192),
         FrequencyRange{7'096'200, 7'099'200}},
        {"PBT of one knob alone is not used", pbt(tuned(14'074'000, 0x01, 28), 192, std::nullopt),
         FrequencyRange{14'074'300, 14'076'700}},
        {"PBT has no say in FM", pbt(tuned(145'500'000, 0x05, std::nullopt, 3), 0, 0),
         FrequencyRange{145'496'500, 145'503'500}},
    };
    // Comparing the optionals whole covers both edges and also the cases where no range is
    // expected.
    for (const auto &c : cases)
        EXPECT_EQ(passband(c.state), c.range) << c.name;
}

} // namespace
} // namespace orvane
