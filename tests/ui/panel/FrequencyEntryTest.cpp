/*
 * Checks the reading of a typed frequency in three layers. The parser turns a text into whole
 * hertz or nothing, without regard to a radio; the acceptance adds the range of a model; the
 * refusal turns a failure of either into a sentence for the operator. The last two must agree: a
 * refusal is empty exactly when the text is accepted. Each layer has its own table of cases.
 */
#include "ui/panel/FrequencyEntry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane {
namespace {

struct EntryCase {
    std::string name;
    QString text;
    /// What the text reads as, before any range check.
    std::optional<std::int64_t> parsed;
    // Defined inside the struct as a friend, it is found by GoogleTest through the argument's type
    // and prints the name in place of the fields.
    friend void PrintTo(const EntryCase &c, std::ostream *os) { *os << c.name; }
};

class FrequencyEntryParsing : public ::testing::TestWithParam<EntryCase> {};

// An empty optional means that the text is no frequency at all. A value can still be zero or
// negative, which the range check has to refuse later.
TEST_P(FrequencyEntryParsing, ReadsHertz) {
    const auto &c = GetParam();
    EXPECT_EQ(parseFrequencyEntry(c.text), c.parsed);
}

// Hundreds of digits go beyond both a 64-bit integer and the largest double, about 1.8e308, so
// they must end in a refusal and not in an overflowed number.
const QString thousandCharacters = QString(1000, u'7');
const QString fourHundredDigits = QString(400, u'1');

// Without a unit, 14.074 is below 1'000 and read as megahertz, 7100 is below 1'000'000 and read as
// kilohertz. Halves round away from zero: 7100.0005 kHz is 7'100'000.5 Hz and gives 7'100'001.
// With two points they are separators and the digits are hertz, so "1.2.3" is 123. A bare "0" is
// refused while "0m" reads as 0, and "-1.2.3" reads as -123 while "-5" and "-5m" are refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, FrequencyEntryParsing,
    ::testing::Values(
        // A bare number's size picks the unit.
        EntryCase{"MegahertzBelowAThousand", "14.074", 14'074'000},
        EntryCase{"KilohertzBelowAMillion", "7100", 7'100'000},
        EntryCase{"HertzFromAMillion", "14074000", 14'074'000},
        EntryCase{"CommaIsTheDecimalPoint", "14,074", 14'074'000},
        EntryCase{"WholeMegahertz", "7", 7'000'000},
        EntryCase{"FractionOfAKilohertzRoundsToHertz", "7100.0005", 7'100'001},
        EntryCase{"LeadingPlus", "+14.074", 14'074'000}, EntryCase{"LeadingPoint", ".5", 500'000},
        // What the display shows reads back as whole hertz.
        EntryCase{"DisplayForm", "14.074.000", 14'074'000},
        EntryCase{"DisplayFormBelowOneMegahertz", "0.007.000", 7'000},
        EntryCase{"TwoPointsAreSeparators", "1.2.3", 123},
        EntryCase{"SeparatedNegative", "-1.2.3", -123},
        // Units, any case, spaces anywhere.
        EntryCase{"Kilohertz", "7100k", 7'100'000},
        EntryCase{"MegahertzWithASpace", "7.1 MHz", 7'100'000},
        EntryCase{"CommaWithUnit", "7,1m", 7'100'000},
        EntryCase{"KilohertzSpelledOut", "7100 kHz", 7'100'000},
        EntryCase{"Hertz", "14074000 Hz", 14'074'000},
        EntryCase{"SpacesInside", " 1 4 . 0 7 4 ", 14'074'000},
        EntryCase{"TabsAtTheEnds", "\t14.074\t", 14'074'000},
        EntryCase{"ZeroWithUnitReads", "0m", 0},
        EntryCase{"HalfHertzRoundsAwayFromZero", "0.0000005m", 1},
        EntryCase{"ExponentWithUnit", "1e3k", 1'000'000},
        // Refused.
        EntryCase{"Empty", "", std::nullopt}, EntryCase{"Blank", " \t ", std::nullopt},
        EntryCase{"Zero", "0", std::nullopt}, EntryCase{"Negative", "-5", std::nullopt},
        EntryCase{"NegativeWithUnit", "-5m", std::nullopt},
        EntryCase{"Letters", "abc", std::nullopt}, EntryCase{"TrailingLetter", "12x", std::nullopt},
        EntryCase{"UnitAlone", "mhz", std::nullopt}, EntryCase{"TwoUnits", "7mk", std::nullopt},
        EntryCase{"CommaWhereThereIsAPoint", "7.1,5", std::nullopt},
        EntryCase{"TwoSigns", "+-5", std::nullopt}, EntryCase{"Hexadecimal", "0x1A", std::nullopt},
        EntryCase{"NotANumber", "nan", std::nullopt}, EntryCase{"Infinity", "inf", std::nullopt},
        EntryCase{"InfinityWithUnit", "infm", std::nullopt},
        EntryCase{"TooLargeForHertz", "1e308", std::nullopt},
        EntryCase{"BeyondADouble", "1e400", std::nullopt},
        EntryCase{"FourHundredDigits", fourHundredDigits, std::nullopt},
        EntryCase{"FourHundredDigitsInGroups", "1." + fourHundredDigits + ".0", std::nullopt},
        EntryCase{"AThousandCharacters", thousandCharacters, std::nullopt},
        EntryCase{"LineBreak", "14.074\n", std::nullopt},
        EntryCase{"ControlCharacters", QString::fromUtf8("14\x01.074\x7f"), std::nullopt},
        EntryCase{"NulInside", QString("14") + QChar(0) + "074", std::nullopt},
        EntryCase{"NonAsciiDigits", QString::fromUtf8("\u0661\u0664"), std::nullopt},
        EntryCase{"SeparatedWithLetters", "14.07a.000", std::nullopt}),
    [](const auto &info) { return info.param.name; });

// `accepted` is empty both for a text that cannot be read and for a frequency outside the model's
// range; this layer does not tell them apart.
struct RangeCase {
    std::string name;
    QString text;
    RadioModel model;
    std::optional<std::int64_t> accepted;
    friend void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }
};

class FrequencyEntryRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FrequencyEntryRange, AcceptsOnlyWhatTheModelTunes) {
    const auto &c = GetParam();
    EXPECT_EQ(acceptedFrequencyEntry(c.text, c.model), c.accepted);
}

