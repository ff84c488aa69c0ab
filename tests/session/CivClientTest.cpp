// A CI-V client on the controller's own line, in virtual time on a scripted radio: its key is a
// program's key with the transmit rules and the watchdog, its read is answered to it alone, and
// it unkeys the radio by going.

#include "ScopeSweep.h"
#include "SessionFixture.h"

#include "session/CivMultiplexerReads.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

const Bytes keyFrame{0x1C, 0x00, 0x01};
const Bytes unkeyFrame{0x1C, 0x00, 0x00};

class CivClientTest : public SessionTest {
protected:
    /// Connected over USB, the radio in `mode`, and one client that takes its answers.
    void connectWithClient(std::uint8_t mode) {
        auto &radio = connectAndOpen();
        radio.enablesTransmitAudio = false; // as over USB
        // The receive audio starts with the connection and asks for the microphone first.
        if (!audio.permissions.empty())
            audio.answerPermission(true);
        if (!audio.captures.empty())
            audio.completeCapture();
        audio.completePlayer();
        radio.push(radioFrame(0x04, {mode, 0x01}));
        radio.push(radioFrame(0x1A, {0x06, 0x00, 0x00}));
        client = controller.civClients().addClient(false, [this] {
            for (const auto &frame :
                 parser.parse(controller.civClients().takeOutput(client, 1 << 16)))
                answers.push_back(bodyOf(frame));
        });
    }
    static Bytes bodyOf(const CIVFrame &frame) {
        Bytes body{frame.command};
        body.insert(body.end(), frame.payload.begin(), frame.payload.end());
        return body;
    }
    void send(const Bytes &body) {
        Bytes frame{0xFE, 0xFE, 0x94, 0xE0};
        frame.insert(frame.end(), body.begin(), body.end());
        frame.push_back(0xFD);
        controller.civClients().clientBytes(client, frame);
    }
    /// The radio reports it transmits (or not) every 250 ms for `total`.
    void radioReports(Duration total, bool transmitting) {
        const auto until = clock.now() + total;
        while (clock.now() + 250ms <= until) {
            link().push(radioFrame(0x1C, {0x00, std::uint8_t(transmitting ? 1 : 0)}));
            clock.advance(250ms);
        }
        clock.advanceTo(until);
    }
    /// The radio takes the session's settings sent since the last call, as a radio answers each
    /// at once: a client's set waits for the session's.
    void answerSessionSets() {
        const auto &sent = link().sent;
        for (; setsAnswered < sent.size(); ++setsAnswered) {
            const auto &frame = sent[setsAnswered].frame;
            if (frame.command > 0x01 && !isCivRead(frame))
                link().push(radioFrame(0xFB, {}));
        }
    }
    std::size_t keysSentSince(std::size_t from, const Bytes &key) {
        const auto sent = commandsSent(link(), from);
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), key));
    }

    CivMultiplexer::ClientId client = 0;
    std::size_t setsAnswered = 0;
    CIVParser parser;
    std::vector<Bytes> answers;
};

TEST_F(CivClientTest, AClientsKeyIsAProgramsKeyWatchedAndReleasedLikeOne) {
    connectWithClient(0x01);
    auto from = sentSoFar();
    send(keyFrame);
    EXPECT_TRUE(controller.isTransmitRequested());
    EXPECT_EQ(keysSentSince(from, keyFrame), 1U) << "the session's own key went out";
    EXPECT_TRUE(answers.empty()) << "no answer before the radio transmits";
    radioReports(250ms, true);
    EXPECT_EQ(answers, std::vector<Bytes>{{0xFB}});

    // The watchdog ends it after three minutes; the next key waits for an unkey.
    radioReports(TransmitControl::transmitLimit, true);
    EXPECT_FALSE(controller.isTransmitRequested());
    answers.clear();
    send(keyFrame);
    EXPECT_EQ(answers, std::vector<Bytes>{{0xFA}});
    EXPECT_FALSE(controller.isTransmitRequested());
    send(unkeyFrame);
    send(keyFrame);
    radioReports(TransmitControl::rekeyPause + 250ms, true);
    EXPECT_EQ(answers, (std::vector<Bytes>{{0xFA}, {0xFB}, {0xFB}}));

    // Gone while keyed: the radio is unkeyed.
    from = sentSoFar();
    controller.civClients().removeClient(client);
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(keysSentSince(from, unkeyFrame), 1U);
}

TEST_F(CivClientTest, AKeyInAModeWithoutComputerAudioIsRefusedAndTouchesNothing) {
    connectWithClient(0x03);
    const auto from = sentSoFar();
    send(keyFrame);
    EXPECT_EQ(answers, std::vector<Bytes>{{0xFA}});
    EXPECT_FALSE(controller.isTransmitRequested());
    EXPECT_EQ(controller.transmitIssue(), std::nullopt) << "the operator's window is left alone";
    EXPECT_EQ(commandsSent(link(), from), std::vector<Bytes>{});
}

