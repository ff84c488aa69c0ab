// The shared radio line in virtual time: two scripted clients and the session's own polls on a
// scripted radio that answers in order after a delay, a client that never reads, one that goes
// while keyed, a radio that misses a request, and the frames that would key past the rules.

#include "CivMultiplexerFixture.h"

namespace orvane::testing {
namespace {

// The two clients send from different addresses, E0 and E1, so answersOf() can check that each
// answer returns to the address its request came from. The radio itself hears only E0, so that
// return address has to be restored on the way back.
TEST_F(CivMultiplexerTest, InterleavedClientsEachGetTheAnswersToTheirOwnRequestsInOrder) {
    auto &first = addReader();
    auto &second = addReader();
    const auto start = clock.now();
    // The session polls every 40 ms throughout; the clients' requests come in bursts between.
    std::vector<std::uint8_t> ownPolls;
    // A placeholder that fixes the variable's type: pollEvery needs pollTimer to capture, and the
    // real timer needs pollEvery to call. The real one replaces it before the first pollEvery(),
    // so no re-arm lands on the empty callback.
    auto pollTimer = clock.makeTimer([] {});
    std::function<void()> pollEvery = [&] {
        poll(0x03);
        ownPolls.push_back(0x03);
        pollTimer->start(clock.now() + 40ms);
    };
    pollTimer = clock.makeTimer([&] { pollEvery(); });
    pollEvery();
    Bytes burst = frameOf(radio, 0xE0, {0x04});
    append(burst, frameOf(radio, 0xE0, {0x14, 0x01}));
    mux.clientBytes(first.id, burst);
    mux.clientBytes(second.id, frameOf(radio, 0xE1, {0x15, 0x02}));
    clock.advance(5ms);
    mux.clientBytes(first.id, frameOf(radio, 0xE0, {0x1A, 0x05, 0x00, 0x71}));
    mux.clientBytes(second.id, frameOf(radio, 0xE1, {0x16, 0x02}));
    clock.advanceTo(start + 1s);
    pollTimer->cancel();
    clock.advance(1s);

    EXPECT_EQ(
        answersOf(first.frames, 0xE0),
        (std::vector<Bytes>{{0x04, 0xAA}, {0x14, 0x01, 0xAA}, {0x1A, 0x05, 0x00, 0x71, 0xAA}}));
    EXPECT_EQ(answersOf(second.frames, 0xE1),
              (std::vector<Bytes>{{0x15, 0x02, 0xAA}, {0x16, 0x02, 0xAA}}));
    for (const auto &frame : session)
        EXPECT_EQ(frame.command, 0x03) << "the session hears only the answers to its own polls";
    // One poll every 40 ms for 1 s makes about 25 tries; the bound of 10 leaves room for those
    // that yielded to a client's request.
    EXPECT_GE(session.size(), 10U) << "the session's polls went on beside the clients";
    EXPECT_EQ(heard, 5) << "a client's answer counts as the radio heard";
    EXPECT_EQ(radioLine.maxWaiting, 1U)
        << "a client's request goes on the line only once nothing else waits for an answer";
    for (const auto &frame : radioLine.heard)
        EXPECT_EQ(frame.from, 0xE0) << "the radio answers our address, whoever asked";
}

TEST_F(CivMultiplexerTest, WithoutClientsTheSessionsFramesGoAtOnceAndItsAnswersComeBack) {
    poll(0x03);
    poll(0x1C);
    mux.sendOwn(frameOf(radio, 0xE0, {0x05, 1, 2, 3, 4, 0}), CivMultiplexer::Own::command);
    // All three are counted before the clock moves, so none can have waited for an answer. The
    // radio then answers them one after another, at 8, 16 and 24 ms.
    EXPECT_EQ(radioLine.heard.size(), 3U) << "nothing waits for an answer without clients";
    clock.advance(1s);
    EXPECT_EQ(session.size(), 3U);
}

TEST_F(CivMultiplexerTest, WhileAClientsRequestIsOutThePollsYieldAndCommandsWaitBehindIt) {
    auto &client = addReader();
    poll(0x03);
    clock.advance(ScriptedRadio::answerDelay);
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x04}));
    ASSERT_TRUE(mux.isLineHeld());
    clock.advance(1ms);
    poll(0x03);
    mux.sendOwn(frameOf(radio, 0xE0, {0x06, 0x01}), CivMultiplexer::Own::command);
    EXPECT_EQ(radioLine.heard.size(), 2U) << "only the client's request is on the line";
    // The clock goes from 9 ms to 17 ms: the client's request went out at 8 ms, so its answer
    // comes at 16 ms and releases the waiting command in the same moment.
    clock.advance(ScriptedRadio::answerDelay);
    ASSERT_EQ(client.frames.size(), 1U);
    ASSERT_EQ(radioLine.heard.size(), 3U) << "the waiting command went as the answer came";
    EXPECT_EQ(radioLine.heard[2].command, 0x06) << "the yielded poll was not sent late";
}

