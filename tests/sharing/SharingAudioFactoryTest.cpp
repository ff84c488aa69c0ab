// Where the receiver plays while the shared devices come and go, against builds that finish in
// the audio system's own time.

#include "sharing/SharingAudioFactory.h"
#include "support/ScriptedAudio.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

class PlayerRouting : public ::testing::Test {
protected:
    /// Asks for a player on the speaker; the player handed over lands in `player`.
    void buildPlayer() {
        sharing.buildPlayer("speaker", buffer, [this](auto built) {
            ASSERT_TRUE(built.ok());
            player = built.take();
        });
    }

    void shareThrough(const std::string &output) {
        sharing.setPlaybackOutput(output);
        sharing.setSpeakerMuting([this](bool muted) { speakerMutes.push_back(muted); });
    }

    std::shared_ptr<testing::ScriptedAudio> audio = std::make_shared<testing::ScriptedAudio>();
    SharingAudioFactory sharing{audio};
    std::shared_ptr<AudioRingBuffer> buffer = std::make_shared<AudioRingBuffer>(48'000);
    std::unique_ptr<ReceivePlayer> player;
    std::vector<bool> speakerMutes;
};

// The session installs whichever build ends last, so one asked for before the devices came must
// not end on the speaker alone: the receive device would never hear the receiver, and muting
// the speaker would silence the player itself.
TEST_F(PlayerRouting, ABuildOvertakenByTheSharedDevicesIsDoneAgainOnThem) {
    buildPlayer();
    shareThrough("shared_output");
    audio->completePlayer();
    EXPECT_EQ(player, nullptr) << "a player on the speaker alone was handed over";
    ASSERT_EQ(audio->players.size(), 1U);
    EXPECT_EQ(audio->players.front().uid, "shared_output");
    audio->completePlayer();
    ASSERT_NE(player, nullptr);
    player->setMuted(true);
    EXPECT_EQ(speakerMutes, std::vector<bool>{true});
    const auto live = audio->live("player");
    ASSERT_EQ(live.size(), 1U) << "the overtaken player goes on playing";
    EXPECT_EQ(live.front()->uid, "shared_output");
    EXPECT_FALSE(live.front()->muted.value_or(false)) << "the player itself stays audible";
}

TEST_F(PlayerRouting, ABuildOvertakenByTheDevicesGoingIsDoneAgainOnTheSpeaker) {
    shareThrough("shared_output");
    buildPlayer();
    sharing.setPlaybackOutput(std::nullopt);
    sharing.setSpeakerMuting(nullptr);
    audio->completePlayer();
    ASSERT_EQ(audio->players.size(), 1U);
    EXPECT_EQ(audio->players.front().uid, "speaker");
    audio->completePlayer();
    ASSERT_NE(player, nullptr);
    player->setMuted(true);
    EXPECT_TRUE(speakerMutes.empty());
    EXPECT_EQ(audio->live("player").front()->muted, true);
}

} // namespace
} // namespace orvane
