// The controller's front panel in virtual time against the scripted radio: the switches and
// their refusals, the tuner's progress, and the keyer's text: its messages, their order and
// pace, a stop, and the refusals outside CW and outside the bands.

#include "SessionFixture.h"

#include "protocol/MorseText.h"

#include <QSignalSpy>

#include <map>

namespace orvane::testing {
namespace {

// Plays both sides of one conversation: a test makes the controller act, pushes frames as the
// radio would, and compares what the controller put on the link, and shows, with expected bytes.
// The helpers rest on connectAt having run, since it opens the link and records where the test's
// own traffic begins. Time moves when the test moves the clock, so pacing can be checked to the
// nanosecond, and longer spans need the radio's regular answers to keep the connection up.
// Expected keyer messages are command 0x17 followed by the plain characters, with no terminator or
// length.
Bytes morseFrame(const std::string &text) {
    Bytes bytes{0x17};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

class FrontPanelTest : public SessionTest {
protected:
    /// Connected, the radio reporting `mode` on filter 1 at `hertz` and keying at 20 wpm.
    ScriptedLink &connectAt(std::uint8_t mode, std::int64_t hertz) {
        auto &radio = connectAndOpen();
        // The keyer and the settings round depend on the mode, so it is reported before a test
        // acts on it.
        radio.push(radioFrame(0x04, {mode, 0x01}));
        // Five bytes hold ten digits, lowest pair first: 14'050'000 Hz travels as 00 00 05 14 00.
        radio.push(radioFrame(0x03, bcdLittleEndian(hertz, 5)));
        radio.push(radioFrame(0x14, {0x0C, 0x00, 0x85})); // level 85: 20 wpm
        // The dereference needs the level pushed just above to have reached the state. The keyer
        // tests compute their waiting times from 20 wpm, so a wrong speed shows here first.
        EXPECT_EQ(keySpeedWpm(*controller.state().keySpeed), 20);
        // Taken last, so the traffic of the opening is left out of what sentSince returns.
        from = radio.sent.size();
        return radio;
    }

    // Reads the newest link, which is still the old one after a disconnect until the next
    // connection. The poll's reads do not show up in the result: tests compare it whole after
    // seconds of polling.
    std::vector<Bytes> sentSince() const { return commandsSent(*links.back(), from); }

    /// Moves time on with the radio answering every second, so the connection stands.
    void pass(Duration total) {
        // Steps of one second are taken while more than one second is left, and the rest is a
        // single exact move. For 2.5 s the radio answers at 1 s and 2 s and the clock stops at 2.5
        // s; for 1 s or less it does not answer at all.
        const auto until = clock.now() + total;
        while (clock.now() + 1s < until) {
            clock.advance(1s);
            keepAlive();
        }
        clock.advanceTo(until);
    }

    // Index into the current link's sent frames; it means nothing for another link, so connectAt
    // sets it anew for each connection.
    std::size_t from = 0;
};

constexpr std::uint8_t usbMode = 0x01;
constexpr std::uint8_t cwMode = 0x03;
constexpr std::uint8_t cwRMode = 0x07;
// Inside an amateur band, as the keyer requires before it sends text.
constexpr std::int64_t in20Metres = 14'050'000;

TEST_F(FrontPanelTest, EachSwitchIsSentAtOnceAndShownAtOnce) {
    // `value` is what is asked for and `shown` what the state must hold. They differ in one row:
    // break-in asked for as 5 goes out as 2, its highest setting, and is shown as 2.
    const struct {
        RadioFunction function;
        std::int64_t value;
        Bytes sent;
        RadioStateField field;
        std::int64_t shown;
    } cases[] = {
        {RadioFunction::noiseBlanker, 1, {0x16, 0x22, 0x01}, RadioStateField::noiseBlanker, 1},
        {RadioFunction::noiseReduction, 1, {0x16, 0x40, 0x01}, RadioStateField::noiseReduction, 1},
        {RadioFunction::autoNotch, 1, {0x16, 0x41, 0x01}, RadioStateField::autoNotch, 1},
        {RadioFunction::manualNotch, 1, {0x16, 0x48, 0x01}, RadioStateField::manualNotch, 1},
        {RadioFunction::compressor, 1, {0x16, 0x44, 0x01}, RadioStateField::compressor, 1},
        {RadioFunction::vox, 0, {0x16, 0x46, 0x00}, RadioStateField::vox, 0},
        {RadioFunction::breakIn, 2, {0x16, 0x47, 0x02}, RadioStateField::breakIn, 2},
        {RadioFunction::breakIn, 5, {0x16, 0x47, 0x02}, RadioStateField::breakIn, 2},
        {RadioFunction::tuner, 1, {0x1C, 0x01, 0x01}, RadioStateField::tuner, 1},
        {RadioFunction::tuner, 0, {0x1C, 0x01, 0x00}, RadioStateField::tuner, 0},
    };
    auto &radio = connectAt(usbMode, in20Metres);
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.function));
        // All cases share one link, so each counts from its own start; `from` would bring in the
        // earlier cases' frames.
        const auto before = radio.sent.size();
        QSignalSpy changed(&controller, &RadioController::stateChanged);
        controller.setFunction(c.function, c.value);
        EXPECT_EQ(commandsSent(radio, before), (std::vector<Bytes>{c.sent}));
        const auto fields = functionCode(c.function).field;
        EXPECT_EQ(fields, c.field);
        StateUpdate shown{c.field, c.shown};
        // Nothing has been pushed since the call, so the value can only come from setFunction
        // itself.
        EXPECT_TRUE(controller.state().holds(shown));
        // The radio's answers of the old value, still on their way, do not undo it.
        radio.push(radioFrame(c.sent[0], {c.sent[1], std::uint8_t(c.shown == 0 ? 1 : 0)}));
        // The clock has not moved since the set, so the opposing report falls within the time in
        // which reports of the old value are ignored.
        EXPECT_TRUE(controller.state().holds(shown));
    }
    EXPECT_EQ(controller.panelIssue(), std::nullopt);
}

