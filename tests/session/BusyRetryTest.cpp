// A network radio still holding this computer's earlier session: the marker that remembers a
// session left without a goodbye, and the countdown that retries the login, in virtual time.

#include "SessionFixture.h"

#include "session/SessionMarkers.h"

#include <QTemporaryDir>

namespace orvane::testing {
namespace {

using Status = ConnectionStatus;

// The activity text is compared whole, so this must match the controller's wording to the letter,
// ellipsis included.
QString releasing(int seconds) {
    return QStringLiteral("The radio is still releasing this computer's earlier session. "
                          "Retrying in %1 s\u2026")
        .arg(seconds);
}

// Taken from the error itself, so a change to its wording needs no change here.
const QString busyText = QString::fromStdString(TransportError::radioBusy().description());

// The host is set with spaces and a capital and the port as 0, while the marker helpers use
// "radio.local" and 50001. The tests therefore also hold the controller to trimming, lowercasing
// and filling in the port before it looks up or writes a marker.
class BusyRadioTest : public SessionTest {
protected:
    BusyRadioTest() {
        settings.setRigModel(RadioModel::ic705);
        settings.setConnectionType(ConnectionType::network);
        settings.setHost(QStringLiteral(" Radio.local "));
        settings.setPort(0);
        controller.setSessionMarkers(markers);
    }

    /// What a process that was killed while connected leaves behind.
    void leaveEarlierSession() { markers->set(QStringLiteral("radio.local"), 50001); }
    bool isMarked() const { return markers->isSet(QStringLiteral("radio.local"), 50001); }

    // Needs an open still waiting on the current link; the refusal is delivered at once, without
    // moving virtual time.
    void answerBusy() { link().completeOpen(OpenResult::failed(TransportError::radioBusy())); }

