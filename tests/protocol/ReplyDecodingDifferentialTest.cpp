// The reply decoder against a deliberately plain decoding written here from the radios' facts:
// digits read by division, the coverage and the mode codes spelled out again. Frames are made
// well-formed, then damaged the way a serial line damages them, and every frame the parser
// makes of the result must be judged alike by both.

#include "protocol/CIVParser.h"
#include "protocol/ReplyDecoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace orvane {
namespace {

using F = RadioStateField;

struct Judgement {
    bool damaged = false;
    std::vector<StateUpdate> updates;

    bool operator==(const Judgement &) const = default;
};

Judgement damaged() {
    return {true, {}};
}

/// The digits of `bytes`, most significant byte first; none when a nibble is not a digit.
std::optional<std::int64_t> digits(const std::vector<int> &mostSignificantFirst) {
    std::int64_t value = 0;
    for (const int byte : mostSignificantFirst) {
        const int tens = byte / 16;
        const int units = byte % 16;
        if (tens > 9 || units > 9)
            return std::nullopt;
        value = value * 100 + tens * 10 + units;
    }
    return value;
}

bool receives(RadioModel model, std::int64_t hertz) {
    switch (model) {
    case RadioModel::ic705:
        return (hertz >= 30'000 && hertz <= 199'999'999) ||
               (hertz >= 400'000'000 && hertz <= 470'000'000);
    case RadioModel::ic7760:
        return hertz >= 30'000 && hertz <= 60'000'000;
    case RadioModel::ic7300:
    case RadioModel::ic7300mk2:
        return hertz >= 30'000 && hertz <= 74'800'000;
    }
    return false;
}

bool hasMode(RadioModel model, int code) {
    // LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R on every model; WFM and DV on the IC-705.
    const std::vector<int> common = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x07, 0x08};
    if (std::find(common.begin(), common.end(), code) != common.end())
        return true;
    return model == RadioModel::ic705 && (code == 0x06 || code == 0x17);
}

std::optional<F> levelField(int command, int sub) {
    if (command == 0x14) {
        if (sub == 0x01)
            return F::afGain;
        if (sub == 0x02)
            return F::rfGain;
        if (sub == 0x0A)
            return F::powerLevel;
        const std::pair<int, F> panel[] = {
            {0x03, F::squelch},          {0x06, F::noiseReductionLevel},
            {0x07, F::pbtInner},         {0x08, F::pbtOuter},
            {0x09, F::cwPitch},          {0x0B, F::micGain},
            {0x0C, F::keySpeed},         {0x0D, F::notchPosition},
            {0x0E, F::compressorLevel},  {0x0F, F::breakInDelay},
            {0x12, F::noiseBlankerLevel}};
        for (const auto &[code, field] : panel) {
            if (sub == code)
                return field;
        }
        return std::nullopt;
    }
    if (sub == 0x02)
        return F::sMeter;
    if (sub == 0x11)
        return F::powerMeter;
    if (sub == 0x12)
        return F::swrMeter;
    if (sub == 0x13)
        return F::alcMeter;
    if (sub == 0x14)
        return F::compressionMeter;
    return std::nullopt;
}

/// What a frame of one of the compared commands must give.
Judgement reference(const CIVFrame &frame, RadioModel model) {
    const std::vector<int> p(frame.payload.begin(), frame.payload.end());
    switch (frame.command) {
    case 0x00:
    case 0x03: {
        if (p.size() != 5)
            return damaged();
        const auto hertz = digits({p[4], p[3], p[2], p[1], p[0]});
        if (!hertz || !receives(model, *hertz))
            return damaged();
        return {false, {{F::frequency, *hertz}}};
    }
    case 0x01:
    case 0x04:
        if (p.size() != 2 || !hasMode(model, p[0]) || p[1] < 1 || p[1] > 3)
            return damaged();
        return {false, {{F::modeCode, p[0]}, {F::filter, p[1]}}};
    default: // 0x14 and 0x15
        if (p.empty())
            return damaged();
        // The squelch's state is one byte, closed or open.
        if (frame.command == 0x15 && p[0] == 0x01) {
            if (p.size() != 2 || p[1] > 1)
                return damaged();
            return {false, {{F::squelchOpen, p[1]}}};
        }
        const auto field = levelField(frame.command, p[0]);
        if (!field)
            return {};
        if (p.size() != 3)
            return damaged();
        const auto value = digits({p[1], p[2]});
        if (!value || *value > 255)
            return damaged();
        return {false, {{*field, *value}}};
    }
}

bool compared(const CIVFrame &frame) {
    switch (frame.command) {
    case 0x00:
    case 0x01:
    case 0x03:
    case 0x04:
    case 0x14:
    case 0x15:
        return true;
    default:
        return false;
    }
}

/// Little-endian BCD by division, for the frames made here.
Bytes frequencyBytes(std::int64_t hertz) {
    Bytes out;
    for (int i = 0; i < 5; ++i) {
        const auto pair = static_cast<int>(hertz % 100);
        out.push_back(static_cast<std::uint8_t>(pair / 10 * 16 + pair % 10));
        hertz /= 100;
    }
    return out;
}

class Frames {
public:
    explicit Frames(std::uint64_t seed)
        : random_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::int64_t frequency() {
        // Near the edges of every model's coverage, anywhere in it, and anywhere at all.
        static const std::int64_t edges[] = {30'000,      60'000'000,  74'800'000,
                                             199'999'999, 400'000'000, 470'000'000};
        switch (below(3)) {
        case 0:
            return edges[below(6)] + below(5) - 2;
        case 1:
            return std::uniform_int_distribution<std::int64_t>(30'000, 74'800'000)(random_);
        default:
            return std::uniform_int_distribution<std::int64_t>(0, 9'999'999'999)(random_);
        }
    }

    /// A whole frame as the radio would send it, with a value that may or may not be the model's.
    Bytes frame() {
        static const std::uint8_t commands[] = {0x00, 0x03, 0x01, 0x04, 0x14, 0x15};
        const std::uint8_t command = commands[below(6)];
        Bytes payload;
        if (command == 0x00 || command == 0x03) {
            payload = frequencyBytes(frequency());
        } else if (command == 0x01 || command == 0x04) {
            static const std::uint8_t codes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                                 0x06, 0x07, 0x08, 0x09, 0x17, 0x20};
            payload = {codes[below(12)], static_cast<std::uint8_t>(below(5))};
        } else {
            static const std::uint8_t subs[] = {0x01, 0x02, 0x0A, 0x11, 0x12, 0x13, 0x03,
                                                0x07, 0x0C, 0x12, 0x14, 0x15, 0x04};
            const int value = below(300);
            payload = {subs[below(13)], static_cast<std::uint8_t>(value / 100),
                       static_cast<std::uint8_t>(value % 100 / 10 * 16 + value % 10)};
            // The squelch's state, whole or as a level would be.
            if (command == 0x15 && payload[0] == 0x03 && below(2) == 0)
                payload = {0x01, static_cast<std::uint8_t>(below(3))};
        }
        Bytes wire = {0xFE, 0xFE, 0xE0, 0x94, command};
        wire.insert(wire.end(), payload.begin(), payload.end());
        wire.push_back(0xFD);
        return wire;
    }

    /// The line's faults: a byte lost, a byte changed, a byte more.
    void damage(Bytes &wire) {
        const auto at = static_cast<std::ptrdiff_t>(below(static_cast<int>(wire.size())));
        switch (below(3)) {
        case 0:
            wire.erase(wire.begin() + at);
            break;
        case 1:
            wire[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(below(256));
            break;
        default:
            wire.insert(wire.begin() + at, static_cast<std::uint8_t>(below(256)));
            break;
        }
    }

private:
    std::mt19937_64 random_;
};

TEST(ReplyDecodingDifferential, AgreesWithAPlainDecodingOnWholeAndDamagedFrames) {
    Frames frames(25);
    bool sawTaken = false;
    bool sawDamaged = false;
    for (int round = 0; round < 20'000; ++round) {
        const auto model = allRadioModels[static_cast<std::size_t>(frames.below(4))];
        Bytes wire;
        // A few frames in a row, so that a lost end byte runs two together.
        for (int i = 0; i < 3; ++i) {
            Bytes one = frames.frame();
            if (frames.below(2) == 0)
                frames.damage(one);
            wire.insert(wire.end(), one.begin(), one.end());
        }
        CIVParser parser;
        for (const auto &frame : parser.parse(wire)) {
            if (!compared(frame))
                continue;
            const auto updates = decodeReply(frame, model);
            const Judgement got{updates.isDamaged(),
                                std::vector<StateUpdate>(updates.begin(), updates.end())};
            const auto expected = reference(frame, model);
            ASSERT_EQ(got, expected)
                << "round " << round << ", " << rawValue(model) << ", command "
                << int(frame.command) << ", " << frame.payload.size() << " payload bytes";
            sawTaken = sawTaken || !got.updates.empty();
            sawDamaged = sawDamaged || got.damaged;
        }
    }
    EXPECT_TRUE(sawTaken);
    EXPECT_TRUE(sawDamaged);
}

// Every value the radio can report, made by division here, comes back as itself.
TEST(ReplyDecodingDifferential, EveryLevelAndEveryModeOfEachModelIsTaken) {
    for (const auto model : allRadioModels) {
        for (int value = 0; value <= 255; ++value) {
            const Bytes payload = {0x02, static_cast<std::uint8_t>(value / 100),
                                   static_cast<std::uint8_t>(value % 100 / 10 * 16 + value % 10)};
            const auto updates = decodeReply({0xE0, 0x94, 0x15, payload}, model);
            ASSERT_EQ(updates.size(), 1u) << value;
            EXPECT_EQ(updates[0], (StateUpdate{F::sMeter, value}));
        }
        for (int code = 0; code <= 0xFF; ++code) {
            for (int filter = 0; filter <= 4; ++filter) {
                const CIVFrame frame{
                    0xE0, 0x94, 0x04,
                    Bytes{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(filter)}};
                const auto updates = decodeReply(frame, model);
                const bool whole = hasMode(model, code) && filter >= 1 && filter <= 3;
                EXPECT_EQ(updates.isDamaged(), !whole) << code << " " << filter;
                EXPECT_EQ(updates.size(), whole ? 2u : 0u) << code << " " << filter;
            }
        }
    }
}

} // namespace
} // namespace orvane
