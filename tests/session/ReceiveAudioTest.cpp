// Receive audio in virtual time: the chain from the connection to the speaker, the retries
// while the audio system is busy, speaker changes, Retry Audio, muting and the teardown.

#include "SessionFixture.h"
#include "support/CaseName.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

// Compared whole with what activity() reports. The text stands from the moment a start asks for
// permission or builds its player until that player is ready, and the retry texts are built on it.
const QString startingText = QStringLiteral("Starting receiver audio\u2026");
const QString disconnectingText = QStringLiteral("Disconnecting\u2026");
// Expected in two situations: a busy error that outlasts all five attempts, and a running stream
// that ends with an error whose third constructor argument is true. Other errors are expected with
// their own description after the same prefix.
const QString notRespondingText = QStringLiteral(
    "Receiver audio unavailable: the audio system didn't respond. Click Retry Audio, or check the "
    "speaker chosen in Settings \u203A Audio.");

// The number is that of the attempt which has just failed, so it runs from 1 to 4; a fifth failure
// gives an issue instead. After the first failure the text ends "retrying (1 of 4)." The same
// wording is expected for errors other than busy ones.
QString retryText(int attempt) {
    return startingText +
           QStringLiteral(" The audio system is busy; retrying (%1 of 4).").arg(attempt);
}

// Takes the wording from the error itself, so the tests using it pin the prefix and the kind of
// error, not the sentence that describes it.
QString issueFor(ReceiveAudioError::Kind kind) {
    return QStringLiteral("Receiver audio unavailable: ") +
           QString::fromStdString(ReceiveAudioError(kind).description());
}

using Events = std::vector<std::string>;

// The audio objects finish nothing by themselves: a permission, a build or a stop stays pending
// until the test answers it through `audio`. This lets a test put a disconnect, a mute or a second
// change between any two steps.
class ReceiveAudioTest : public SessionTest {
protected:
    // Stored before any connection, so a player built without a further choice appears in the
    // events as "build player speaker".
    ReceiveAudioTest() { settings.setOutputDeviceUID(QStringLiteral("speaker")); }

    /// Connected over USB with the capture built; the player is being built.
    void connectWithCapture() {
        // The order is fixed by the controller: permission is asked on connecting, the capture is
        // built once it is granted, and the player is built only when there is a capture whose
        // buffer it can play.
        connectAndOpen();
        audio.answerPermission(true);
        audio.completeCapture();
    }

    /// Moves time on with the radio answering, so that the connection stays up.
    void wait(Duration total) {
        // The end is fixed first, then time moves in whole seconds with a sign of life before
        // each. wait(2s) makes two such steps, and the final advanceTo has nothing left to do;
        // with wait(2500ms) it would cover the last 500 ms.
        const auto until = clock.now() + total;
        while (clock.now() + 1s <= until) {
            keepAlive();
            clock.advance(1s);
        }
        clock.advanceTo(until);
    }

    /// Connected and playing.
    void connectPlaying() {
        connectWithCapture();
        audio.completePlayer();
        // An ASSERT in a helper returns from the helper alone. If it fails, the calling test is
        // marked as failed but still runs on.
        ASSERT_EQ(audio.live("player").size(), 1U);
    }
};

TEST_F(ReceiveAudioTest, ANetworkConnectionPlaysTheTransportsBufferAtOnce) {
    // Must come before connecting, because the type of link decides whether a capture is needed at
    // all.
    settings.setConnectionType(ConnectionType::network);
    connectAndOpen();
    EXPECT_EQ(controller.activity(), startingText);
    // The single event also shows what is absent: over the network no permission is asked and no
    // capture is built, since the radio's sound arrives through the link.
    EXPECT_EQ(audio.events, Events{"build player speaker"});
    ASSERT_EQ(audio.players.size(), 1U);
    EXPECT_EQ(audio.players.front().buffer, link().audioSink);
    audio.completePlayer();
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    EXPECT_EQ(audio.live("player").size(), 1U);
}