// What the radio reports of itself, to us or to everyone, fills the panel's fields.
TEST_F(FrontPanelTest, TheRadiosReportsFillThePanel) {
    // The payload's first byte picks the item and the rest is its value. Levels are decimal
    // digits, two to a byte: 01 28 is 128, not 0x0128.
    const struct {
        const char *name;
        std::uint8_t command;
        Bytes payload;
        StateUpdate update;
    } cases[] = {
        {"squelch", 0x14, {0x03, 0x01, 0x28}, {RadioStateField::squelch, 128}},
        {"key speed", 0x14, {0x0C, 0x02, 0x55}, {RadioStateField::keySpeed, 255}},
        {"PBT outside", 0x14, {0x08, 0x00, 0x64}, {RadioStateField::pbtOuter, 64}},
        {"noise blanker", 0x16, {0x22, 0x01}, {RadioStateField::noiseBlanker, 1}},
        {"full break-in", 0x16, {0x47, 0x02}, {RadioStateField::breakIn, 2}},
        {"VOX on at the radio", 0x16, {0x46, 0x01}, {RadioStateField::vox, 1}},
        {"tuner tuning", 0x1C, {0x01, 0x02}, {RadioStateField::tuner, 2}},
        {"squelch open", 0x15, {0x01, 0x01}, {RadioStateField::squelchOpen, 1}},
        {"compression", 0x15, {0x14, 0x00, 0x99}, {RadioStateField::compressionMeter, 99}},
    };
    auto &radio = connectAt(usbMode, in20Metres);
    for (const auto &c : cases) {
        for (const std::uint8_t to : {controllerAddress, broadcastAddress}) {
            SCOPED_TRACE(std::string(c.name) + (to == broadcastAddress ? " to all" : ""));
            // Keeps the item's byte and zeroes the value. Without this reset the second address
            // would report a value the state already holds, and no change would be signalled.
            auto cleared = c.payload;
            std::fill(cleared.begin() + 1, cleared.end(), std::uint8_t{0});
            radio.push(radioFrame(c.command, cleared, 0x94, to));
            // Created after the reset, so that the reset's own change is not counted.
            QSignalSpy changed(&controller, &RadioController::stateChanged);
            radio.push(radioFrame(c.command, c.payload, 0x94, to));
            EXPECT_TRUE(controller.state().holds(c.update));
            ASSERT_EQ(changed.count(), 1);
            // The signal carries the set of changed fields, and a report of one item must not mark
            // others.
            EXPECT_EQ(changed[0][0].value<RadioStateFields>(), RadioStateFields{c.update.field});
        }
    }
}

