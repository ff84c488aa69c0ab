// The shared radio line in virtual time: two scripted clients and the session's own polls on a
// scripted radio that answers in order after a delay, a client that never reads, one that goes
// while keyed, a radio that misses a request, and the frames that would key past the rules.

#include "session/CivMultiplexer.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using Answer = CivMultiplexer::KeyAnswer;

constexpr std::uint8_t radio = 0x94;

void append(Bytes &bytes, const Bytes &tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
}

Bytes frameOf(std::uint8_t to, std::uint8_t from, Bytes body) {
    Bytes bytes = {0xFE, 0xFE, to, from};
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.push_back(0xFD);
    return bytes;
}

/// A radio on the line: answers each frame addressed to it, in order, `answerDelay` after the
/// last answer or the frame's arrival, with the frame's own command and payload followed by 0xAA
/// (so each answer names its request); 00 and 01 sets go unanswered, as a radio's do. Frames in
/// `ignored` get no answer, as from a radio that missed them; commands in `taken` and `refused`
/// are answered FB and FA, and those in `slow` after their own delay.
struct ScriptedRadio {
    static constexpr auto answerDelay = 8ms;

    explicit ScriptedRadio(ManualClock &clock)
        : clock(clock)
        , timer(clock.makeTimer([this] { answerNext(); })) {}

    void take(const Bytes &bytes) {
        for (const auto &frame : parser.parse(bytes)) {
            heard.push_back(frame);
            if (frame.to != radio || frame.command <= 0x01 || ignored.contains(frame.command))
                continue;
            waiting.push_back(frame);
            if (!timer->isActive())
                timer->start(clock.now() + delayFor(frame));
        }
        maxWaiting = std::max(maxWaiting, waiting.size());
    }
    void answerNext() {
        const auto request = waiting.front();
        waiting.pop_front();
        CIVFrame reply{.to = request.from,
                       .from = radio,
                       .command = request.command,
                       .payload = request.payload};
        reply.payload.push_back(0xAA);
        if (taken.contains(request.command) || refused.contains(request.command))
            reply = {.to = request.from,
                     .from = radio,
                     .command = std::uint8_t(taken.contains(request.command) ? 0xFB : 0xFA),
                     .payload = {}};
        if (!waiting.empty())
            timer->start(clock.now() + delayFor(waiting.front()));
        mux->radioFrame(reply);
    }
    Duration delayFor(const CIVFrame &frame) const {
        const auto found = slow.find(frame.command);
        return found == slow.end() ? Duration(answerDelay) : found->second;
    }

    ManualClock &clock;
    CivMultiplexer *mux = nullptr;
    CIVParser parser;
    std::vector<CIVFrame> heard;
    std::deque<CIVFrame> waiting;
    std::size_t maxWaiting = 0;
    std::set<std::uint8_t> ignored;
    std::set<std::uint8_t> taken;
    std::set<std::uint8_t> refused;
    std::map<std::uint8_t, Duration> slow;
    std::unique_ptr<Timer> timer;
};

/// The session's key as the tests set it: what a key answers, and where it stands afterwards.
struct ScriptedKey {
    Answer startAnswer = Answer::pending;
    Answer standing = Answer::refused;
    int keys = 0;
    int unkeys = 0;
};

class CivMultiplexerTest : public ::testing::Test {
protected:
    CivMultiplexerTest() {
        radioLine.mux = &mux;
        mux.setRadioAddress(radio);
    }

    /// A client that takes its answers as they come, frame by frame.
    struct Reader {
        CivMultiplexer::ClientId id = 0;
        CIVParser parser;
        std::vector<CIVFrame> frames;
    };
    Reader &addReader(bool wantsEchoes = false) {
        return addReader(CivMultiplexer::ClientOptions{.wantsEchoes = wantsEchoes});
    }
    Reader &addReader(CivMultiplexer::ClientOptions options) {
        auto reader = std::make_unique<Reader>();
        Reader *raw = reader.get();
        raw->id = mux.addClient(options, [this, raw] {
            for (const auto &frame : raw->parser.parse(mux.takeOutput(raw->id, 1 << 20)))
                raw->frames.push_back(frame);
        });
        readers.push_back(std::move(reader));
        return *raw;
    }

    void poll(std::uint8_t command) {
        mux.sendOwn(frameOf(radio, 0xE0, {command}), CivMultiplexer::Own::poll);
    }

