/*
 * Runs the packed-decimal encoders and decoders through tables of inputs and expected results, in
 * both byte orders. A table row carries a pointer to the function under test, so one loop covers
 * both orders. The plain decoders accept any nibble and ignore bytes past the ninth, while the
 * checked ones give no value for a nibble above nine, for empty input or for too many bytes. A
 * last pass encodes frequencies and decodes them back.
 */
#include "protocol/BCD.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct EncodeCase {
    const char *name;
    Bytes (*encode)(std::int64_t, int);
    std::int64_t value;
    int byteCount;
    Bytes expected;
};

// Digits that do not fit in byteCount bytes are lost from the top: 123456 in two little-endian
// bytes keeps 3456, stored as 56 34. A negative value comes out as all zeros.
TEST(BCD, EncodesDigitPairsAndDropsWhatDoesNotFit) {
    const EncodeCase cases[] = {
        {"frequency 14.074 MHz", bcdLittleEndian, 14'074'000, 5, {0x00, 0x40, 0x07, 0x14, 0x00}},
        {"frequency 7 MHz", bcdLittleEndian, 7'000'000, 5, {0x00, 0x00, 0x00, 0x07, 0x00}},
        {"highest IC-705 frequency",
         bcdLittleEndian,
         470'000'000,
         5,
         {0x00, 0x00, 0x00, 0x70, 0x04}},
        {"negative little-endian", bcdLittleEndian, -14'000, 5, {0, 0, 0, 0, 0}},
        {"little-endian overflow", bcdLittleEndian, 123'456, 2, {0x56, 0x34}},
        {"level 128", bcdBigEndian, 128, 2, {0x01, 0x28}},
        {"level 255", bcdBigEndian, 255, 2, {0x02, 0x55}},
        {"negative level", bcdBigEndian, -5, 2, {0x00, 0x00}},
        {"attenuator 20", bcdBigEndian, 20, 1, {0x20}},
        {"big-endian overflow", bcdBigEndian, 1234, 1, {0x34}},
        {"no bytes", bcdBigEndian, 99, 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.encode(c.value, c.byteCount), c.expected) << c.name;
}

struct DecodeCase {
    const char *name;
    std::int64_t (*decode)(ByteView);
    Bytes bytes;
    std::int64_t expected;
};

// A byte counts as high nibble times 10 plus low nibble, unchecked, so 1A gives 1 * 10 + 10 = 20.
// Nine FF bytes count 165 each, and their weighted sum still fits a signed 64-bit value.
TEST(BCD, DecodesDigitPairsIncludingNibblesAboveNine) {
    // With more than nine bytes the two orders ignore opposite ends: little-endian reads the first
    // nine, big-endian the last nine. Either way the least significant digits are the ones kept.
    const DecodeCase cases[] = {
        {"frequency", decodeBCDLittleEndian, {0x00, 0x40, 0x07, 0x14, 0x00}, 14'074'000},
        {"empty little-endian", decodeBCDLittleEndian, {}, 0},
        {"A-F nibbles count their value", decodeBCDLittleEndian, {0x1A}, 20},
        {"level", decodeBCDBigEndian, {0x01, 0x28}, 128},
        {"one byte", decodeBCDBigEndian, {0x20}, 20},
        {"big-endian A-F nibbles", decodeBCDBigEndian, {0x1A}, 20},
        {"empty big-endian", decodeBCDBigEndian, {}, 0},
        // 18 digits is the most a signed 64-bit value holds; further bytes are ignored.
        {"little-endian past 9 bytes",
         decodeBCDLittleEndian,
         {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x99, 0x99},
         1},
        {"big-endian past 9 bytes",
         decodeBCDBigEndian,
         {0x99, 0x99, 0, 0, 0, 0, 0, 0, 0, 0, 0x01},
         1},
        {"largest nibbles do not overflow", decodeBCDLittleEndian, Bytes(9, 0xFF),
         1'666'666'666'666'666'665},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.decode(c.bytes), c.expected) << c.name;
}

struct CheckedCase {
    const char *name;
    std::optional<std::int64_t> (*decode)(ByteView);
    Bytes bytes;
    // Holds nothing when the bytes are refused, which keeps a refusal apart from a field that
    // really reads 0.
    std::optional<std::int64_t> expected;
};

// What the radio sends is only decimal; anything else is a field a lost byte shifted.
TEST(BCD, CheckedDecodersRefuseAnyNibbleAboveNine) {
    // Ten bytes of 11 are all digits, but 20 of them, two more than fit, so the checked decoder
    // refuses what the plain one would cut short.
    const CheckedCase cases[] = {
        {"frequency", checkedBCDLittleEndian, {0x00, 0x40, 0x07, 0x14, 0x00}, 14'074'000},
        {"level", checkedBCDBigEndian, {0x02, 0x55}, 255},
        {"all nines", checkedBCDLittleEndian, Bytes(9, 0x99), 999'999'999'999'999'999},
        {"high nibble A", checkedBCDLittleEndian, {0x00, 0xA0, 0x07, 0x14, 0x00}, std::nullopt},
        {"low nibble F", checkedBCDLittleEndian, {0x00, 0x40, 0x07, 0x14, 0x0F}, std::nullopt},
        {"big-endian high nibble B", checkedBCDBigEndian, {0xB1, 0x28}, std::nullopt},
        {"big-endian low nibble A", checkedBCDBigEndian, {0x01, 0x2A}, std::nullopt},
        {"empty little-endian", checkedBCDLittleEndian, {}, std::nullopt},
        {"empty big-endian", checkedBCDBigEndian, {}, std::nullopt},
        {"more digits than fit", checkedBCDLittleEndian, Bytes(10, 0x11), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.decode(c.bytes), c.expected) << c.name;
}

TEST(BCD, EveryByteIsDecimalExactlyWhenBothItsNibblesAreDigits) {
    // The counter is an int because an 8-bit one would wrap from FF to 0 and the loop would not
    // end.
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const Bytes one{static_cast<std::uint8_t>(byte)};
        EXPECT_EQ(isDecimal(one), byte / 16 <= 9 && byte % 16 <= 9) << byte;
    }
}

TEST(BCD, FrequencyRoundTripsThroughFiveBytes) {
    // Five bytes hold ten digits, so 9,999,999,999 is the largest value that survives; one more
    // would lose its leading 1 and come back as 0.
    for (const std::int64_t f : {0LL, 30'000LL, 1'840'000LL, 146'520'000LL, 9'999'999'999LL})
        EXPECT_EQ(decodeBCDLittleEndian(bcdLittleEndian(f, 5)), f);
}

} // namespace
} // namespace orvane