// The counterpart of the yielding poll above: once ownPollShare has passed since the last poll
// went out, the next one is kept and sent instead of dropped, so busy clients cannot starve the
// session's own reading.
TEST_F(CivMultiplexerTest, APollOverdueByItsShareGoesRightAfterTheClientsRequest) {
    auto &client = addReader();
    radioLine.ignored = {0x04};
    poll(0x03);
    clock.advance(CivMultiplexer::ownPollShare);
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x04}));
    ASSERT_TRUE(mux.isLineHeld());
    poll(0x03);
    EXPECT_EQ(radioLine.heard.back().command, 0x04) << "it waits behind the client's request";
    clock.advance(CivMultiplexer::replyTimeout);
    EXPECT_EQ(radioLine.heard.back().command, 0x03) << "but goes as soon as the line is free";
}

TEST_F(CivMultiplexerTest, ARequestTheRadioMissesFreesTheLineAfterTheTimeOut) {
    auto &client = addReader();
    radioLine.ignored = {0x04};
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x04}));
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x03}));
    // One nanosecond short of the limit, then exactly on it: the request is given up at
    // replyTimeout, not some time after it.
    clock.advance(CivMultiplexer::replyTimeout - 1ns);
    EXPECT_TRUE(mux.isLineHeld());
    EXPECT_EQ(radioLine.heard.size(), 1U) << "the next request waits out the first";
    clock.advance(1ns);
    ASSERT_EQ(radioLine.heard.size(), 2U);
    EXPECT_EQ(radioLine.heard[1].command, 0x03);
    clock.advance(ScriptedRadio::answerDelay);
    EXPECT_EQ(answersOf(client.frames, 0xE0), (std::vector<Bytes>{{0x03, 0xAA}}))
        << "the missed request is answered by nothing";
}

TEST_F(CivMultiplexerTest, AClientRequestWaitsForTheSessionsUnansweredOnesUpToTheirLimit) {
    auto &client = addReader();
    radioLine.ignored = {0x15};
    poll(0x15);
    clock.advance(1ms);
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x04}));
    // 1 ms has passed already, so this stops at ownAnswerWait - 1 ms and the next step lands on
    // the limit. The wait thus counts from when the session's poll went out, not from when the
    // client asked.
    clock.advance(CivMultiplexer::ownAnswerWait - 2ms);
    EXPECT_EQ(radioLine.heard.size(), 1U) << "the radio's next answer would be the session's";
    clock.advance(1ms);
    ASSERT_EQ(radioLine.heard.size(), 2U) << "an answer so late is not coming";
    clock.advance(ScriptedRadio::answerDelay);
    EXPECT_EQ(client.frames.size(), 1U);
}