TEST_F(FrontPanelTest, VOXIsNeverSwitchedOnAndATunerlessModelIsToldSo) {
    const struct {
        const char *name;
        RadioModel model;
        RadioFunction function;
        std::int64_t value;
        // A fragment of the expected message, so the rest of the wording may change freely.
        const char *issue;
    } cases[] = {
        {"VOX on", RadioModel::ic7300, RadioFunction::vox, 1, "does not switch VOX on"},
        {"VOX any value", RadioModel::ic7300, RadioFunction::vox, 7, "does not switch VOX on"},
        {"tuner on", RadioModel::ic705, RadioFunction::tuner, 1, "IC-705 has no internal"},
        {"tuner off", RadioModel::ic705, RadioFunction::tuner, 0, "IC-705 has no internal"},
        {"tune", RadioModel::ic705, RadioFunction::tuner, 2, "IC-705 has no internal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings.setRigModel(c.model);
        // Both models are addressed at 94h, because the scripted radio speaks from there; an
        // IC-705 comes with A4h.
        settings.setCivAddress(0x94);
        auto &radio = connectAt(usbMode, in20Metres);
        QSignalSpy issue(&controller, &RadioController::panelIssueChanged);
        controller.setFunction(c.function, c.value);
        // The refusal comes before anything reaches the link, for switching the absent tuner off
        // as well as on.
        EXPECT_EQ(sentSince(), std::vector<Bytes>{});
        ASSERT_TRUE(controller.panelIssue());
        EXPECT_TRUE(controller.panelIssue()->contains(QString::fromUtf8(c.issue)))
            << controller.panelIssue()->toStdString();
        EXPECT_EQ(issue.count(), 1);
        // The radio has reported neither setting, so a value here would mean the refused request
        // had been shown as if it were done.
        EXPECT_EQ(controller.state().vox, std::nullopt);
        EXPECT_EQ(controller.state().tuner, std::nullopt);
        controller.clearPanelIssue();
        EXPECT_EQ(controller.panelIssue(), std::nullopt);
        // The next case needs a new connection, opened with its own model.
        controller.disconnect();
        (void)radio;
    }
}

// Tune shows tuning at once; while it tunes the tuner is read every cycle, so its end (on, or
// off when it found no match) shows within a cycle once the radio's earlier answers are stale.
TEST_F(FrontPanelTest, ATuneShowsTuningAndThenWhatTheTunerEndedWith) {
    auto &radio = connectAt(usbMode, in20Metres);
    controller.startTuning();
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0x1C, 0x01, 0x02}}));
    EXPECT_EQ(controller.state().tuner, 2);

    // Virtual time has stood still since the tune was sent, so this is also the moment its
    // suppression window starts.
    const auto tunedAt = clock.now();
    const auto tunerReads = [&] { return radio.sentWith(0x1C, 0x01).size(); };
    const auto readsBefore = tunerReads();
    // 720 ms in three spans of 240 ms; asking for two reads rather than three leaves room for
    // where in the cycle the tune began.
    clock.advance(3 * 240ms);
    EXPECT_GE(tunerReads() - readsBefore, 2U) << "every cycle while tuning";
    radio.push(radioFrame(0x1C, {0x01, 0x02}));
    EXPECT_EQ(controller.state().tuner, 2);

    // From the end of the window a report that differs from the value set is believed again, so
    // the tuner's result can replace 2.
    clock.advanceTo(tunedAt + CommandQueue::suppressionWindow);
    radio.push(radioFrame(0x1C, {0x01, 0x01})); // matched
    EXPECT_EQ(controller.state().tuner, 1);
    const auto readsDone = tunerReads();
    clock.advance(2 * 240ms);
    // An exact count works because 480 ms is short compared with a round of the slow settings,
    // where the tuner is still read.
    EXPECT_EQ(tunerReads(), readsDone) << "no longer every cycle once it is done";
}

