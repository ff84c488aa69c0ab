// Where each level lives, written out from the radio's command table, and the agreement between
// what the controller sets for a level and what the radio's answer to it fills.

#include "protocol/RadioLevel.h"
#include "protocol/CIVCommands.h"
#include "protocol/ReplyDecoding.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using F = RadioStateField;

TEST(RadioLevels, EachHasTheRadiosSubCommandAndItsStateField) {
    const struct {
        const char *name;
        RadioLevel level;
        LevelCode code;
    } cases[] = {
        {"AF gain", RadioLevel::afGain, {0x01, F::afGain}},
        {"RF gain", RadioLevel::rfGain, {0x02, F::rfGain}},
        {"RF power", RadioLevel::powerLevel, {0x0A, F::powerLevel}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(levelCode(c.level), c.code);
        EXPECT_EQ(levelOfSubCommand(c.code.subCommand), c.level);
    }
}

// The controller shows a level as soon as it is set; the radio's answer must land in the same
// field, or the display would show one level's value under another's name. Two levels sharing
// a sub-command would show here too.
TEST(RadioLevels, TheRadiosAnswerToASetFillsTheLevelsOwnField) {
    for (const auto level : radioLevels) {
        SCOPED_TRACE(static_cast<int>(level));
        const auto set = civ::setLevel(level, 77);
        // A read is answered with the setting's own bytes.
        const auto updates =
            decodeReply(CIVFrame{0xE0, 0x94, set.command, set.payload}, RadioModel::ic7300);
        ASSERT_EQ(updates.size(), 1U);
        EXPECT_EQ(updates[0], (StateUpdate{levelCode(level).field, 77}));
        EXPECT_EQ(levelOfSubCommand(levelCode(level).subCommand), level);
    }
}

TEST(RadioLevels, SubCommandsWeDoNotUseNameNoLevel) {
    for (const std::uint8_t subCommand : {0x00, 0x04, 0xFF})
        EXPECT_EQ(levelOfSubCommand(subCommand), std::nullopt) << int(subCommand);
}

} // namespace
} // namespace orvane