TEST_F(CivMultiplexerTest, AClientThatNeverReadsKeepsItsBacklogBoundedAndDelaysNobody) {
    // The callback does nothing, so takeOutput() is never called for this client and its output
    // stays in the multiplexer.
    const auto silent = mux.addClient(true, [] {});
    auto &reader = addReader();
    // A flood of requests and, meanwhile, a flood of reports.
    Bytes flood;
    for (int i = 0; i < 500; ++i)
        append(flood, frameOf(radio, 0xE0, {0x03}));
    mux.clientBytes(silent, flood);
    for (int i = 0; i < 2000; ++i)
        mux.radioFrame({.to = 0x00, .from = radio, .command = 0x00, .payload = {1, 2, 3, 4, 5}});
    EXPECT_LE(mux.unread(silent), CivMultiplexer::maxUnread);
    mux.clientBytes(reader.id, frameOf(radio, 0xE0, {0x04}));
    poll(0x03);
    // Requests go out one at a time, 8 ms each, so draining the longest allowed queue takes
    // maxWaitingRequests times 8 ms; the extra second leaves room for the rest.
    clock.advance(CivMultiplexer::maxWaitingRequests * ScriptedRadio::answerDelay + 1s);
    EXPECT_LE(mux.unread(silent), CivMultiplexer::maxUnread);
    EXPECT_EQ(std::count_if(radioLine.heard.begin(), radioLine.heard.end(),
                            [](const CIVFrame &f) { return f.command == 0x03; }),
              static_cast<std::ptrdiff_t>(CivMultiplexer::maxWaitingRequests) + 1)
        << "a client's requests beyond what may wait are dropped";
    ASSERT_FALSE(reader.frames.empty());
    // Only the last frame is looked at, since the reader also got the reports, whose address 00
    // would fail the check in answersOf().
    EXPECT_EQ(answersOf({reader.frames.back()}, 0xE0), (std::vector<Bytes>{{0x04, 0xAA}}));
}

TEST_F(CivMultiplexerTest, ReportsReachEveryoneTheWaveformOnlyTheSessionAndEchoesWhoAsks) {
    auto &echoed = addReader(true);
    auto &plain = addReader(false);
    const CIVFrame report{.to = 0x00, .from = radio, .command = 0x00, .payload = {0, 0, 7, 14, 0}};
    const CIVFrame waveform{.to = 0xE0, .from = radio, .command = 0x27, .payload = {0x00, 1}};
    mux.radioFrame(report);
    mux.radioFrame(waveform);
    EXPECT_EQ(session, (std::vector<CIVFrame>{report, waveform}));
    EXPECT_EQ(plain.frames, std::vector<CIVFrame>{report});
    const CIVFrame request{.to = radio, .from = 0xE0, .command = 0x03, .payload = {}};
    mux.clientBytes(echoed.id, frameOf(radio, 0xE0, {0x03}));
    mux.clientBytes(plain.id, frameOf(radio, 0xE0, {0x03}));
    // The clock has not moved since the requests, so the radio's answers are still outstanding:
    // the second frame can only be the echo.
    EXPECT_EQ(echoed.frames, (std::vector<CIVFrame>{report, request}))
        << "its frame comes back at once, as on the radio's USB line";
    EXPECT_EQ(plain.frames.size(), 1U);
}

// The key sent to 00 is checked both ways: it must neither reach the radio nor start the session's
// key handler. The last frame lacks its closing FD, so it does not count as a request yet and is
// neither sent nor answered.
TEST_F(CivMultiplexerTest, FramesForAnotherAddressOrForEveryoneNeverReachTheLine) {
    auto &client = addReader();
    mux.clientBytes(client.id, frameOf(0x98, 0xE0, {0x03}));
    mux.clientBytes(client.id, frameOf(0x00, 0xE0, {0x1C, 0x00, 0x01}));
    mux.clientBytes(client.id, Bytes{0xFE, 0xFE, radio, 0xE0, 0x05, 0x01}); // no end yet
    clock.advance(1s);
    EXPECT_TRUE(radioLine.heard.empty());
    EXPECT_EQ(key.keys, 0);
    EXPECT_TRUE(client.frames.empty());
}

// One case of the suite: `body` is the command byte and its payload, and `name` becomes the end of
// the test's name, so it must be unique and hold only letters, digits or underscores.
struct RefusedFrame {
    const char *name;
    Bytes body;
};

class KeyingFrames : public CivMultiplexerTest,
                     public ::testing::WithParamInterface<RefusedFrame> {};

// The radio heard nothing, so the FA must come from the multiplexer itself. The key count stays 0
// because these frames are refused outright, not passed on to the session as a program's key.
TEST_P(KeyingFrames, AreAnsweredNGAndNeverReachTheRadio) {
    auto &client = addReader();
    mux.clientBytes(client.id, frameOf(radio, 0xE0, GetParam().body));
    clock.advance(1s);
    EXPECT_TRUE(radioLine.heard.empty());
    EXPECT_EQ(answersOf(client.frames, 0xE0), std::vector<Bytes>{{0xFA}});
    EXPECT_EQ(key.keys, 0);
}