TEST_F(FrontPanelTest, LongTextGoesInMessagesPacedByTheKeySpeed) {
    auto &radio = connectAt(cwMode, in20Metres);
    QSignalSpy sending(&controller, &RadioController::sendingMorseChanged);
    // Goes out in capitals and is split at a space. The first message has 25 characters; the third
    // callsign with its space would make it 32, so it moves whole to the second.
    controller.sendMorse(QStringLiteral("cq cq cq de oe1xyz oe1xyz oe1xyz k"));
    const std::string first = "CQ CQ CQ DE OE1XYZ OE1XYZ";
    const std::string second = "OE1XYZ K";
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{morseFrame(first)}));
    EXPECT_TRUE(controller.isSendingMorse());
    EXPECT_EQ(sending.count(), 1);
    // The radio's acceptance says the text was taken, not that it has been keyed, so the next
    // message still waits for the computed time.
    radio.push(radioFrame(0xFB, {}));

    // The keyer's time for the first at 20 wpm, and a word gap of seven 60 ms dots.
    const auto firstEnds = morseDuration(first, 20) + 420ms;
    // Stops one nanosecond early, so that the next step shows the second message leaving exactly
    // on time.
    pass(firstEnds - 1ns);
    EXPECT_EQ(sentSince().size(), 1U);
    pass(1ns);
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{morseFrame(first), morseFrame(second)}));

    // Text given while the keyer is busy waits for its turn.
    controller.sendMorse(QStringLiteral("tu"));
    EXPECT_EQ(sentSince().size(), 2U);
    pass(morseDuration(second, 20) + 420ms);
    EXPECT_EQ(sentSince().back(), morseFrame("TU"));
    pass(morseDuration("TU", 20) + 420ms);
    EXPECT_FALSE(controller.isSendingMorse());
    // One signal for the start and one for the end: moving from message to message, or adding
    // text, does not signal.
    EXPECT_EQ(sending.count(), 2);
    EXPECT_EQ(sentSince().size(), 3U);
}

TEST_F(FrontPanelTest, StopEndsTheKeyerAndDropsWhatWaits) {
    // CW-R counts as CW for the keyer, which this test covers along the way.
    auto &radio = connectAt(cwRMode, in20Metres);
    controller.sendMorse(QStringLiteral("CQ CQ CQ DE OE1XYZ OE1XYZ OE1XYZ K"));
    // One second in, the first message is still being keyed and the second is waiting.
    clock.advance(1s);
    controller.stopMorse();
    EXPECT_FALSE(controller.isSendingMorse());
    // 0xFF in place of text is the keyer's stop.
    EXPECT_EQ(sentSince().back(), (Bytes{0x17, 0xFF}));
    const auto stopped = sentSince().size();
    // By standard Morse timing the first message lasts 285 dots of 60 ms, 17.1 s, so the second
    // would have been due well within these 30 s.
    pass(30s);
    EXPECT_EQ(sentSince().size(), stopped) << "the second message never goes";
    controller.stopMorse();
    EXPECT_EQ(sentSince().size(), stopped + 1) << "the radio may still be keying: stop anyway";
    EXPECT_EQ(sentSince().back(), (Bytes{0x17, 0xFF}));
    (void)radio;
}

