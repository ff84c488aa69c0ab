/*
 * Feeds hand-built scope payloads to the assembler and checks the spectrum frame it returns once a
 * sweep is whole. The helpers write the wire layout: division 1 carries the mode, the two
 * frequencies and the out-of-range flag, and later divisions carry only amplitudes. The assembler
 * holds one sweep at a time, so the order of add() calls matters: division 1 opens a sweep, the
 * following numbers extend it, and the last one yields the frame. Other tests cover gaps, damaged
 * and short payloads, the tunable range and reset().
 */
#include "spectrum/ScopeAssembler.h"

#include "protocol/BCD.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Packs two decimal digits into one byte, so 11 becomes 0x11. The value must lie in 0 to 99: 100
// would give 0xA0, whose high nibble is no decimal digit.
std::uint8_t bcd(int value) {
    return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

// In mode 0x00 `first` is the centre and `second` the half-span, so the defaults describe 14.05 to
// 14.15 MHz. In the fixed-edge modes the same two fields are the lower and upper edge.
struct Header {
    std::uint8_t mode = 0x00; // centre
    std::int64_t first = 14'100'000;
    std::int64_t second = 50'000;
    std::uint8_t outOfRange = 0;
};

void appendBytes(Bytes &to, const Bytes &bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Byte layout: selector at 0, division number at 1, count at 2, mode at 3, first frequency at 4 to
// 8, second at 9 to 13, flag at 14, amplitudes from 15. The tests that damage single bytes rely on
// these offsets.
Bytes firstDivision(int count, const Header &header = {}, const Bytes &amplitudes = {},
                    std::uint8_t selector = 0x00) {
    Bytes payload{selector, bcd(1), bcd(count), header.mode};
    appendBytes(payload, bcdLittleEndian(header.first, 5));
    appendBytes(payload, bcdLittleEndian(header.second, 5));
    payload.push_back(header.outOfRange);
    appendBytes(payload, amplitudes);
    return payload;
}

// The payload is sized before the copy because std::copy writes into existing elements. Neither
// the number nor the count is checked here, so tests can build divisions that fit no sweep.
Bytes laterDivision(int division, int count, const Bytes &amplitudes,
                    std::uint8_t selector = 0x00) {
    Bytes payload(3 + amplitudes.size());
    payload[0] = selector;
    payload[1] = bcd(division);
    payload[2] = bcd(count);
    std::copy(amplitudes.begin(), amplitudes.end(), payload.begin() + 3);
    return payload;
}

// Callers compare the result with EXPECT_EQ, which is exact for floats, so this must round just as
// the assembler does. The literal values in the full-scale test guard against both sharing a wrong
// scale.
std::vector<float> scaled(const Bytes &amplitudes) {
    std::vector<float> points;
    for (const auto byte : amplitudes)
        points.push_back(std::min(static_cast<float>(byte) / 160.0F, 1.0F));
    return points;
}

struct HeaderCase {
    const char *name;
    Header header;
    std::int64_t lowerEdge;
    std::int64_t upperEdge;
    bool isCentered;
    bool isOutOfRange;
};

TEST(ScopeAssembler, DecodesEdgesAndFlagsOfASingleDivisionSweep) {
    // No tunable range is set in this test, so 1296.2 MHz is accepted. It has ten digits, which
    // fill all five BCD bytes; a reader that dropped the top byte would lose the leading 12.
    const HeaderCase cases[] = {
        {"centre 14.1 MHz +-50 kHz",
         {0x00, 14'100'000, 50'000, 0},
         14'050'000,
         14'150'000,
         true,
         false},
        {"fixed edges 7.0-7.2 MHz",
         {0x01, 7'000'000, 7'200'000, 0},
         7'000'000,
         7'200'000,
         false,
         false},
        {"mode 0x02 is fixed-edge",
         {0x02, 7'000'000, 7'200'000, 0},
         7'000'000,
         7'200'000,
         false,
         false},
        {"mode 0x03 is fixed-edge",
         {0x03, 7'000'000, 7'200'000, 0},
         7'000'000,
         7'200'000,
         false,
         false},
        {"all five frequency bytes count",
         {0x00, 1'296'200'000, 500'000, 0},
         1'295'700'000,
         1'296'700'000,
         true,
         false},
        {"out of range", {0x00, 14'100'000, 50'000, 0x01}, 14'050'000, 14'150'000, true, true},
        {"any non-zero flag is out of range",
         {0x01, 50'000'000, 50'500'000, 0x80},
         50'000'000,
         50'500'000,
         false,
         true},
    };
    for (const auto &c : cases) {
        ScopeAssembler assembler;
        // A count of 1 makes the header division the last one too, so the frame comes back from
        // this single call.
        const auto frame = assembler.add(firstDivision(1, c.header, {0x10, 0x20}));
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(frame->lowerEdge, c.lowerEdge) << c.name;
        EXPECT_EQ(frame->upperEdge, c.upperEdge) << c.name;
        EXPECT_EQ(frame->isCentered, c.isCentered) << c.name;
        EXPECT_EQ(frame->isOutOfRange, c.isOutOfRange) << c.name;
        EXPECT_EQ(frame->points, scaled({0x10, 0x20})) << c.name;
        // The assembler leaves the peak trace unset; the spectrum processor is what supplies it.
        EXPECT_FALSE(frame->peaks) << c.name;
    }
}

TEST(ScopeAssembler, ScalesAmplitudesToFullScaleAt0xA0AndClampsAbove) {
    ScopeAssembler assembler;
    const auto frame = assembler.add(firstDivision(1, {}, {0x00, 0x01, 0x50, 0xA0, 0xA1, 0xFF}));
    ASSERT_TRUE(frame);
    // 0x50 is 80, and 80 / 160 = 0.5. 0xA0 is 160 and reaches exactly 1.0, while 0xA1 would be
    // 1.00625 without the clamp.
    const std::vector<float> expected{0.0F, 1.0F / 160.0F, 0.5F, 1.0F, 1.0F, 1.0F};
    ASSERT_EQ(frame->points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(frame->points[i], expected[i]) << "byte " << i;
}

TEST(ScopeAssembler, JoinsDivisionsInOrderAndYieldsOnTheLast) {
    ScopeAssembler assembler;
    EXPECT_FALSE(assembler.add(firstDivision(3, {}, {0x01, 0x02})));
    EXPECT_FALSE(assembler.add(laterDivision(2, 3, {0x03, 0x04})));
    const auto frame = assembler.add(laterDivision(3, 3, {0x05}));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->points, scaled({0x01, 0x02, 0x03, 0x04, 0x05}));
    EXPECT_EQ(frame->lowerEdge, 14'050'000);
    EXPECT_EQ(frame->upperEdge, 14'150'000);
}

// Over USB a 475-bin sweep comes as a bare header and ten amplitude divisions; numbers 10 and
// 11 are BCD (0x10, 0x11), which a binary reading would take for 16 and 17.
TEST(ScopeAssembler, AssemblesAnElevenDivisionSweepNumberedInBCD) {
    Bytes all;
    // The values cycle through 0 to 160, so none is clamped. The cycle of 161 does not fit the
    // 50-byte divisions, so a swapped or repeated division would change the result.
    for (int i = 0; i < 475; ++i)
        all.push_back(static_cast<std::uint8_t>(i % 0xA1));
    ScopeAssembler assembler;
    // A header with no amplitudes is a valid start as long as more divisions are to follow.
    EXPECT_FALSE(assembler.add(firstDivision(11)));
    std::optional<SpectrumFrame> frame;
    for (int division = 2; division <= 11; ++division) {
        const auto begin = all.begin() + (division - 2) * 50;
        // The last division starts at byte 450 and holds the remaining 25. Stepping a full 50 from
        // there would move the iterator past the end of the vector.
        const auto end = division == 11 ? all.end() : begin + 50;
        frame = assembler.add(laterDivision(division, 11, Bytes(begin, end)));
        if (division < 11) {
            EXPECT_FALSE(frame) << "division " << division;
        }
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->points, scaled(all));
}

TEST(ScopeAssembler, DropsASweepWithAMissingDivisionAndRecoversOnTheNextHeader) {
    ScopeAssembler assembler;
    EXPECT_FALSE(assembler.add(firstDivision(4, {}, {0x11})));
    EXPECT_FALSE(assembler.add(laterDivision(3, 4, {0x33})));
    // Number 4 follows the 3 just seen and equals the count, so this fails if the assembler tracks
    // the latest number without giving up the sweep at the gap.
    EXPECT_FALSE(assembler.add(laterDivision(4, 4, {0x44})));

    EXPECT_FALSE(assembler.add(firstDivision(2, {0x01, 7'000'000, 7'200'000, 0})));
    const auto frame = assembler.add(laterDivision(2, 2, {0x50, 0x60}));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->points, scaled({0x50, 0x60}));
    EXPECT_EQ(frame->lowerEdge, 7'000'000);
}

// A sweep whose divisions have all been delivered must not be revived or extended by a stray
// division 0: the idle state is not a division number to continue from.
TEST(ScopeAssembler, DivisionZeroNeverExtendsAFinishedOrAbandonedSweep) {
    ScopeAssembler assembler;
    ASSERT_TRUE(assembler.add(firstDivision(1, {}, {0x50, 0x50})));
    // Number and count are both 0 here, so a test for the last division that only compared the two
    // would take this as the end of a sweep.
    EXPECT_FALSE(assembler.add(laterDivision(0, 0, {0xA0})));

    EXPECT_FALSE(assembler.add(firstDivision(3, {}, {0x50})));
    EXPECT_FALSE(assembler.add(laterDivision(5, 3, {0x50}))); // abandons the sweep
    EXPECT_FALSE(assembler.add(laterDivision(0, 0, {0xA0})));

    const auto frame = assembler.add(firstDivision(1, {}, {0x10}));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->points, scaled({0x10}));
}

TEST(ScopeAssembler, HeaderWithoutAmplitudesOrWithEdgesNotIncreasingYieldsNothing) {
    const struct {
        const char *name;
        Header header;
        Bytes amplitudes;
    } cases[] = {
        {"no amplitude bytes", {}, {}},
        {"zero half-span", {0x00, 14'100'000, 0, 0}, {0x50}},
        {"equal fixed edges", {0x01, 7'000'000, 7'000'000, 0}, {0x50}},
        {"inverted fixed edges", {0x01, 7'200'000, 7'000'000, 0}, {0x50}},
    };
    for (const auto &c : cases) {
        ScopeAssembler assembler;
        // With a count of 1 nothing more is due, so the refusal is final. A zero half-span puts
        // both edges at 14.1 MHz, which leaves the sweep no width.
        EXPECT_FALSE(assembler.add(firstDivision(1, c.header, c.amplitudes))) << c.name;
    }
}

TEST(ScopeAssembler, ScopeSelectorHasNoEffect) {
    ScopeAssembler main;
    ScopeAssembler mixed;
    EXPECT_FALSE(main.add(firstDivision(2, {}, {0x10}, 0x00)));
    // The second assembler sees selector 0x01 on the header and 0x00 on the next division. Equal
    // frames show that the byte neither reaches the result nor has to match within a sweep.
    EXPECT_FALSE(mixed.add(firstDivision(2, {}, {0x10}, 0x01)));
    const auto fromMain = main.add(laterDivision(2, 2, {0x20}, 0x00));
    const auto fromMixed = mixed.add(laterDivision(2, 2, {0x20}, 0x00));
    ASSERT_TRUE(fromMain);
    EXPECT_EQ(fromMixed, fromMain);
}

TEST(ScopeAssembler, NewHeaderDiscardsTheSweepInProgress) {
    ScopeAssembler assembler;
    EXPECT_FALSE(assembler.add(firstDivision(3, {}, {0x01})));
    EXPECT_FALSE(assembler.add(laterDivision(2, 3, {0x02})));
    EXPECT_FALSE(assembler.add(firstDivision(2, {0x01, 7'000'000, 7'200'000, 0}, {0x03})));
    const auto frame = assembler.add(laterDivision(2, 2, {0x04}));
    ASSERT_TRUE(frame);
    // The points and edges both come from the second header, so nothing of the first sweep's
    // amplitudes or frequencies is carried over.
    EXPECT_EQ(frame->points, scaled({0x03, 0x04}));
    EXPECT_EQ(frame->lowerEdge, 7'000'000);
    EXPECT_FALSE(frame->isCentered);
}

TEST(ScopeAssembler, ResetDropsTheSweepInProgress) {
    ScopeAssembler assembler;
    EXPECT_FALSE(assembler.add(firstDivision(2, {}, {0x01})));
    assembler.reset();
    // Division 2 of 2 would have completed the sweep; after the reset there is no header for it to
    // continue.
    EXPECT_FALSE(assembler.add(laterDivision(2, 2, {0x02})));
}

/// `payload` with the byte at `offset` replaced.
Bytes with(Bytes payload, std::size_t offset, std::uint8_t byte) {
    // The payload is taken by value, so the shared `header` in the test below stays intact from
    // case to case. The offset is not checked and must lie within the payload.
    payload[offset] = byte;
    return payload;
}

// A division no radio sends is damaged: it abandons the sweep in progress, is counted, and
// the next whole division 1 starts afresh. Offsets are within the payload.
TEST(ScopeAssembler, DamagedDivisionsAbandonTheSweepAndAreCounted) {
    const Bytes header = firstDivision(3, {}, {0x01});
    // Offset 6 falls in the first frequency and offset 10 in the second. A nibble above 9, such as
    // the C of 0x1C or the E of 0xE0, is not a decimal digit.
    const struct {
        const char *name;
        Bytes payload;
    } cases[] = {
        {"division number with a bad nibble", with(laterDivision(2, 3, {0x02}), 1, 0x0A)},
        {"division count with a bad nibble", with(laterDivision(2, 3, {0x02}), 2, 0x3F)},
        {"division 0", laterDivision(0, 3, {0x02})},
        {"division past the count", laterDivision(4, 3, {0x02})},
        {"header with a bad nibble in the centre", with(header, 6, 0x1C)},
        {"header with a bad nibble in the half-span", with(header, 10, 0xE0)},
        {"header mode no scope has", with(header, 3, 0x04)},
        {"header centre outside the tunable range",
         firstDivision(3, {0x00, 74'900'000, 50'000, 0}, {0x01})},
        {"header fixed edge outside the tunable range",
         firstDivision(3, {0x01, 74'000'000, 75'000'000, 0}, {0x01})},
    };
    for (const auto &c : cases) {
        ScopeAssembler assembler;
        assembler.setTunableRange({30'000, 74'800'000});
        ASSERT_FALSE(assembler.add(header));
        ASSERT_FALSE(assembler.add(laterDivision(2, 3, {0x02})));
        EXPECT_FALSE(assembler.add(c.payload)) << c.name;
        EXPECT_EQ(assembler.damagedDivisions(), 1) << c.name;
        // Divisions 1 and 2 were accepted, so this one would complete the sweep if it were still
        // open. It is well formed and merely has nothing to join, so the damage count stays at 1
        // to the end of the case.
        EXPECT_FALSE(assembler.add(laterDivision(3, 3, {0x03}))) << c.name << ": sweep abandoned";

        const auto frame = assembler.add(firstDivision(1, {}, {0x10}));
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(frame->points, scaled({0x10})) << c.name;
        EXPECT_EQ(assembler.damagedDivisions(), 1) << c.name;
    }
}

TEST(ScopeAssembler, TheTunableRangeIncludesBothEndsAndOutlivesAReset) {
    ScopeAssembler assembler;
    assembler.setTunableRange({30'000, 74'800'000});
    // For a centred sweep the range applies to the centre alone: here the upper edge is 74.85 MHz,
    // beyond the range, and the frame is still produced.
    EXPECT_TRUE(assembler.add(firstDivision(1, {0x00, 74'800'000, 50'000, 0}, {0x10})));
    EXPECT_TRUE(assembler.add(firstDivision(1, {0x01, 30'000, 74'800'000, 0}, {0x10})));
    assembler.add(firstDivision(1, {0x00, 74'800'001, 50'000, 0}, {0x10}));
    EXPECT_EQ(assembler.damagedDivisions(), 1);
    // The count starts again from zero, but the range is a setting and stays, so the same header
    // is refused once more.
    assembler.reset();
    EXPECT_EQ(assembler.damagedDivisions(), 0);
    EXPECT_FALSE(assembler.add(firstDivision(1, {0x00, 74'800'001, 50'000, 0}, {0x10})));
    EXPECT_EQ(assembler.damagedDivisions(), 1);
}

// A sweep in progress: division 1 of 3 (centre 14.1 MHz +-50 kHz) and division 2 arrived.
class ScopeAssemblerMidSweep : public ::testing::Test {
protected:
    // An ASSERT that fails in SetUp keeps the test body from running, so the tests can rely on
    // division 3 being the one expected next.
    void SetUp() override {
        ASSERT_FALSE(assembler.add(firstDivision(3, {}, {0x01})));
        ASSERT_FALSE(assembler.add(laterDivision(2, 3, {0x02})));
    }

    ScopeAssembler assembler;
};

TEST_F(ScopeAssemblerMidSweep, PayloadsTooShortToReadLeaveTheSweepToContinue) {
    // Without amplitudes the header division is exactly 15 bytes. Its frequencies differ from
    // those of the sweep in progress, so the edge checks at the end would show if the fragment had
    // replaced them.
    Bytes truncatedHeader = firstDivision(3, {0x01, 7'000'000, 7'200'000, 0});
    truncatedHeader.pop_back(); // 14 bytes: the out-of-range flag is missing
    const struct {
        const char *name;
        Bytes payload;
    } cases[] = {
        {"empty", {}},
        {"two bytes", {0x00, bcd(3)}},
        {"header division of 14 bytes", truncatedHeader},
    };
    // All cases go to the same assembler, unlike in the damaged-division test, so the count adds
    // up to 3 and the sweep has to survive all of them in a row.
    for (const auto &c : cases)
        EXPECT_FALSE(assembler.add(c.payload)) << c.name;
    // None of them is a whole division, though the sweep goes on without them.
    EXPECT_EQ(assembler.damagedDivisions(), 3);

    const auto frame = assembler.add(laterDivision(3, 3, {0x03}));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->points, scaled({0x01, 0x02, 0x03}));
    EXPECT_EQ(frame->lowerEdge, 14'050'000);
    EXPECT_EQ(frame->upperEdge, 14'150'000);
}

} // namespace
} // namespace orvane