// A program set CW and keyed at once: the mode the poll loop had last read was still USB, and
// the radio keyed in CW outside the program key's rules.
TEST_F(CivClientTest, AModeTheClientSetJudgesItsNextKeyBeforeThePollsReadItBack) {
    connectWithClient(0x01);
    struct ModeSet {
        const char *name;
        Bytes request;
    };
    for (const auto &set :
         {ModeSet{"06", {0x06, 0x03}}, ModeSet{"06 with filter", {0x06, 0x03, 0x02}},
          ModeSet{"26 00", {0x26, 0x00, 0x03, 0x00, 0x01}},
          ModeSet{"01 announced", {0x01, 0x03, 0x01}}}) {
        SCOPED_TRACE(set.name);
        link().push(radioFrame(0x04, {0x01, 0x01})); // back in USB, as read by a poll
        link().push(radioFrame(0x03, {0x00, 0x00, 0x20, 0x14, 0x00}));
        clock.advance(CivMultiplexer::ownAnswerWait);
        answerSessionSets();
        answers.clear();
        send(set.request);
        clock.advance(CivMultiplexer::ownAnswerWait);
        if (set.request[0] != 0x01)
            link().push(radioFrame(0xFB, {}));
        EXPECT_EQ(controller.state().modeCode, 0x03);
        const auto from = sentSoFar();
        send(keyFrame);
        EXPECT_EQ(answers.back(), Bytes{0xFA});
        EXPECT_EQ(keysSentSince(from, keyFrame), 0U);
    }
}

// A station program tunes through its driver's own form of the frequency and mode: a rigctl
// program or the window read the change at once, not a poll cycle later.
TEST_F(CivClientTest, WhatAClientSetInAnyFormIsTheSessionsPictureOnceTheRadioTookIt) {
    connectWithClient(0x01);
    struct Set {
        const char *name;
        Bytes request;
        std::optional<std::int64_t> RadioState::*field;
        std::int64_t value;
    };
    for (const auto &set : {
             Set{"05", {0x05, 0x00, 0x40, 0x07, 0x07, 0x00}, &RadioState::frequency, 7'074'000},
             Set{"00 announced",
                 {0x00, 0x00, 0x60, 0x13, 0x10, 0x00},
                 &RadioState::frequency,
                 10'136'000},
             Set{"25 00",
                 {0x25, 0x00, 0x00, 0x50, 0x07, 0x07, 0x00},
                 &RadioState::frequency,
                 7'075'000},
             Set{"25 01",
                 {0x25, 0x01, 0x00, 0x10, 0x21, 0x14, 0x00},
                 &RadioState::otherFrequency,
                 14'211'000},
             Set{"26 01 whole", {0x26, 0x01, 0x03, 0x00, 0x02}, &RadioState::otherModeCode, 0x03},
         }) {
        SCOPED_TRACE(set.name);
        clock.advance(CivMultiplexer::ownAnswerWait);
        answerSessionSets();
        send(set.request);
        clock.advance(CivMultiplexer::ownAnswerWait);
        if (set.request[0] > 0x01)
            link().push(radioFrame(0xFB, {}));
        EXPECT_EQ(controller.state().*set.field, set.value);
    }
}

TEST_F(CivClientTest, AClientsReadIsAnsweredToItAndLeavesTheSessionsPictureAlone) {
    connectWithClient(0x01);
    link().push(radioFrame(0x03, {0x00, 0x00, 0x20, 0x14, 0x00})); // the session's poll's answer
    ASSERT_EQ(controller.state().frequency, 14'200'000);
    // The session's next poll goes unanswered here: the read waits it out (the polls yield to it
    // meanwhile), then goes alone.
    clock.advance(PollLoop::pollInterval);
    const auto pollAt = clock.now();
    const auto from = link().sent.size();
    send({0x03});
    clock.advanceTo(pollAt + CivMultiplexer::ownAnswerWait - 1ns);
    EXPECT_EQ(link().sent.size(), from);
    clock.advance(1ns);
    ASSERT_EQ(link().sent.size(), from + 1);
    EXPECT_EQ(link().sent.back().frame.command, 0x03);
    link().push(radioFrame(0x03, {0x00, 0x40, 0x07, 0x07, 0x00}));
    EXPECT_EQ(answers, (std::vector<Bytes>{{0x03, 0x00, 0x40, 0x07, 0x07, 0x00}}));
    EXPECT_EQ(controller.state().frequency, 14'200'000);
}

// A program with its own Icom driver turned on the scope's output and waited for sweeps that
// only the session was given.
TEST_F(CivClientTest, AClientThatTurnedOnTheScopesOutputGetsTheSweepsBesideTheSessionsScope) {
    connectWithClient(0x01);
    QSignalSpy rows(&controller.waterfall(), &Waterfall::imageChanged);
    answerSessionSets();
    send({0x27, 0x11, 0x01});
    clock.advance(CivMultiplexer::ownAnswerWait);
    ASSERT_EQ(link().sent.back().frame.command, 0x27) << "its turning on reached the radio";
    link().push(radioFrame(0xFB, {}));
    ASSERT_EQ(answers, std::vector<Bytes>{{0xFB}});
    answers.clear();

    const auto division = sweep(true, 14'074'000, 25'000);
    link().push(division);
    clock.advance(30ms);
    link().push(division);
    EXPECT_EQ(rows.count(), 2) << "the session's own scope as ever";
    const Bytes body(division.begin() + 4, division.end() - 1);
    EXPECT_EQ(answers, (std::vector<Bytes>{body, body}));
}

} // namespace
} // namespace orvane::testing