INSTANTIATE_TEST_SUITE_P(Transmitting, KeyingFrames,
                         ::testing::Values(RefusedFrame{"cwText", {0x17, 0x43, 0x51}},
                                           RefusedFrame{"tunerTune", {0x1C, 0x01, 0x02}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The scripted handler only counts the key and sends nothing, so the one frame the radio hears in
// the first 100 ms is the other client's 04. The 03 sent together with the key keeps its place
// behind it, which gives the order FB, then the answer to 03.
TEST_F(CivMultiplexerTest, AKeyIsAnsweredOnceTheSessionSettlesItAndLaterRequestsWaitBehindIt) {
    auto &client = addReader();
    auto &other = addReader();
    key.standing = Answer::pending;
    Bytes frames = frameOf(radio, 0xE0, {0x1C, 0x00, 0x01});
    append(frames, frameOf(radio, 0xE0, {0x03}));
    mux.clientBytes(client.id, frames);
    mux.clientBytes(other.id, frameOf(radio, 0xE0, {0x04}));
    EXPECT_EQ(key.keys, 1);
    clock.advance(100ms);
    EXPECT_TRUE(client.frames.empty()) << "no answer while the radio has not taken the key";
    EXPECT_EQ(other.frames.size(), 1U) << "another client is not held up by the key";
    ASSERT_EQ(radioLine.heard.size(), 1U) << "the key's client sends nothing more meanwhile";
    key.standing = Answer::accepted;
    mux.keyChanged();
    clock.advance(100ms);
    EXPECT_EQ(answersOf(client.frames, 0xE0), (std::vector<Bytes>{{0xFB}, {0x03, 0xAA}}));
}

TEST_F(CivMultiplexerTest, AClientsPendingKeyAsksTheRadioRightAfterTheKeyGoes) {
    auto &client = addReader();
    key.standing = Answer::pending;
    sendsKey = true; // the session keys at once
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}));
    const auto later = radioLine.heard.size();
    mux.sendOwn(frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}), CivMultiplexer::Own::command);
    ASSERT_EQ(radioLine.heard.size(), later + 2) << "the session's key after the rest";
    for (const auto at : {std::size_t{0}, later}) {
        EXPECT_EQ(radioLine.heard[at].payload, (Bytes{0x00, 0x01}));
        EXPECT_EQ(radioLine.heard[at + 1].command, 0x1C);
        EXPECT_EQ(radioLine.heard[at + 1].payload, Bytes{0x00})
            << "whether it transmits, asked at once";
    }
    key.standing = Answer::accepted;
    mux.keyChanged();
    mux.sendOwn(frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}), CivMultiplexer::Own::command);
    EXPECT_EQ(radioLine.heard.size(), later + 3) << "nothing more once no key is awaited";
    EXPECT_EQ(answersOf(client.frames, 0xE0), std::vector<Bytes>{{0xFB}});
}

// A key can fail in three ways here: refused by the handler, ended while pending, or cut off by
// reset(). The clock never moves, so each FA is given within the call that settles the key, and
// the client is not left waiting.
TEST_F(CivMultiplexerTest, AKeyRefusedOrLostAnswersNG) {
    auto &client = addReader();
    key.startAnswer = Answer::refused;
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}));
    key.startAnswer = Answer::pending;
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}));
    key.standing = Answer::refused; // the watchdog ended it before the radio confirmed
    mux.keyChanged();
    mux.clientBytes(client.id, frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}));
    mux.reset(); // the connection ended with the key still pending
    EXPECT_EQ(answersOf(client.frames, 0xE0), (std::vector<Bytes>{{0xFA}, {0xFA}, {0xFA}}));
}

