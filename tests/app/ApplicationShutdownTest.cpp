// The quit request on a controller on virtual time with a scripted transport: with no
// connection the application ends at once, with one it waits for the transport's goodbye.

#include "app/ApplicationShutdown.h"

#include "session/SessionFixture.h"
#include <ostream>

namespace orvane::testing {
namespace {

// Walks a quit request through the shutdown from four connection states and reads the result from
// the recorded exit statuses. Each case first brings the controller to its state, then calls
// request(). Without a connection the exit must have come by the time the call returns; while
// connecting or connected it must hold off until the test finishes the scripted goodbye itself.
// That leaves a gap in which the state between request and exit can be checked. Two further tests
// cover a repeated request and the order of unkeying and goodbye.
enum class Start { disconnected, failed, connecting, connected };

struct ShutdownCase {
    const char *name;
    Start start;
    bool waitsForGoodbye;
};

void PrintTo(const ShutdownCase &c, std::ostream *out) {
    *out << c.name;
}

class ApplicationShutdownTest : public SessionTest,
                                public ::testing::WithParamInterface<ShutdownCase> {
protected:
    // An ASSERT that fails in here leaves only this function, so the test body still goes on to
    // request().
    void bringTo(Start start) {
        switch (start) {
        case Start::disconnected:
            break;
        case Start::failed:
            buildError = TransportError::noSerialPort();
            controller.connect(settings);
            ASSERT_EQ(controller.status().kind(), ConnectionStatus::Kind::failed);
            break;
        case Start::connecting:
            controller.connect(settings);
            ASSERT_TRUE(controller.status().isConnecting());
            break;
        case Start::connected:
            connectAndOpen();
            break;
        }
    }

    std::vector<int> exits;
    // Declared after exits, which its callback fills, so the list is built before the shutdown and
    // outlives it.
    app::ApplicationShutdown shutdown{controller, [this](int status) { exits.push_back(status); }};
};

TEST_P(ApplicationShutdownTest, EndsAtOnceOrAfterTheGoodbye) {
    bringTo(GetParam().start);
    shutdown.request();
    if (!GetParam().waitsForGoodbye) {
        EXPECT_EQ(exits, std::vector<int>{0});
        EXPECT_FALSE(shutdown.isShuttingDown());
        return;
    }
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(shutdown.isShuttingDown());
    ASSERT_EQ(link().goodbyes, 1);
    // The controller already reads as disconnected while the goodbye is running, so its status
    // can't tell whether the exit is still pending; isShuttingDown() can.
    EXPECT_EQ(controller.status(), ConnectionStatus::disconnected());

    // A second Ctrl+C or a second click on Quit while the goodbye is under way.
    shutdown.request();
    EXPECT_EQ(link().goodbyes, 1);
    EXPECT_TRUE(exits.empty());

    clock.advance(500ms);
    EXPECT_TRUE(exits.empty()) << "ended before the transport said goodbye";
    link().finishGoodbye();
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_FALSE(shutdown.isShuttingDown());
}

INSTANTIATE_TEST_SUITE_P(Quit, ApplicationShutdownTest,
                         ::testing::Values(ShutdownCase{"disconnected", Start::disconnected, false},
                                           ShutdownCase{"failed", Start::failed, false},
                                           ShutdownCase{"connecting", Start::connecting, true},
                                           ShutdownCase{"connected", Start::connected, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ApplicationShutdownTest, RequestsAfterAnImmediateEndAddNothing) {
    shutdown.request();
    shutdown.request();
    // A second exit would show here as {0, 0}.
    EXPECT_EQ(exits, std::vector<int>{0});
}

// The goodbye closes the link, so the unkey must already be on its way when it starts.
TEST_F(ApplicationShutdownTest, QuittingWhileKeyedUnkeysBeforeTheGoodbye) {
    auto &radio = connectAndOpen();
    // A permission request left open by connecting is answered first, so that the answer after
    // startTransmit() meets the transmit's own request.
    if (!audio.permissions.empty())
        audio.answerPermission(true);
    radio.push(radioFrame(0x04, {0x01, 0x02})); // USB, filter 2
    radio.push(radioFrame(0x1A, {0x06, 0x00, 0x00}));
    controller.startTransmit();
    audio.answerPermission(true);
    audio.completeTransmit();
    ASSERT_TRUE(controller.state().isTransmitting);
    ASSERT_EQ(commandsSent(radio).back(), (Bytes{0x1C, 0x00, 0x01}));

    shutdown.request();
    ASSERT_EQ(radio.goodbyes, 1);
    const auto sent = commandsSent(radio);
    // Searched for among all commands, as others may follow it, and before finishGoodbye(), so an
    // unkey sent only after the goodbye would not count.
    EXPECT_NE(std::find(sent.begin(), sent.end(), Bytes{0x1C, 0x00, 0x00}), sent.end());
    radio.finishGoodbye();
    EXPECT_EQ(exits, std::vector<int>{0});
}

} // namespace
} // namespace orvane::testing