// An empty storedUID means that no device was chosen, and the radio's input is then found by name.
// `captured` is the device expected in the "build capture" event.
struct DeviceCase {
    const char *name;
    const char *storedUID;
    const char *captured;
};

class ReceiveDeviceTest : public ReceiveAudioTest,
                          public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(ReceiveDeviceTest, UsbCapturesTheRadiosDeviceAndPlaysItsBuffer) {
    settings.setRadioAudioDeviceUID(QString::fromUtf8(GetParam().storedUID));
    connectAndOpen();
    // Nothing is built while the permission is unanswered, so the request has to be the only event
    // at this point.
    EXPECT_EQ(audio.events, Events{"permission"});
    audio.answerPermission(true);
    audio.completeCapture();
    ASSERT_EQ(audio.players.size(), 1U);
    // The player must read from the buffer that the capture fills; with another one it would run
    // but play nothing of the radio.
    EXPECT_EQ(audio.players.front().buffer, audio.live("capture").front()->buffer);
    audio.completePlayer();
    EXPECT_EQ(audio.events,
              (Events{"permission", std::string("build capture ") + GetParam().captured,
                      "build player speaker"}));
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReceiveDeviceTest,
                         ::testing::Values(DeviceCase{"Stored", "chosen-in", "chosen-in"},
                                           DeviceCase{"FoundByName", "", "radio-in"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each case stops the start before anything is built: `grants` is the answer to the permission
// request, `hasRadioDevice` says whether an input can be found by name, and `storedUID` is the
// device chosen in the settings.
struct FailureCase {
    const char *name;
    bool grants;
    bool hasRadioDevice;
    const char *storedUID;
    ReceiveAudioError::Kind kind;
};

class ReceiveFailureTest : public ReceiveAudioTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReceiveFailureTest, AFailedStartLeavesTheConnectionUpWithTheReason) {
    const auto &param = GetParam();
    // With radioInput empty there is no device to find by name. The StoredDeviceGone case leaves
    // it in place on purpose: a stored device that is missing ends in an error and is not replaced
    // by the one that could be found.
    if (!param.hasRadioDevice)
        audio.radioInput.reset();
    settings.setRadioAudioDeviceUID(QString::fromUtf8(param.storedUID));
    connectAndOpen();
    audio.answerPermission(param.grants);
    EXPECT_EQ(controller.audioIssue(), issueFor(param.kind));
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_EQ(controller.status(), ConnectionStatus::connected());
    // These lists hold builds still waiting to be completed, so both being empty shows that the
    // failure came before any build was asked for.
    EXPECT_TRUE(audio.captures.empty());
    EXPECT_TRUE(audio.players.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReceiveFailureTest,
    ::testing::Values(FailureCase{"MicrophoneRefused", false, true, "",
                                  ReceiveAudioError::Kind::microphoneAccessDenied},
                      FailureCase{"NoRadioDevice", true, false, "",
                                  ReceiveAudioError::Kind::noRadioAudioDevice},
                      FailureCase{"StoredDeviceGone", true, true, "unplugged",
                                  ReceiveAudioError::Kind::noRadioAudioDevice}),
    [](const auto &info) { return std::string(info.param.name); });

// The second and third attempts need no new permission and no new capture: a retry repeats just
// the step that failed and keeps what already runs.
TEST_F(ReceiveAudioTest, ABusyPlayerIsRetriedEveryTwoSecondsUntilItStarts) {
    connectWithCapture();
    audio.completePlayer(busyError());
    EXPECT_EQ(controller.activity(), retryText(1));
    // One millisecond short of the pause nothing may be pending; the next millisecond completes
    // the 2 s and the build appears. This pins the pause from both sides.
    clock.advance(2s - 1ms);
    EXPECT_TRUE(audio.players.empty());
    clock.advance(1ms);
    ASSERT_EQ(audio.players.size(), 1U);
    audio.completePlayer(busyError());
    EXPECT_EQ(controller.activity(), retryText(2));
    wait(2s);
    audio.completePlayer();
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    EXPECT_EQ(audio.live("player").size(), 1U);
}

// `capture` chooses which build keeps failing, the capture's or the player's. `issue` is the whole
// text expected after the fifth failure.
struct ExhaustedCase {
    const char *name;
    bool capture;
    AudioError error;
    QString issue;
};

class ReceiveExhaustedTest : public ReceiveAudioTest,
                             public ::testing::WithParamInterface<ExhaustedCase> {};

// Five attempts with the retry texts 1 to 4 between them, then the last error's text.
TEST_P(ReceiveExhaustedTest, FiveFailedAttemptsEndWithTheLastError) {
    const auto &param = GetParam();
    connectAndOpen();
    audio.answerPermission(true);
    // For the player cases the capture has to succeed first, as the player is not built without
    // it. It is completed once and serves all five player attempts.
    if (!param.capture)
        audio.completeCapture();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        if (param.capture)
            audio.completeCapture(param.error);
        else
            audio.completePlayer(param.error);
        // While attempts remain, the failure shows as progress and not as an issue. The fifth one
        // turns this round, which is checked after the loop.
        if (attempt < 5) {
            EXPECT_EQ(controller.activity(), retryText(attempt));
            EXPECT_EQ(controller.audioIssue(), std::nullopt);
        }
        // After attempts 1 to 4 this passes the pause and brings up the next build. After the
        // fifth it gives a sixth attempt time to appear, and the empty lists below show that there
        // is none.
        wait(2s);
    }
    EXPECT_EQ(controller.audioIssue(), param.issue);
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_TRUE(audio.captures.empty());
    EXPECT_TRUE(audio.players.empty());
    EXPECT_EQ(controller.status(), ConnectionStatus::connected());
}

// An error that is not a busy one. It is retried just as often, but the final issue carries its
// own description instead of the text about the audio system not responding.
const AudioError refusedByServer = AudioPlatformError("start the audio output", -3);

INSTANTIATE_TEST_SUITE_P(
    Errors, ReceiveExhaustedTest,
    ::testing::Values(ExhaustedCase{"BusyCapture", true, busyError(), notRespondingText},
                      ExhaustedCase{"BusyPlayer", false, busyError(), notRespondingText},
                      ExhaustedCase{"OtherError", false, refusedByServer,
                                    QStringLiteral("Receiver audio unavailable: ") +
                                        QString::fromStdString(refusedByServer.description())}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReceiveAudioTest, AReceiveAudioErrorIsNotRetried) {
    connectWithCapture();
    audio.completePlayer(ReceiveAudioError(ReceiveAudioError::Kind::unusableFormat));
    EXPECT_EQ(controller.audioIssue(), issueFor(ReceiveAudioError::Kind::unusableFormat));
    // Five times the retry pause, so a retry would have shown up as a pending player by now.
    wait(10s);
    EXPECT_TRUE(audio.players.empty());
}

TEST_F(ReceiveAudioTest, ADisconnectDuringTheRetryPauseEndsWithoutAMessage) {
    connectAndOpen();
    audio.answerPermission(true);
    audio.completeCapture(busyError());
    controller.disconnect();
    // Well past the 2 s pause, so a retry left armed by the disconnect would have asked for
    // another capture. Plain clock steps are enough here, as there is no connection to keep up.
    clock.advance(10s);
    EXPECT_TRUE(audio.captures.empty());
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    EXPECT_EQ(controller.activity(), std::nullopt);
}

TEST_F(ReceiveAudioTest, ACaptureBuiltAfterTheDisconnectIsStoppedQuietly) {
    connectAndOpen();
    audio.answerPermission(true);
    // The capture is still being built here and cannot be stopped yet. The controller has to stop
    // it when it arrives, and must neither go on to a player nor report an issue.
    controller.disconnect();
    audio.completeCapture();
    EXPECT_TRUE(audio.live("capture").empty());
    EXPECT_TRUE(audio.players.empty());
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
}

// The capture of an ended connection, built only once the next connection is starting its own
// audio, must not take that start's progress away.
TEST_F(ReceiveAudioTest, AnEndedConnectionsLateCaptureLeavesTheNextStartsProgress) {
    connectAndOpen();
    audio.answerPermission(true);
    controller.disconnect();
    connectAndOpen();
    ASSERT_EQ(controller.activity(), startingText);
    // This completes the first connection's capture: the second start is still waiting for its
    // permission and has no build of its own pending.
    audio.completeCapture();
    EXPECT_EQ(controller.activity(), startingText);
    audio.answerPermission(true);
    audio.completeCapture();
    audio.completePlayer();
    EXPECT_EQ(controller.activity(), std::nullopt);
    // One live capture, not two: the late one was stopped on arrival and the one playing belongs
    // to the second connection.
    EXPECT_EQ(audio.live("capture").size(), 1U);
}

TEST_F(ReceiveAudioTest, ASpeakerChangeStopsTheOldPlayerBeforeBuildingTheNewOne) {
    connectPlaying();
    // Drops the events of connecting, so the comparisons below hold just what the change causes.
    // No capture event is among them: the radio's capture runs on through a speaker change.
    audio.events.clear();
    controller.restartPlayback(QStringLiteral("headphones"));
    EXPECT_EQ(audio.events, Events{"stop player speaker"});
    audio.finishStops();
    EXPECT_EQ(audio.events, (Events{"stop player speaker", "build player headphones"}));
    audio.completePlayer();
    EXPECT_EQ(audio.live("player").size(), 1U);
    EXPECT_EQ(audio.live("player").front()->uid, "headphones");
}

// The audio system may finish the builds of two quick speaker changes in either order; the
// speaker chosen last is the one that plays.
TEST_F(ReceiveAudioTest, OfTwoOverlappingSpeakerChangesTheLastChosenPlays) {
    connectPlaying();
    controller.restartPlayback(QStringLiteral("headphones"));
    audio.finishStops();
    controller.restartPlayback(QStringLiteral("earphones"));
    audio.finishStops();
    // Neither build has been completed, so the change to headphones is still under way when
    // earphones is chosen. Both players are now pending at once.
    ASSERT_EQ(audio.players.size(), 2U);
    std::swap(audio.players[0], audio.players[1]); // the later build ends first
    audio.completePlayer();
    audio.completePlayer();
    // The headphones player arrives last but is no longer wanted, so it has to be stopped. This
    // lets that stop finish before the live players are counted.
    audio.finishStops();
    const auto live = audio.live("player");
    ASSERT_EQ(live.size(), 1U);
    EXPECT_EQ(live.front()->uid, "earphones");
}

TEST_F(ReceiveAudioTest, AFailedSpeakerChangeLeavesNoPlayer) {
    connectPlaying();
    controller.restartPlayback(QStringLiteral("headphones"));
    audio.finishStops();
    // The first attempt; the loop below takes the other four. The old player was stopped before
    // this build began, so there is none to fall back on when the last attempt fails.
    audio.completePlayer(refusedByServer);
    wait(2s);
    for (int attempt = 2; attempt <= 5; ++attempt) {
        ASSERT_EQ(audio.players.size(), 1U) << attempt;
        audio.completePlayer(refusedByServer);
        wait(2s);
    }
    EXPECT_TRUE(audio.live("player").empty());
    EXPECT_EQ(controller.audioIssue(), QStringLiteral("Receiver audio unavailable: ") +
                                           QString::fromStdString(refusedByServer.description()));
    EXPECT_EQ(controller.activity(), std::nullopt);
}

TEST_F(ReceiveAudioTest, ASpeakerChangeNeedingOneRetryShowsOnlyThatRetry) {
    connectPlaying();
    controller.restartPlayback(QStringLiteral("headphones"));
    audio.finishStops();
    // Unlike the start after connecting, a speaker change shows no progress text of its own. Text
    // appears with the first retry and goes when the player is ready.
    EXPECT_EQ(controller.activity(), std::nullopt);
    audio.completePlayer(busyError());
    EXPECT_EQ(controller.activity(), retryText(1));
    wait(2s);
    audio.completePlayer();
    EXPECT_EQ(controller.activity(), std::nullopt);
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
}

TEST_F(ReceiveAudioTest, ASpeakerChangeWithoutReceiveAudioDoesNothing) {
    controller.restartPlayback(QStringLiteral("headphones"));
    EXPECT_TRUE(audio.events.empty());
}

TEST_F(ReceiveAudioTest, TheMuteSetWhileThePlayerIsBuiltIsTheOneItGets) {
    connectWithCapture();
    // The build began unmuted, so a value taken at that moment would be false. The player has to
    // get the value that holds when it is completed, which is the last of the three.
    controller.setMuted(true);
    controller.setMuted(false);
    controller.setMuted(true);
    audio.completePlayer();
    EXPECT_EQ(audio.live("player").front()->muted, true);
    EXPECT_TRUE(controller.isMuted());
}

TEST_F(ReceiveAudioTest, EveryMuteAssignmentReachesThePlayer) {
    connectPlaying();
    auto player = audio.live("player").front();
    EXPECT_EQ(player->muted, false);
    // Clears what the player has recorded, so that a false seen afterwards can only come from a
    // new call and not from the one made when it started.
    player->muted.reset();
    controller.setMuted(false); // unchanged, still passed on
    EXPECT_EQ(player->muted, false);
    controller.setMuted(true);
    EXPECT_EQ(player->muted, true);
}

// The operator's volume, set before there is a player, while one is built or while it plays,
// reaches the player that plays, held to 0...100; a new player (another speaker) gets it too.
TEST_F(ReceiveAudioTest, TheSpeakerVolumeReachesEveryPlayerThatPlays) {
    QSignalSpy changed(&controller, &RadioController::speakerVolumeChanged);
    controller.setSpeakerVolume(40);
    connectWithCapture();
    controller.setSpeakerVolume(140);
    audio.completePlayer();
    auto player = audio.live("player").front();
    EXPECT_EQ(player->volume, 100) << "held to full";
    controller.setSpeakerVolume(-5);
    EXPECT_EQ(player->volume, 0);
    EXPECT_EQ(controller.speakerVolume(), 0);
    controller.setSpeakerVolume(25);
    // One signal for each of the four calls, whose held values are 40, 100, 0 and 25. The new
    // player below must then start with 25, although it did not exist when that was set.
    EXPECT_EQ(changed.count(), 4);
    controller.restartPlayback(QStringLiteral("headphones"));
    audio.finishStops();
    audio.completePlayer();
    ASSERT_EQ(audio.live("player").size(), 1U);
    EXPECT_EQ(audio.live("player").front()->uid, "headphones");
    EXPECT_EQ(audio.live("player").front()->volume, 25);
}

TEST_F(ReceiveAudioTest, RetryAudioStopsBothAndStartsAgainTheSameWay) {
    connectPlaying();
    audio.events.clear();
    controller.retryAudio();
    // The player stops before the capture that feeds it. Nothing new is asked for until both stops
    // have finished; then the start runs from the permission request onwards, as after connecting.
    EXPECT_EQ(audio.events, (Events{"stop player speaker", "stop capture radio-in"}));
    audio.finishStops();
    EXPECT_EQ(audio.events.back(), "permission");
    EXPECT_EQ(controller.activity(), startingText);
    audio.answerPermission(true);
    audio.completeCapture();
    audio.completePlayer();
    EXPECT_EQ(audio.live("player").size(), 1U);
    EXPECT_EQ(audio.live("capture").size(), 1U);
}

// `kind` is the name under which the running stream is looked up, "player" or "capture", and
// `issue` is the whole text expected when it ends with `error`.
struct StreamEndCase {
    const char *kind;
    AudioError error;
    QString issue;
};

class StreamEndTest : public ReceiveAudioTest,
                      public ::testing::WithParamInterface<StreamEndCase> {};

TEST_P(StreamEndTest, AStreamEndingOnItsOwnIsReportedAndRetryAudioRecovers) {
    connectPlaying();
    auto stream = audio.live(GetParam().kind).front();
    ASSERT_TRUE(stream->onFailure);
    // Plays the part of the audio system ending the stream, with no stop asked for by the
    // controller. The issue must appear at once and the radio connection must stay up.
    stream->onFailure(GetParam().error);
    EXPECT_EQ(controller.audioIssue(), GetParam().issue);
    EXPECT_TRUE(controller.status().isConnected());

    controller.retryAudio();
    // The old issue goes as soon as the retry is asked for, before the stops have finished and
    // before the new start has succeeded.
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
    audio.finishStops();
    audio.answerPermission(true);
    audio.completeCapture();
    audio.completePlayer();
    EXPECT_EQ(audio.live("player").size(), 1U);
    EXPECT_EQ(audio.live("capture").size(), 1U);
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamEndTest,
    ::testing::Values(
        StreamEndCase{"player", AudioPlatformError("keep playing on the output device", -12),
                      QStringLiteral("Receiver audio unavailable: Couldn't keep playing on the "
                                     "output device (error -12: Entity killed).")},
        StreamEndCase{"capture", AudioPlatformError("keep capturing from the input device", -12),
                      QStringLiteral("Receiver audio unavailable: Couldn't keep capturing from "
                                     "the input device (error -12: Entity killed).")},
        StreamEndCase{"player", AudioPlatformError("keep playing on the output device", -11, true),
                      notRespondingText}),
    [](const auto &info) {
        // Two cases share the kind "player", and GoogleTest needs a unique name for each, so the
        // index is part of it.
        return testing::caseName(info.param.kind, std::to_string(info.index));
    });

TEST_F(ReceiveAudioTest, AStreamThatWasReplacedReportsNothing) {
    connectPlaying();
    // Both streams are held here beyond their replacement, so that their failure handlers can
    // still be called once the new ones are running.
    auto oldPlayer = audio.live("player").front();
    auto oldCapture = audio.live("capture").front();
    controller.retryAudio();
    audio.finishStops();
    audio.answerPermission(true);
    audio.completeCapture();
    audio.completePlayer();
    oldPlayer->onFailure(AudioPlatformError("keep playing on the output device", -12));
    oldCapture->onFailure(AudioPlatformError("keep capturing from the input device", -12));
    EXPECT_EQ(controller.audioIssue(), std::nullopt);
}

TEST_F(ReceiveAudioTest, RetryAudioWhileDisconnectedDoesNothing) {
    // The first call comes before any connection and the last after a finished teardown. Neither
    // may start anything, and connecting in between must still work normally.
    controller.retryAudio();
    connectPlaying();
    controller.disconnect();
    audio.finishStops();
    audio.events.clear();
    controller.retryAudio();
    EXPECT_TRUE(audio.events.empty());
}

TEST_F(ReceiveAudioTest, TheTeardownShowsDisconnectingUntilTheAudioHasStopped) {
    connectPlaying();
    controller.disconnect();
    EXPECT_TRUE(controller.isDisconnecting());
    EXPECT_EQ(controller.activity(), disconnectingText);
    // A stream stops counting as live once its stop is asked for, not when the stop has finished.
    // The lists are therefore empty while the controller still reports that it is disconnecting.
    EXPECT_TRUE(audio.live("player").empty());
    EXPECT_TRUE(audio.live("capture").empty());
    // Ignored, not queued: the count of links stays at one here, and when the stops finish the
    // controller shows no activity.
    controller.connect(settings);
    EXPECT_EQ(links.size(), 1U); // no new connection meanwhile
    audio.finishStops();
    EXPECT_FALSE(controller.isDisconnecting());
    EXPECT_EQ(controller.activity(), std::nullopt);
}

} // namespace
} // namespace orvane::testing
