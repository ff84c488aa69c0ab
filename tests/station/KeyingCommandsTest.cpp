/*
 * Runs a table of CI-V commands through keysTransmitter, to show that the payload decides along
 * with the command byte.
 */
#include "station/KeyingCommands.h"

#include <gtest/gtest.h>

namespace orvane::station {
namespace {

TEST(KeyingCommands, OnlyWhatPutsTheRadioOnTheAirCountsAsKeying) {
    struct Case {
        const char *name;
        std::uint8_t command;
        Bytes payload;
        bool keys;
    };
    // Close neighbours share a command byte: with 0x1C, {0x00} alone reads the state, {0x00, 0x00}
    // switches transmit off and {0x00, 0x01} keys. 0x17 keys with text but not with 0xFF or an
    // empty payload.
    const Case cases[] = {
        {"transmit on", 0x1C, {0x00, 0x01}, true},
        {"transmit on, second form", 0x1C, {0x00, 0x02}, true},
        {"transmit off", 0x1C, {0x00, 0x00}, false},
        {"transmit state read", 0x1C, {0x00}, false},
        {"tuner tune", 0x1C, {0x01, 0x02}, true},
        {"tuner on", 0x1C, {0x01, 0x01}, false},
        {"CW message", 0x17, {'C', 'Q'}, true},
        {"CW stop", 0x17, {0xFF}, false},
        {"CW with nothing to send", 0x17, {}, false},
        {"voice memory played", 0x28, {0x00, 0x01}, true},
        {"voice playing stopped", 0x28, {0x00, 0x00}, false},
        {"frequency set", 0x05, {0x00, 0x00, 0x07, 0x14, 0x00}, false},
        {"power level set", 0x14, {0x0A, 0x02, 0x55}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keysTransmitter(CIVFrame{0x94, 0xE0, c.command, c.payload}), c.keys) << c.name;
}

} // namespace
} // namespace orvane::station