// Both ends of a range belong to it: 74'800'000 and 30'000 are accepted, 74'800'001 and 29'999 are
// not. Texts that the parser lets through are stopped here, such as "1.2.3", which is 123 Hz, and
// "0m".
INSTANTIATE_TEST_SUITE_P(
    Models, FrequencyEntryRange,
    ::testing::Values(
        RangeCase{"SeventyCentimetresOnTheIC705", "470m", RadioModel::ic705, 470'000'000},
        RangeCase{"SeventyCentimetresNotOnTheIC7300", "470m", RadioModel::ic7300, std::nullopt},
        RangeCase{"TopOfTheIC7300", "74.8", RadioModel::ic7300, 74'800'000},
        RangeCase{"OneHertzAboveTheIC7300", "74800001", RadioModel::ic7300, std::nullopt},
        RangeCase{"TopOfTheIC7760", "60m", RadioModel::ic7760, 60'000'000},
        RangeCase{"SixMetresNotOnTheIC7760", "60.001", RadioModel::ic7760, std::nullopt},
        RangeCase{"LowestFrequency", "30k", RadioModel::ic7300mk2, 30'000},
        RangeCase{"BelowTheLowest", "29999hz", RadioModel::ic7300mk2, std::nullopt},
        RangeCase{"SeparatedTooLow", "1.2.3", RadioModel::ic705, std::nullopt},
        RangeCase{"ZeroMegahertz", "0m", RadioModel::ic705, std::nullopt},
        RangeCase{"NegativeSeparated", "-14.074.000", RadioModel::ic705, std::nullopt}),
    [](const auto &info) { return info.param.name; });

// The operator reads why a frequency is refused: the forms for a text that is no frequency, the
// model's own range (not another model's) for one outside it, and nothing for one accepted.
struct RefusalCase {
    std::string name;
    QString text;
    RadioModel model;
    // Empty when the text is accepted.
    QString refusal;
    friend void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }
};

class FrequencyEntryRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The second check ties the sentence to the acceptance, so that the operator is never refused
// without a reason or given one for a frequency that is taken.
TEST_P(FrequencyEntryRefusal, SaysWhy) {
    const auto &c = GetParam();
    EXPECT_EQ(frequencyEntryRefusal(c.text, c.model), c.refusal);
    EXPECT_EQ(frequencyEntryRefusal(c.text, c.model).isEmpty(),
              acceptedFrequencyEntry(c.text, c.model).has_value());
}

// Shared by unreadable and empty texts, for every model, because it speaks of the forms and not of
// a range.
const QString notAFrequency =
    "Not a frequency: type megahertz (14.074), kilohertz (7100k) or hertz (14074000).";

// The sentence gives the frequency in megahertz whatever unit was typed, down to the hertz and
// without trailing zeros: "29999hz" becomes 0.029999 and "470m" becomes 470. A negative one is
// written with the minus sign U+2212 and not with a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Texts, FrequencyEntryRefusal,
    ::testing::Values(
        RefusalCase{"Accepted", "14.074", RadioModel::ic7300, {}},
        RefusalCase{"Letters", "12x", RadioModel::ic7300, notAFrequency},
        RefusalCase{"Empty", "", RadioModel::ic705, notAFrequency},
        RefusalCase{"AboveTheIC7300", "470m", RadioModel::ic7300,
                    "470 MHz is outside the IC-7300's range, 0.03 to 74.8 MHz."},
        RefusalCase{"OneHertzAbove", "74800001", RadioModel::ic7300mk2,
                    "74.800001 MHz is outside the IC-7300MK2's range, 0.03 to 74.8 MHz."},
        RefusalCase{"AboveTheIC7760", "60.001", RadioModel::ic7760,
                    "60.001 MHz is outside the IC-7760's range, 0.03 to 60 MHz."},
        RefusalCase{"BelowTheLowest", "29999hz", RadioModel::ic705,
                    "0.029999 MHz is outside the IC-705's range, 0.03 to 470 MHz."},
        RefusalCase{"Negative", "-14.074.000", RadioModel::ic705,
                    "\u221214.074 MHz is outside the IC-705's range, 0.03 to 470 MHz."}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace orvane