    QTemporaryDir directory;
    // Must stay declared after `directory`, whose path its initializer reads; members are
    // initialized in order of declaration.
    std::shared_ptr<SessionMarkers> markers = std::make_shared<SessionMarkers>(directory.path());
};

TEST_F(BusyRadioTest, AMarkedRadioThatAnswersBusyIsRetriedEveryFiveSecondsWithACountdown) {
    leaveEarlierSession();
    controller.connect(settings);
    answerBusy();
    EXPECT_EQ(controller.status(), Status::connecting());
    EXPECT_EQ(controller.activity(), releasing(5));
    ASSERT_EQ(links.size(), 1U);
    EXPECT_EQ(link().closes, 1); // the refused transport is let go at once

    // The text counts 4, 3, 2, 1 with no new link; the fifth second opens the second one instead
    // of showing 0.
    for (int seconds = 4; seconds >= 1; --seconds) {
        clock.advance(1s);
        EXPECT_EQ(controller.activity(), releasing(seconds));
        EXPECT_EQ(links.size(), 1U);
    }
    clock.advance(1s);
    ASSERT_EQ(links.size(), 2U);
    EXPECT_TRUE(link().isOpenCalled);
    // Every try gets a new transport, so the audio sink has to be attached again or a connection
    // won by a retry would be silent.
    EXPECT_NE(link().audioSink, nullptr);
    EXPECT_EQ(controller.status(), Status::connecting());

    answerBusy();
    EXPECT_EQ(controller.activity(), releasing(5));
    clock.advance(5s);
    ASSERT_EQ(links.size(), 3U);
    link().completeOpen(OpenResult::opened());
    keepAlive();
    EXPECT_EQ(controller.status(), Status::connected());
    // The countdown text must not outlive the wait once a try succeeds.
    EXPECT_NE(controller.activity(), releasing(5));
    EXPECT_TRUE(isMarked());

    // Nothing of the wait is left to fire.
    clock.advance(10s);
    EXPECT_EQ(links.size(), 3U);
}

// With no marker the busy session may belong to someone else, so waiting for it to end would be
// pointless. Ten seconds cover two retry pauses, and no second link may appear.
TEST_F(BusyRadioTest, WithoutAMarkerTheBusyAnswerIsTheFailureAtOnce) {
    controller.connect(settings);
    answerBusy();
    EXPECT_EQ(controller.status(), Status::failed(busyText));
    clock.advance(10s);
    EXPECT_EQ(links.size(), 1U);
}

// The marker is on disk here, but the controller has no store to read it from; a null store must
// act like a missing marker.
TEST_F(BusyRadioTest, WithoutAMarkerStoreTheBusyAnswerIsTheFailureAtOnce) {
    leaveEarlierSession();
    controller.setSessionMarkers(nullptr);
    controller.connect(settings);
    answerBusy();
    EXPECT_EQ(controller.status(), Status::failed(busyText));
}

// Only a busy answer continues the wait. A refused login on the second link replaces the countdown
// with its own message, and no third link follows.
TEST_F(BusyRadioTest, OtherFailuresDuringTheWaitEndIt) {
    leaveEarlierSession();
    controller.connect(settings);
    answerBusy();
    clock.advance(5s);
    link().completeOpen(OpenResult::failed(TransportError::loginFailed()));
    EXPECT_EQ(controller.status(),
              Status::failed(QString::fromStdString(TransportError::loginFailed().description())));
    clock.advance(10s);
    EXPECT_EQ(links.size(), 2U);
}

TEST_F(BusyRadioTest, AfterNinetySecondsOfBusyAnswersTheRadioIsReportedBusy) {
    leaveEarlierSession();
    controller.connect(settings);
    const auto start = clock.now();
    answerBusy();
    // Steps of 1 s let each retry be answered in the same second it opens. The 100 s bound ends
    // the loop should the controller never give up.
    while (controller.status().isConnecting()) {
        clock.advance(1s);
        if (link().pendingOpen)
            answerBusy();
        ASSERT_LE(clock.now() - start, 100s);
    }
    EXPECT_EQ(controller.status(), Status::failed(busyText));
    // The first connect is not counted as a try. Answers take no virtual time, so the elapsed time
    // is the pauses alone: tries times 5 s has to equal the limit. For 90 s that is 18 tries and
    // 19 links.
    EXPECT_EQ(links.size(), 1U + BusyRetry::tries);
    EXPECT_EQ(clock.now() - start, BusyRetry::limit);
    // Ours would have been let go by then: the next busy answer is someone else's, at once.
    EXPECT_FALSE(isMarked());
    controller.connect(settings);
    answerBusy();
    EXPECT_EQ(controller.status(), Status::failed(busyText));
}

TEST_F(BusyRadioTest, DisconnectDuringTheCountdownStopsTheRetries) {
    leaveEarlierSession();
    controller.connect(settings);
    answerBusy();
    // Two seconds in, 3 s of the pause remain; the 30 s below would reveal a retry timer left
    // running.
    clock.advance(2s);
    controller.disconnect();
    EXPECT_EQ(controller.status(), Status::disconnected());
    EXPECT_EQ(controller.activity(), std::nullopt);
    clock.advance(30s);
    EXPECT_EQ(links.size(), 1U);
    // The radio may still be letting it go.
    EXPECT_TRUE(isMarked());
}

// No open is in flight during the pause, so shutdown has nothing to wait for: its callback must
// run before the call returns, with neither the clock nor the event loop moving.
TEST_F(BusyRadioTest, QuittingDuringTheCountdownEndsTheWaitAtOnce) {
    leaveEarlierSession();
    controller.connect(settings);
    answerBusy();
    bool done = false;
    controller.shutdown([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(controller.status(), Status::disconnected());
    clock.advance(30s);
    EXPECT_EQ(links.size(), 1U);
}

// Here the second open is still unanswered when the user disconnects. Its late busy result must
// neither turn the status into a failure nor start another countdown, although the marker could
// still justify one.
TEST_F(BusyRadioTest, DisconnectDuringATryStopsTheRetries) {
    leaveEarlierSession();
    controller.connect(settings);
    answerBusy();
    clock.advance(5s);
    ASSERT_EQ(links.size(), 2U);
    controller.disconnect();
    answerBusy(); // the cancelled open returns late
    EXPECT_EQ(controller.status(), Status::disconnected());
    clock.advance(30s);
    EXPECT_EQ(links.size(), 2U);
}

// Connecting sets the marker, and both orderly endings, disconnect and shutdown, clear it. A link
// that ends by itself keeps it, so a busy answer at the next connect leads to retries.
TEST_F(BusyRadioTest, TheMarkerStaysUntilOurGoodbye) {
    connectAndOpen();
    EXPECT_TRUE(isMarked());
    controller.disconnect();
    EXPECT_FALSE(isMarked());

    connectAndOpen();
    controller.shutdown({});
    EXPECT_FALSE(isMarked());

    // A lost link may not have carried the goodbye to the radio.
    connectAndOpen();
    link().end();
    EXPECT_TRUE(isMarked());
}

TEST_F(BusyRadioTest, UsbConnectionsLeaveNoMarker) {
    settings.setConnectionType(ConnectionType::usb);
    connectAndOpen();
    // Looks at the whole directory, since isMarked() would miss a marker written under another
    // host or port.
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

TEST(SessionMarkerFiles, EveryHostTextIsOnePlainFileInTheDirectory) {
    QTemporaryDir directory;
    // The nested directory does not exist yet; the first set() has to create it.
    const SessionMarkers markers(directory.path() + QStringLiteral("/made/on/demand"));
    const QString hosts[] = {QStringLiteral("fe80::1%eth0"), QStringLiteral("../../etc/passwd"),
                             QStringLiteral("radio.local"), QStringLiteral("192.168.1.20")};
    for (const auto &host : hosts) {
        markers.set(host, 50001);
        EXPECT_TRUE(markers.isSet(host, 50001)) << host.toStdString();
        // The port is part of the key: a session on 50001 says nothing about 50002 on the same
        // host.
        EXPECT_FALSE(markers.isSet(host, 50002)) << host.toStdString();
        // Holds even for the host with "../" in it: its separators must not lead the file out of
        // the directory.
        EXPECT_EQ(QFileInfo(markers.path(host, 50001)).dir().path(),
                  directory.path() + QStringLiteral("/made/on/demand"));
    }
    // Four files for four hosts show that no two host texts share a file name.
    EXPECT_EQ(
        QDir(directory.path() + QStringLiteral("/made/on/demand")).entryList(QDir::Files).size(),
        4);
    for (const auto &host : hosts)
        markers.clear(host, 50001);
    EXPECT_TRUE(QDir(directory.path() + QStringLiteral("/made/on/demand")).isEmpty());
}

TEST(SessionMarkerFiles, TheDirectoryFollowsXdgStateHome) {
    // A null array means the variable was unset, which differs from set but empty; the end of the
    // test relies on this to restore the right state. The checks in between are EXPECTs, so a
    // failed one still reaches the restore.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/state-home");
    EXPECT_EQ(SessionMarkers::defaultDirectory(), QStringLiteral("/tmp/state-home/orvane"));
    // A relative path is treated as if the variable were unset, falling back to the directory
    // under home.
    qputenv("XDG_STATE_HOME", "relative/ignored");
    EXPECT_EQ(SessionMarkers::defaultDirectory(),
              QDir::homePath() + QStringLiteral("/.local/state/orvane"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(SessionMarkers::defaultDirectory(),
              QDir::homePath() + QStringLiteral("/.local/state/orvane"));
    if (!saved.isNull())
        qputenv("XDG_STATE_HOME", saved);
}

} // namespace
} // namespace orvane::testing
