// Orvane set up as an operator does it, Settings › Connection › Network with the station's
// address and a user of the server, against orvane-server in front of the simulator's
// pseudo-terminal: the IC-7300 has no LAN port of its own, and the server is how it is reached;
// an IC-705 on the station's USB is reached the same way, its own LAN port unused.

#include "ServerRig.h"

#include "session/RadioController.h"
#include "support/ScriptedAudio.h"
#include "support/TemporarySettings.h"

namespace orvane::server::testing {
namespace {

class OperatorEndToEnd : public ServerEndToEnd, public ::testing::WithParamInterface<RadioModel> {
protected:
    RadioModel model() const override { return GetParam(); }
};

TEST_P(OperatorEndToEnd, TheSettingsOnTheNetworkReadAndTuneTheRadioOnTheStationsUsb) {
    orvane::testing::TemporarySettings settings;
    // Network first and the model after it, as on a laptop that was on another radio's network
    // before: choosing the model keeps the network.
    settings.setConnectionType(ConnectionType::network);
    settings.setRigModel(GetParam());
    settings.setHost(QStringLiteral("127.0.0.1"));
    settings.setPort(port());
    settings.setUsername(QStringLiteral("alice"));
    settings.setPassword(QStringLiteral("alice's pass"));
    ASSERT_EQ(settings.connectionType(), ConnectionType::network);

    RadioController controller{clock, makeTransport, std::make_shared<orvane::testing::NoAudio>()};
    controller.connect(settings);
    ASSERT_TRUE(spinUntil([&] { return controller.status().isConnected(); }, 15s))
        << controller.status().message().toStdString();
    EXPECT_EQ(server->holder(), "alice");
    const auto before = simulator->snapshot().state.frequency;
    ASSERT_TRUE(before);
    EXPECT_TRUE(spinUntil([&] { return controller.state().frequency == before; }))
        << "the radio's frequency is read through the server";

    const std::int64_t tuned = 14'074'000;
    ASSERT_NE(before, tuned);
    controller.setFrequency(tuned);
    EXPECT_TRUE(spinUntil([&] { return simulator->snapshot().state.frequency == tuned; }))
        << "the radio has " << simulator->snapshot().state.frequency.value_or(0);
    spinFor(200ms); // a few polls: the reading that follows is the radio's, not the one sent
    EXPECT_EQ(controller.state().frequency, tuned);

    bool done = false;
    controller.shutdown([&] { done = true; });
    EXPECT_TRUE(spinUntil([&] { return done; }));
}

INSTANTIATE_TEST_SUITE_P(Models, OperatorEndToEnd,
                         ::testing::Values(RadioModel::ic7300, RadioModel::ic705),
                         [](const auto &info) {
                             return info.param == RadioModel::ic7300 ? "IC7300" : "IC705";
                         });

} // namespace
} // namespace orvane::server::testing
