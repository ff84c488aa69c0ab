// Orvane on a second laptop, let in beside the operator in control to listen: its poll loop
// reads the radio through the station server, which answers it alone, and its controls cannot
// change the radio from under the operator.

#include "ServerRig.h"

#include "session/RadioController.h"
#include "support/ScriptedAudio.h"
#include "support/TemporarySettings.h"

namespace orvane::server::testing {
namespace {

class ListeningOrvane : public ServerEndToEnd {
protected:
    void configure(ServerConfig &config) override { config.clients = 2; }

    void TearDown() override {
        bool done = false;
        listener.shutdown([&] {
            done = true;
            audio->finishStops();
        });
        audio->finishStops();
        EXPECT_TRUE(spinUntil([&] { return done; }));
        audio->reset();
        ServerEndToEnd::TearDown();
    }

    /// Connects the listening Orvane, its audio objects built at once.
    bool connectListener() {
        // The model first: choosing it resets a connection type it has not. The IC-7300 has no
        // network port of its own; behind the station server it has.
        settings.setRigModel(RadioModel::ic7300);
        settings.setConnectionType(ConnectionType::network);
        settings.setHost(QStringLiteral("127.0.0.1"));
        settings.setPort(port());
        settings.setUsername(QStringLiteral("bob"));
        settings.setPassword(QStringLiteral("bob's pass"));
        listener.connect(settings);
        return spinUntil(
            [&] {
                while (!audio->permissions.empty())
                    audio->answerPermission(true);
                if (!audio->players.empty())
                    audio->completePlayer();
                if (!audio->captures.empty())
                    audio->completeCapture();
                if (!audio->transmits.empty())
                    audio->completeTransmit();
                return listener.status().isConnected() && !listener.activity();
            },
            10s);
    }

    std::shared_ptr<orvane::testing::ScriptedAudio> audio =
        std::make_shared<orvane::testing::ScriptedAudio>();
    orvane::testing::TemporarySettings settings;
    RadioController listener{clock, makeTransport, audio};
};

TEST_F(ListeningOrvane, ItsPollsAreAnsweredAndItsControlsLeaveTheRadioToTheOperator) {
    Laptop alice(port(), "alice", "alice's pass");
    ASSERT_TRUE(alice.opens());
    // Settings only the listener's own polls read back: the operator reads none of them.
    ASSERT_EQ(alice.ask(0x05, {0x00, 0x40, 0x07, 0x07, 0x00})->command, 0xFB);
    ASSERT_EQ(alice.ask(0x14, {0x0A, 0x01, 0x28})->command, 0xFB); // RF power 128
    ASSERT_TRUE(connectListener()) << listener.status().message().toStdString();
    EXPECT_EQ(server->holder(), "alice");
    EXPECT_TRUE(spinUntil([&] {
        return listener.state().frequency == 7'074'000 && listener.state().powerLevel == 128;
    })) << "its poll loop gets its answers";

    listener.setFrequency(14'100'000, CommandPace::atOnce);
    listener.setLevel(RadioLevel::powerLevel, 10, CommandPace::atOnce);
    spinFor(300ms);
    const auto radio = simulator->snapshot().state;
    EXPECT_EQ(radio.frequency, 7'074'000) << "the operator keeps the radio";
    EXPECT_EQ(radio.powerLevel, 128);
    EXPECT_TRUE(spinUntil(
        [&] {
            return listener.state().frequency == 7'074'000 && listener.state().powerLevel == 128;
        },
        5s))
        << "the listener shows the radio as it is";
    EXPECT_TRUE(listener.status().isConnected());
}

} // namespace
} // namespace orvane::server::testing