// The unkey count tells who held the key: 1 after the keyed client goes, 2 after the explicit
// unkey by `again`, and still 2 when the last two clients leave, since neither holds a key by
// then.
TEST_F(CivMultiplexerTest, AClientThatGoesWhileKeyedUnkeysTheRadioAndOnlyThen) {
    auto &keyer = addReader();
    auto &bystander = addReader();
    key.startAnswer = Answer::accepted;
    key.standing = Answer::accepted;
    mux.clientBytes(keyer.id, frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}));
    EXPECT_EQ(answersOf(keyer.frames, 0xE0), std::vector<Bytes>{{0xFB}});
    mux.removeClient(bystander.id);
    EXPECT_EQ(key.unkeys, 0) << "only the client that keyed releases the key by going";
    mux.removeClient(keyer.id);
    EXPECT_EQ(key.unkeys, 1);

    // A client whose key was released, by itself or by the operator, unkeys nothing by going.
    auto &again = addReader();
    mux.clientBytes(again.id, frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}));
    mux.clientBytes(again.id, frameOf(radio, 0xE0, {0x1C, 0x00, 0x00}));
    EXPECT_EQ(answersOf(again.frames, 0xE0), (std::vector<Bytes>{{0xFB}, {0xFB}}));
    EXPECT_EQ(key.unkeys, 2);
    auto &operatorReleased = addReader();
    mux.clientBytes(operatorReleased.id, frameOf(radio, 0xE0, {0x1C, 0x00, 0x01}));
    // The key ends elsewhere: after keyChanged() finds it refused, this client no longer counts as
    // the one that keyed.
    key.standing = Answer::refused;
    mux.keyChanged();
    mux.removeClient(again.id);
    mux.removeClient(operatorReleased.id);
    EXPECT_EQ(key.unkeys, 2);
}

TEST_F(CivMultiplexerTest, TheSessionHearsOfEveryClientSettingTheRadioTookAndNoOther) {
    auto &client = addReader();
    mux.clientBytes(client.id, frameOf(radio, 0xE1, {0x06, 0x03, 0x01}));
    // Stops 1 ns before the scripted answer, which would repeat the request and add AA. The clock
    // is not moved again, so that answer never arrives and the frames put in by hand are the only
    // ones.
    clock.advance(ScriptedRadio::answerDelay - 1ns);
    EXPECT_TRUE(taken.empty()) << "not before the radio took it";
    // The scripted radio answers with the request's own bytes: here it answers FB and FA.
    mux.radioFrame({.to = 0xE0, .from = radio, .command = 0xFB, .payload = {}});
    const CIVFrame modeSet{.to = radio, .from = 0xE1, .command = 0x06, .payload = {0x03, 0x01}};
    EXPECT_EQ(taken, std::vector<CIVFrame>{modeSet});
    mux.clientBytes(client.id, frameOf(radio, 0xE1, {0x06, 0x07, 0x01}));
    // This FA settles the second mode set; had that set been reported, `taken` would hold three
    // entries at the end.
    mux.radioFrame({.to = 0xE0, .from = radio, .command = 0xFA, .payload = {}});
    mux.clientBytes(client.id, frameOf(radio, 0xE1, {0x01, 0x00, 0x01}));
    const CIVFrame announced{.to = radio, .from = 0xE1, .command = 0x01, .payload = {0x00, 0x01}};
    EXPECT_EQ(taken, (std::vector<CIVFrame>{modeSet, announced}))
        << "a refusal is no setting; an announcement has no answer to wait for";
}

// The radio does not answer 00 and 01, so if either held the line, the 03 behind it would be stuck
// for a whole replyTimeout. All three are counted before the clock moves, which shows that the 03
// did not wait.
TEST_F(CivMultiplexerTest, QuietSetsGoWithoutHoldingTheLine) {
    auto &client = addReader();
    Bytes frames = frameOf(radio, 0xE0, {0x00, 0x00, 0x40, 0x07, 0x14, 0x00});
    append(frames, frameOf(radio, 0xE0, {0x01, 0x01, 0x01}));
    append(frames, frameOf(radio, 0xE0, {0x03}));
    mux.clientBytes(client.id, frames);
    EXPECT_EQ(radioLine.heard.size(), 3U);
    clock.advance(1s);
    EXPECT_EQ(answersOf(client.frames, 0xE0), (std::vector<Bytes>{{0x03, 0xAA}}));
}

} // namespace
} // namespace orvane::testing
