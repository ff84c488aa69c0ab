// The second VFO, split, RIT and ∆TX: their replies into the state, checked before believed,
// and the frequency keying would put on the air.

#include "protocol/RadioState.h"
#include "protocol/ReplyDecoding.h"
#include "protocol/TransmitCoverage.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

using F = RadioStateField;
constexpr auto ic7300 = RadioModel::ic7300;
constexpr auto ic705 = RadioModel::ic705;
constexpr auto ic7760 = RadioModel::ic7760;

// One reply given as command and payload, the model it is judged for, and the updates expected
// from it in order.
struct ReplyCase {
    const char *name;
    RadioModel model;
    std::uint8_t command;
    Bytes payload;
    std::vector<StateUpdate> updates; // none and not `damaged`: a reply we do not read
    // Left out in rows that expect a good reply or one that is ignored.
    bool damaged = false;
};

// For these commands the first payload byte says what the rest is about, so it picks the field and
// the expected length. A selector that is not read gives no updates and no damage, but a missing
// one is damage.
TEST(VfoReplies, DecodeIntoTheirFieldsOrAreDroppedAsDamaged) {
    // With 25, selector 01 and then 00 50 20 14 00 give 14,205,000 Hz for the other VFO; selector
    // 00 fills the ordinary frequency field instead. With 26, the bytes after the selector are
    // mode, data mode and filter. With 21, sub-command 00 is the offset, lowest digit pair first
    // and then a sign byte: 50 12 00 is +1,250 and 99 99 01 is -9,999. Sub-commands 01 and 02 are
    // the RIT and ∆TX switches.
    const ReplyCase cases[] = {
        {"selected VFO's frequency",
         ic7300,
         0x25,
         {0x00, 0x00, 0x00, 0x20, 0x14, 0x00},
         {{F::frequency, 14'200'000}}},
        {"other VFO's frequency",
         ic7300,
         0x25,
         {0x01, 0x00, 0x50, 0x20, 0x14, 0x00},
         {{F::otherFrequency, 14'205'000}}},
        {"other VFO's frequency a byte short",
         ic7300,
         0x25,
         {0x01, 0x00, 0x50, 0x20, 0x14},
         {},
         true},
        {"other VFO's frequency with a bad nibble",
         ic7300,
         0x25,
         {0x01, 0x00, 0x5A, 0x20, 0x14, 0x00},
         {},
         true},
        {"other VFO above the IC-7760's range",
         ic7760,
         0x25,
         {0x01, 0x00, 0x00, 0x00, 0x70, 0x00},
         {},
         true},
        {"other VFO on 2 m on the IC-705",
         ic705,
         0x25,
         {0x01, 0x00, 0x00, 0x00, 0x45, 0x01},
         {{F::otherFrequency, 145'000'000}}},
        {"VFO selector of no VFO", ic7300, 0x25, {0x02, 0x00, 0x00, 0x20, 0x14, 0x00}, {}},
        {"VFO frequency with no payload", ic7300, 0x25, {}, {}, true},
        {"other VFO's mode",
         ic7300,
         0x26,
         {0x01, 0x01, 0x01, 0x02},
         {{F::otherModeCode, 0x01}, {F::otherDataMode, 1}, {F::otherFilter, 2}}},
        {"selected VFO's mode",
         ic7760,
         0x26,
         {0x00, 0x00, 0x03, 0x01},
         {{F::modeCode, 0x00}, {F::dataMode, 3}, {F::filter, 1}}},
        {"other VFO's mode without its filter", ic7300, 0x26, {0x01, 0x01, 0x00}, {}, true},
        {"other VFO in a mode the model lacks", ic7300, 0x26, {0x01, 0x17, 0x00, 0x01}, {}, true},
        {"other VFO in D2 on a radio with one data mode",
         ic7300,
         0x26,
         {0x01, 0x01, 0x02, 0x01},
         {},
         true},
        {"other VFO on filter 4", ic7300, 0x26, {0x01, 0x01, 0x00, 0x04}, {}, true},
        {"positive offset", ic7300, 0x21, {0x00, 0x50, 0x12, 0x00}, {{F::ritOffset, 1'250}}},
        {"negative offset", ic7300, 0x21, {0x00, 0x99, 0x99, 0x01}, {{F::ritOffset, -9'999}}},
        {"offset with a sign neither plus nor minus",
         ic7300,
         0x21,
         {0x00, 0x00, 0x01, 0x02},
         {},
         true},
        {"offset with a bad nibble", ic7300, 0x21, {0x00, 0x0A, 0x00, 0x00}, {}, true},
        {"offset without its sign", ic7300, 0x21, {0x00, 0x50, 0x12}, {}, true},
        {"RIT on", ic7300, 0x21, {0x01, 0x01}, {{F::ritOn, 1}}},
        {"∆TX off", ic7300, 0x21, {0x02, 0x00}, {{F::xitOn, 0}}},
        {"RIT neither on nor off", ic7300, 0x21, {0x01, 0x02}, {}, true},
        {"∆TX a byte long", ic7300, 0x21, {0x02, 0x01, 0x00}, {}, true},
        {"RIT sub-command we do not read", ic7300, 0x21, {0x03, 0x01}, {}},
        {"RIT with no payload", ic7300, 0x21, {}, {}, true},
        {"VFO selection acknowledged", ic7300, 0xFB, {}, {}},
    };
    for (const auto &c : cases) {
        const auto updates = decodeReply({0xE0, 0x94, c.command, c.payload}, c.model);
        EXPECT_EQ(std::vector<StateUpdate>(updates.begin(), updates.end()), c.updates) << c.name;
        EXPECT_EQ(updates.isDamaged(), c.damaged) << c.name;
    }
}

// Frequency and mode are expected separately because one can be known without the other: a missing
// offset hides the frequency but not the mode.
struct TransmitCase {
    const char *name;
    RadioState state;
    std::optional<std::int64_t> frequency;
    std::optional<std::int64_t> modeCode;
};

// Builds a state with the selected VFO on 14,200,000 Hz in USB and the other on 14,205,000 Hz in
// CW, so a result shows which VFO it came from. An empty argument leaves that value unknown.
RadioState vfos(std::optional<bool> split, std::optional<std::int64_t> xit,
                std::optional<std::int64_t> offset) {
    RadioState s;
    s.frequency = 14'200'000;
    s.modeCode = 0x01;
    s.otherFrequency = 14'205'000;
    s.otherModeCode = 0x03;
    s.split = split;
    s.xitOn = xit;
    s.ritOffset = offset;
    return s;
}

TEST(TransmitFrequency, IsTheVfoKeyingUsesMovedByTheDeltaTxOffset) {
    // Split is on here but the VFO it points to is unknown, so neither a frequency nor a mode can
    // be given; falling back to the selected VFO would be wrong.
    RadioState splitWithoutOther = vfos(true, 0, 0);
    splitWithoutOther.otherFrequency.reset();
    splitWithoutOther.otherModeCode.reset();
    // Split picks the VFO and ∆TX then adds the offset: 14,205,000 - 300 = 14,204,700. With ∆TX
    // off an offset of 300 changes nothing. Unknown switches count as off, but an unknown offset
    // with ∆TX on gives no frequency.
    const TransmitCase cases[] = {
        {"split off", vfos(false, 0, 300), 14'200'000, 0x01},
        {"split on", vfos(true, 0, 300), 14'205'000, 0x03},
        {"split and ∆TX on", vfos(true, 1, -300), 14'204'700, 0x03},
        {"∆TX on without split", vfos(false, 1, 1'000), 14'201'000, 0x01},
        {"split and ∆TX unknown count as off", vfos(std::nullopt, std::nullopt, std::nullopt),
         14'200'000, 0x01},
        {"∆TX on with the offset unknown", vfos(false, 1, std::nullopt), std::nullopt, 0x01},
        {"split on with the other VFO unknown", splitWithoutOther, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(transmitFrequency(c.state), c.frequency) << c.name;
        EXPECT_EQ(transmitModeCode(c.state), c.modeCode) << c.name;
    }
    EXPECT_EQ(transmitFrequencyText(vfos(true, 1, -300)), "14.204.700");
    // An unknown frequency is shown as dashes in the same digit grouping.
    EXPECT_EQ(transmitFrequencyText(splitWithoutOther), "--.---.---");
}

// The -30 case matters because its whole kilohertz part is zero and cannot carry the minus sign.
// Zero itself has no sign.
TEST(TransmitFrequency, OffsetTextCarriesItsSign) {
    EXPECT_EQ(offsetText(1'250), "+1.250 kHz");
    EXPECT_EQ(offsetText(-30), "-0.030 kHz");
    EXPECT_EQ(offsetText(0), "0.000 kHz");
    EXPECT_EQ(offsetText(-9'999), "-9.999 kHz");
}

// Band edges belong to the band: 14,350,000 Hz is allowed and one hertz more is not. Being able to
// receive is not enough: the IC-7300 receives 70,200,000 Hz and the IC-705 460,000,000 Hz, yet
// neither may transmit there.
TEST(TransmitCoverage, EdgesOfTheBandsAndTheIc705sVhfAndUhf) {
    const struct {
        RadioModel model;
        std::int64_t hertz;
        bool transmits;
    } cases[] = {
        {ic7300, 14'000'000, true},  {ic7300, 14'350'000, true},  {ic7300, 14'350'001, false},
        {ic7300, 13'999'999, false}, {ic7300, 54'000'000, true},  {ic7300, 70'200'000, false},
        {ic7760, 1'800'000, true},   {ic705, 145'000'000, true},  {ic7300, 145'000'000, false},
        {ic705, 435'000'000, true},  {ic705, 460'000'000, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isTransmittable(c.model, c.hertz), c.transmits)
            << rawValue(c.model) << " at " << c.hertz;
}

} // namespace
} // namespace orvane