    ManualClock clock;
    ScriptedRadio radioLine{clock};
    ScriptedKey key;
    /// The session's key handler puts its own key frame on the line, as the program key does.
    bool sendsKey = false;
    std::vector<CIVFrame> session;
    /// The clients' settings the radio took, as the line reported them to the session.
    std::vector<CIVFrame> taken;
    int heard = 0;
    CivMultiplexer mux{
        clock,
        {.toRadio = [this](const Bytes &bytes) { radioLine.take(bytes); },
         .toSession = [this](const CIVFrame &frame) { session.push_back(frame); },
         .radioHeard = [this] { ++heard; },
         .key =
             [this] {
                 ++key.keys;
                 return CivMultiplexer::KeyStart{key.startAnswer,
                                                 key.startAnswer != Answer::refused};
             },
         .keyState = [this] { return key.standing; },
         .unkey = [this] { ++key.unkeys; },
         .clientSet = [this](const CIVFrame &request) { taken.push_back(request); }}};
    std::vector<std::unique_ptr<Reader>> readers;
};

std::vector<Bytes> answersOf(const std::vector<CIVFrame> &frames, std::uint8_t to) {
    std::vector<Bytes> answers;
    for (const auto &frame : frames) {
        EXPECT_EQ(frame.to, to) << "an answer goes to the address its request came from";
        EXPECT_EQ(frame.from, radio);
        Bytes body = {frame.command};
        body.insert(body.end(), frame.payload.begin(), frame.payload.end());
        answers.push_back(body);
    }
    return answers;
}

TEST_F(CivMultiplexerTest, InterleavedClientsEachGetTheAnswersToTheirOwnRequestsInOrder) {
    auto &first = addReader();
    auto &second = addReader();
    const auto start = clock.now();
    // The session polls every 40 ms throughout; the clients' requests come in bursts between.
    std::vector<std::uint8_t> ownPolls;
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
    clock.advance(ScriptedRadio::answerDelay);
    ASSERT_EQ(client.frames.size(), 1U);
    ASSERT_EQ(radioLine.heard.size(), 3U) << "the waiting command went as the answer came";
    EXPECT_EQ(radioLine.heard[2].command, 0x06) << "the yielded poll was not sent late";
}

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
    clock.advance(CivMultiplexer::ownAnswerWait - 2ms);
    EXPECT_EQ(radioLine.heard.size(), 1U) << "the radio's next answer would be the session's";
    clock.advance(1ms);
    ASSERT_EQ(radioLine.heard.size(), 2U) << "an answer so late is not coming";
    clock.advance(ScriptedRadio::answerDelay);
    EXPECT_EQ(client.frames.size(), 1U);
}

TEST_F(CivMultiplexerTest, AClientThatNeverReadsKeepsItsBacklogBoundedAndDelaysNobody) {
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
    clock.advance(CivMultiplexer::maxWaitingRequests * ScriptedRadio::answerDelay + 1s);
    EXPECT_LE(mux.unread(silent), CivMultiplexer::maxUnread);
    EXPECT_EQ(std::count_if(radioLine.heard.begin(), radioLine.heard.end(),
                            [](const CIVFrame &f) { return f.command == 0x03; }),
              static_cast<std::ptrdiff_t>(CivMultiplexer::maxWaitingRequests) + 1)
        << "a client's requests beyond what may wait are dropped";
    ASSERT_FALSE(reader.frames.empty());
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
    EXPECT_EQ(echoed.frames, (std::vector<CIVFrame>{report, request}))
        << "its frame comes back at once, as on the radio's USB line";
    EXPECT_EQ(plain.frames.size(), 1U);
}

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

struct RefusedFrame {
    const char *name;
    Bytes body;
};

class KeyingFrames : public CivMultiplexerTest,
                     public ::testing::WithParamInterface<RefusedFrame> {};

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
    key.standing = Answer::refused;
    mux.keyChanged();
    mux.removeClient(again.id);
    mux.removeClient(operatorReleased.id);
    EXPECT_EQ(key.unkeys, 2);
}

TEST_F(CivMultiplexerTest, TheSessionHearsOfEveryClientSettingTheRadioTookAndNoOther) {
    auto &client = addReader();
    mux.clientBytes(client.id, frameOf(radio, 0xE1, {0x06, 0x03, 0x01}));
    clock.advance(ScriptedRadio::answerDelay - 1ns);
    EXPECT_TRUE(taken.empty()) << "not before the radio took it";
    // The scripted radio answers with the request's own bytes: here it answers FB and FA.
    mux.radioFrame({.to = 0xE0, .from = radio, .command = 0xFB, .payload = {}});
    const CIVFrame modeSet{.to = radio, .from = 0xE1, .command = 0x06, .payload = {0x03, 0x01}};
    EXPECT_EQ(taken, std::vector<CIVFrame>{modeSet});
    mux.clientBytes(client.id, frameOf(radio, 0xE1, {0x06, 0x07, 0x01}));
    mux.radioFrame({.to = 0xE0, .from = radio, .command = 0xFA, .payload = {}});
    mux.clientBytes(client.id, frameOf(radio, 0xE1, {0x01, 0x00, 0x01}));
    const CIVFrame announced{.to = radio, .from = 0xE1, .command = 0x01, .payload = {0x00, 0x01}};
    EXPECT_EQ(taken, (std::vector<CIVFrame>{modeSet, announced}))
        << "a refusal is no setting; an announcement has no answer to wait for";
}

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

