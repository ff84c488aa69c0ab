// The settings window's connection test: its request, its answers, its 3 s wait.

#include "SessionFixture.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

// Starts a connection test and records what its callback delivers. A test drives the fake link and
// the virtual clock, checks completions, and only then reads the outcome through message() or
// error().
class ConnectionCheck : public SessionTest {
protected:
    // The callback may run before this returns, as it does when no link can be built.
    void start() {
        controller.testConnection(settings, [this](ConnectionTest::Result r) {
            ++completions;
            result = std::move(r);
        });
    }

    // Dereferences result without a check, so a completion must have been asserted first. The same
    // holds for error().
    std::optional<QString> message() const {
        if (const auto *text = std::get_if<QString>(&*result))
            return *text;
        return std::nullopt;
    }

    std::optional<TransportError> error() const {
        if (const auto *e = std::get_if<TransportError>(&*result))
            return *e;
        return std::nullopt;
    }

    // Counts the callbacks over the whole test, which exposes a second answer to one request.
    int completions = 0;
    std::optional<ConnectionTest::Result> result;
};

struct IdentityCase {
    const char *name;
    Bytes reply;
    const char *message;
};

class Identity : public ConnectionCheck, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(Identity, NamesTheRadioThatAnswers) {
    start();
    ASSERT_EQ(links.size(), 1U);
    // The test needs only the control link, so it asks for no audio in either direction.
    EXPECT_FALSE(link().enablesTransmitAudio);
    EXPECT_EQ(link().audioSink, nullptr);
    link().completeOpen(OpenResult::opened());
    ASSERT_EQ(link().sent.size(), 1U);
    EXPECT_EQ(link().sent[0].bytes, (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x19, 0x00, 0xFD}));
    link().push(GetParam().reply);
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(message(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(link().closes, 1);
    // Goes well past the 3 s limit: a timeout still pending after the answer would complete the
    // request a second time.
    clock.advance(5s);
    EXPECT_EQ(completions, 1);
}

// The byte after 00 identifies the radio, and an address of no known model is shown as hex. If
// that byte is missing, the sender's address in the frame is used instead, here A4.
INSTANTIATE_TEST_SUITE_P(
    SessionTest, Identity,
    ::testing::Values(IdentityCase{"ic7300", radioFrame(0x19, {0x00, 0x94}),
                                   "Connected to IC-7300 (CI-V address 94h)."},
                      IdentityCase{"unknownIdentity", radioFrame(0x19, {0x00, 0x88}, 0x88),
                                   "Connected to an Icom radio (CI-V address 88h)."},
                      IdentityCase{"identityFromTheSender", radioFrame(0x19, {0x00}, 0xA4),
                                   "Connected to IC-705 (CI-V address A4h)."}),
    [](const auto &info) { return std::string(info.param.name); });

// Neither frame may end the wait: the echo is addressed to the radio, not to the controller, and
// the other reply has subcommand 01 where 00 was asked.
TEST_F(ConnectionCheck, IgnoresItsOwnEchoAndGivesUpAfterThreeSeconds) {
    start();
    const auto openedAt = clock.now();
    link().completeOpen(OpenResult::opened());
    link().push(Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x19, 0x00, 0xFD}); // the echo
    link().push(radioFrame(0x19, {0x01, 0x02}));                  // another 19 reply
    clock.advanceTo(openedAt + 3s - 1ns);
    EXPECT_EQ(completions, 0);
    clock.advanceTo(openedAt + 3s);
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(error(), TransportError::noResponse());
    EXPECT_EQ(link().closes, 1);
}

// The clock stands still here, so the failure comes from the link's end itself and not from the 3
// s limit.
TEST_F(ConnectionCheck, TheEndOfTheLinkIsNoResponse) {
    start();
    link().completeOpen(OpenResult::opened());
    link().end();
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(error(), TransportError::noResponse());
}

TEST_F(ConnectionCheck, OpenAndBuildErrorsReachTheCallerUnchanged) {
    const auto openError = TransportError::openFailed("Permission denied");
    start();
    link().completeOpen(OpenResult::failed(openError));
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(error(), openError);
    // A link that failed to open is still closed, exactly once.
    EXPECT_EQ(link().closes, 1);
    EXPECT_TRUE(link().sent.empty());

    // Now the link can't even be built, so start() alone completes the request and there is no
    // open to answer. The count of 2 includes the first attempt.
    buildError = TransportError::noSerialPort();
    start();
    ASSERT_EQ(completions, 2);
    EXPECT_EQ(error(), TransportError::noSerialPort());
}

TEST_F(ConnectionCheck, LeavesTheControllerAlone) {
    // The spies are attached before the start so that no early signal is missed. The test then
    // runs into its timeout, and even that failure must not reach the controller's own status.
    QSignalSpy statusChanges(&controller, &RadioController::statusChanged);
    QSignalSpy activityChanges(&controller, &RadioController::activityChanged);
    start();
    link().completeOpen(OpenResult::opened());
    clock.advance(3s);
    EXPECT_EQ(statusChanges.count(), 0);
    EXPECT_EQ(activityChanges.count(), 0);
    EXPECT_EQ(controller.status(), ConnectionStatus::disconnected());
}

} // namespace
} // namespace orvane::testing