TEST_F(FrontPanelTest, TextIsRefusedOutsideCWOutsideTheBandsAndForCharactersTheKeyerLacks) {
    // The last row has characters the keyer can send as well, yet the whole text is refused. The
    // message names each missing character once, in order of appearance, though the at sign occurs
    // twice.
    const struct {
        const char *name;
        std::uint8_t mode;
        std::int64_t hertz;
        QString text;
        const char *issue;
    } cases[] = {
        {"in USB", usbMode, in20Metres, QStringLiteral("CQ"), "Select CW"},
        {"between 20 m and 17 m", cwMode, 15'000'000, QStringLiteral("CQ"),
         "inside an amateur band"},
        {"an at sign and a euro", cwMode, in20Metres, QStringLiteral("QTH @ 5\u20AC @"),
         "\u201C@\u201D, \u201C\u20AC\u201D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        connectAt(c.mode, c.hertz);
        controller.sendMorse(c.text);
        EXPECT_EQ(sentSince(), std::vector<Bytes>{});
        EXPECT_FALSE(controller.isSendingMorse());
        ASSERT_TRUE(controller.panelIssue());
        EXPECT_TRUE(controller.panelIssue()->contains(QString::fromUtf8(c.issue)))
            << controller.panelIssue()->toStdString();
        controller.disconnect();
    }
}

TEST_F(FrontPanelTest, ARefusedMessageEndsTheSending) {
    auto &radio = connectAt(cwMode, in20Metres);
    controller.sendMorse(QStringLiteral("CQ CQ CQ DE OE1XYZ OE1XYZ OE1XYZ K"));
    // Refuses the first message while the second is still queued.
    radio.push(radioFrame(0xFA, {}));
    EXPECT_FALSE(controller.isSendingMorse());
    ASSERT_TRUE(controller.panelIssue());
    EXPECT_TRUE(controller.panelIssue()->contains(QStringLiteral("didn't take the text")));
    pass(30s);
    // Just the refused message: the second was dropped, and no stop was sent either.
    EXPECT_EQ(sentSince().size(), 1U);
}

TEST_F(FrontPanelTest, ARefusedTuneIsToldAndAnAcceptedOneIsNot) {
    // Outside the bands on purpose: unlike text, a tune is still sent there, and the refusal comes
    // from the radio.
    auto &radio = connectAt(usbMode, 15'000'000);
    controller.startTuning();
    radio.push(radioFrame(0xFA, {}));
    ASSERT_TRUE(controller.panelIssue());
    EXPECT_TRUE(controller.panelIssue()->contains(QStringLiteral("didn't tune")));

    controller.clearPanelIssue();
    controller.startTuning();
    // The acceptance settles the tune, so the refusal that follows must not be blamed on it.
    radio.push(radioFrame(0xFB, {}));
    radio.push(radioFrame(0xFA, {})); // the answer to something else
    EXPECT_EQ(controller.panelIssue(), std::nullopt);
}

TEST_F(FrontPanelTest, DisconnectingStopsTheKeyer) {
    auto &radio = connectAt(cwMode, in20Metres);
    controller.sendMorse(QStringLiteral("CQ CQ CQ DE OE1XYZ OE1XYZ OE1XYZ K"));
    controller.disconnect();
    // The stop has to leave before the link closes, or the radio would go on keying text it
    // already holds.
    EXPECT_EQ(sentSince().back(), (Bytes{0x17, 0xFF}));
    EXPECT_FALSE(controller.isSendingMorse());
    (void)radio;
}

// The squelch's state is read every receiving cycle while the squelch can close, and the
// compression every transmitting one while the compressor works.
TEST_F(FrontPanelTest, FastMovingReadsFollowWhatTheyDependOn) {
    auto &radio = connectAt(usbMode, in20Metres);
    // Counts over the link's whole life, so the zero below covers the opening too, and later
    // checks need a difference.
    const auto readsOf = [&](std::uint8_t sub) { return radio.sentWith(0x15, sub).size(); };
    clock.advance(4 * 240ms);
    EXPECT_EQ(readsOf(0x01), 0U) << "an open squelch cannot close";
    // Level 100; above zero the squelch can close, which starts the reads of its state.
    radio.push(radioFrame(0x14, {0x03, 0x01, 0x00}));
    clock.advance(4 * 240ms);
    EXPECT_GE(readsOf(0x01), 3U);
    radio.push(radioFrame(0x15, {0x01, 0x01}));
    EXPECT_EQ(controller.state().squelchOpen, 1);

    radio.push(radioFrame(0x16, {0x44, 0x01}));
    radio.push(radioFrame(0x1C, {0x00, 0x01}));
    // Taken after the transmit report; the one read allowed below may belong to the cycle already
    // under way.
    const auto squelchReads = readsOf(0x01);
    clock.advance(4 * 240ms);
    EXPECT_GE(readsOf(0x14), 3U);
    EXPECT_LE(readsOf(0x01) - squelchReads, 1U) << "not while transmitting";
    radio.push(radioFrame(0x15, {0x14, 0x00, 0x80}));
    EXPECT_EQ(controller.state().compressionMeter, 80);
}

// The slow settings come round within two and a half seconds however many of the panel's
// apply: the longest rounds are CW and a voice mode with every switch on (and the squelch up,
// which adds its state to every cycle), on a model with a tuner. With the switches off a round
// takes 1.7 s.
TEST_F(FrontPanelTest, EverySlowSettingIsAskedForAgainWithinTwoAndAHalfSeconds) {
    const struct {
        const char *name;
        std::uint8_t mode;
        std::size_t settings; // in a round
    } cases[] = {{"CW", cwMode, 25}, {"USB", usbMode, 25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto &radio = connectAt(c.mode, in20Metres);
        // Noise blanker, noise reduction, manual notch and compressor.
        for (const std::uint8_t sub : {0x22, 0x40, 0x48, 0x44})
            radio.push(radioFrame(0x16, {sub, 0x01}));
        radio.push(radioFrame(0x16, {0x47, 0x01}));       // semi break-in
        radio.push(radioFrame(0x14, {0x03, 0x00, 0x80})); // the squelch up
        const auto start = clock.now();
        pass(10s);
        // Keyed by the request's bytes as text: GCC 12 misreads comparing byte vectors here.
        std::map<std::string, std::vector<MonotonicTime>> reads;
        // The request is the command with its payload, so 14 03 and 14 0C count as separate
        // settings. What is read outside the slow round is left out: the scope, the frequency, the
        // transmit state and the meters. The tuner, 1C 01, stays in.
        for (auto i = from; i < radio.sent.size(); ++i) {
            const auto &frame = radio.sent[i].frame;
            Bytes request{frame.command};
            request.insert(request.end(), frame.payload.begin(), frame.payload.end());
            if (frame.command != 0x27 && frame.command != 0x03 && request != Bytes{0x1C, 0x00} &&
                frame.command != 0x15)
                reads[std::string(request.begin(), request.end())].push_back(radio.sent[i].at);
        }
        // Exact, so a setting that joins or leaves the round must be matched in the table.
        EXPECT_EQ(reads.size(), c.settings);
        for (const auto &[request, times] : reads) {
            SCOPED_TRACE(::testing::PrintToString(Bytes(request.begin(), request.end())));
            // Ten seconds at 2.5 s a round give four reads; stopping here also keeps times.back()
            // from meeting an empty list.
            ASSERT_GE(times.size(), 4U);
            // The first round may start before the switches were reported.
            for (std::size_t i = 2; i < times.size(); ++i)
                EXPECT_LE(times[i] - times[i - 1], 2500ms);
            // Catches a setting that is no longer asked for: reads at 2, 4, 6 and 7.4 s have short
            // gaps, but the 2.6 s left until the end fail.
            EXPECT_LE(start + 10s - times.back(), 2500ms);
        }
        controller.disconnect();
    }
}

} // namespace
} // namespace orvane::testing