std::vector<Bytes> bodiesOf(const std::vector<CIVFrame> &frames) {
    std::vector<Bytes> bodies;
    for (const auto &frame : frames) {
        Bytes body = {frame.command};
        body.insert(body.end(), frame.payload.begin(), frame.payload.end());
        bodies.push_back(body);
    }
    return bodies;
}

// An answer that comes after its request was given up: the session asks at once, a client
// at the given times, on a radio slow to answer some commands.
struct LateAnswer {
    const char *name;
    std::map<std::uint8_t, Duration> slow;
    std::set<std::uint8_t> taken;
    std::set<std::uint8_t> refused;
    Bytes own;
    CivMultiplexer::Own ownKind;
    std::vector<std::pair<Duration, Bytes>> asks;
    std::vector<Bytes> clientGets;
    std::vector<Bytes> sessionGets;
};

void PrintTo(const LateAnswer &scenario, std::ostream *out) {
    *out << scenario.name;
}

class LateAnswers : public CivMultiplexerTest, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(LateAnswers, GoByWhatTheyAnswerNeverToAClientThatDidNotAskIt) {
    const auto &scenario = GetParam();
    radioLine.slow = scenario.slow;
    radioLine.taken = scenario.taken;
    radioLine.refused = scenario.refused;
    auto &client = addReader();
    const auto start = clock.now();
    mux.sendOwn(frameOf(radio, 0xE0, scenario.own), scenario.ownKind);
    for (const auto &[at, body] : scenario.asks) {
        clock.advanceTo(start + at);
        mux.clientBytes(client.id, frameOf(radio, 0xE1, body));
    }
    clock.advance(2s);
    EXPECT_EQ(answersOf(client.frames, 0xE1), scenario.clientGets);
    EXPECT_EQ(bodiesOf(session), scenario.sessionGets);
}

using Own = CivMultiplexer::Own;
INSTANTIATE_TEST_SUITE_P(
    SharedLine, LateAnswers,
    ::testing::Values(
        // The client's read goes once the session's answer is overdue; that answer then comes.
        LateAnswer{"sessionsRead",
                   {{0x15, 200ms}},
                   {},
                   {},
                   {0x15, 0x02},
                   Own::poll,
                   {{0ms, {0x04}}},
                   {{0x04, 0xAA}},
                   {{0x15, 0x02, 0xAA}}},
        LateAnswer{"sessionsSetRefused",
                   {{0x14, 200ms}},
                   {},
                   {0x14},
                   {0x14, 0x01, 0x01, 0x28},
                   Own::command,
                   {{0ms, {0x03}}},
                   {{0x03, 0xAA}},
                   {{0xFA}}},
        // FB and FA name nothing: the client's set waits for the session's to be answered.
        LateAnswer{"clientsSetBehindTheSessions",
                   {{0x14, 200ms}},
                   {0x06},
                   {0x14},
                   {0x14, 0x01, 0x01, 0x28},
                   Own::command,
                   {{0ms, {0x06, 0x03, 0x01}}},
                   {{0xFB}},
                   {{0xFA}}},
        // Past the time-out: the client that still waits gets it, one that asked again not.
        LateAnswer{"clientStillWaiting",
                   {{0x04, 600ms}},
                   {},
                   {},
                   {0x03},
                   Own::poll,
                   {{200ms, {0x04}}},
                   {{0x04, 0xAA}},
                   {{0x03, 0xAA}}},
        LateAnswer{"clientAskedAgain",
                   {{0x04, 600ms}},
                   {},
                   {},
                   {0x03},
                   Own::poll,
                   {{200ms, {0x04}}, {750ms, {0x03}}},
                   {{0x03, 0xAA}},
                   {{0x03, 0xAA}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CivMultiplexerTest, TheWaveformReachesTheClientsWhoseScopeOutputTheRadioTookWhileRoomy) {
    radioLine.taken = {0x27};
    auto &watcher = addReader();
    auto &bystander = addReader();
    const auto silent = mux.addClient(false, [] {});
    const Bytes outputOn = {0x27, 0x11, 0x01};
    mux.clientBytes(watcher.id, frameOf(radio, 0xE1, outputOn));
    mux.clientBytes(silent, frameOf(radio, 0xE2, outputOn));
    clock.advance(1s);
    ASSERT_EQ(answersOf(watcher.frames, 0xE1), std::vector<Bytes>{{0xFB}});
    watcher.frames.clear();
    ASSERT_EQ(radioLine.heard.size(), 2U);

    const CIVFrame division{.to = 0xE0, .from = radio, .command = 0x27, .payload = {0x00, 0x00, 1}};
    for (int i = 0; i < 1000; ++i)
        mux.radioFrame(division);
    EXPECT_EQ(session.size(), 1000U) << "the session's scope as ever";
    ASSERT_EQ(watcher.frames.size(), 1000U);
    EXPECT_EQ(watcher.frames.front().to, 0xE1) << "to the address it asked from";
    EXPECT_TRUE(bystander.frames.empty()) << "nothing for a client that never asked";
    EXPECT_LE(mux.unread(silent), CivMultiplexer::maxWaveformBacklog + 16)
        << "a client that never reads stops getting sweeps";
    mux.clientBytes(silent, frameOf(radio, 0xE2, {0x03}));
    clock.advance(1s);
    const auto backlog = CIVParser{}.parse(mux.takeOutput(silent, CivMultiplexer::maxUnread));
    ASSERT_FALSE(backlog.empty());
    EXPECT_EQ(bodiesOf({backlog.back()}), (std::vector<Bytes>{{0x03, 0xAA}}))
        << "its answers still find room";

    mux.clientBytes(watcher.id, frameOf(radio, 0xE1, {0x27, 0x11, 0x00}));
    watcher.frames.clear();
    mux.radioFrame(division);
    EXPECT_TRUE(watcher.frames.empty()) << "turned off, its sweeps stop at once";
}

// A client that may only read, as a listener beside the operator in control is: what reaches
// the radio from it, and what it hears back.
struct ListenerFrame {
    const char *name;
    Bytes body;
    enum { asked, refused, dropped } fate;
};

void PrintTo(const ListenerFrame &frame, std::ostream *out) {
    *out << frame.name;
}

class ListenerFrames : public CivMultiplexerTest,
                       public ::testing::WithParamInterface<ListenerFrame> {};

TEST_P(ListenerFrames, OnlyReadsReachTheRadio) {
    auto &listener = addReader({.readsOnly = true, .hearsReports = false});
    const auto &frame = GetParam();
    mux.clientBytes(listener.id, frameOf(radio, 0xE0, frame.body));
    clock.advance(1s);
    mux.radioFrame({.to = 0x00, .from = radio, .command = 0x00, .payload = {0, 0, 7, 14, 0}});
    EXPECT_EQ(key.keys, 0);
    EXPECT_TRUE(taken.empty()) << "nothing set for the session to follow";
    switch (frame.fate) {
    case ListenerFrame::asked: {
        ASSERT_EQ(radioLine.heard.size(), 1U);
        Bytes answer = frame.body;
        answer.push_back(0xAA);
        EXPECT_EQ(answersOf(listener.frames, 0xE0), std::vector<Bytes>{answer})
            << "its own answer, and no report: it hears those elsewhere";
        break;
    }
    case ListenerFrame::refused:
        EXPECT_TRUE(radioLine.heard.empty());
        EXPECT_EQ(answersOf(listener.frames, 0xE0), std::vector<Bytes>{{0xFA}});
        break;
    case ListenerFrame::dropped:
        EXPECT_TRUE(radioLine.heard.empty());
        EXPECT_TRUE(listener.frames.empty()) << "a radio never answers an announcement";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadsOnly, ListenerFrames,
    ::testing::Values(
        ListenerFrame{"frequency", {0x03}, ListenerFrame::asked},
        ListenerFrame{"level", {0x14, 0x01}, ListenerFrame::asked},
        ListenerFrame{"menuItem", {0x1A, 0x05, 0x00, 0x71}, ListenerFrame::asked},
        ListenerFrame{"scopeSpan", {0x27, 0x15, 0x00}, ListenerFrame::asked},
        ListenerFrame{"tune", {0x05, 0x00, 0x40, 0x07, 0x14, 0x00}, ListenerFrame::refused},
        ListenerFrame{"levelSet", {0x14, 0x01, 0x01, 0x28}, ListenerFrame::refused},
        ListenerFrame{"menuSet", {0x1A, 0x05, 0x00, 0x71, 0x01}, ListenerFrame::refused},
        ListenerFrame{"vfoA", {0x07, 0x00}, ListenerFrame::refused},
        ListenerFrame{"split", {0x0F, 0x01}, ListenerFrame::refused},
        ListenerFrame{"key", {0x1C, 0x00, 0x01}, ListenerFrame::refused},
        ListenerFrame{"scopeOutput", {0x27, 0x11, 0x01}, ListenerFrame::refused},
        ListenerFrame{"powerOff", {0x18, 0x00}, ListenerFrame::refused},
        ListenerFrame{
            "announcedFrequency", {0x00, 0x00, 0x40, 0x07, 0x14, 0x00}, ListenerFrame::dropped},
        ListenerFrame{"announcedMode", {0x01, 0x03}, ListenerFrame::dropped}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::testing
