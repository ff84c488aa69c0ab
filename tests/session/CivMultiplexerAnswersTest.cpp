// Whom the radio's answers go to on the shared line when they come late, the scope's waveform
// for the clients that turned its output on, and a client that may only read.

#include "CivMultiplexerFixture.h"

namespace orvane::testing {
namespace {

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

// A suite of its own: the fixture is this file's, as the other file's is its own.
class ScopeWatchers : public CivMultiplexerTest {};

TEST_F(ScopeWatchers, TheWaveformReachesTheClientsWhoseScopeOutputTheRadioTookWhileRoomy) {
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

// A program's driver turns the scope's output off when it is done, or the scope itself: while
// the session's own scope runs on them, the radio keeps both on and the program is answered as
// the radio would answer it; once the session has turned the output off, the program's own off
// reaches the radio.
TEST_F(ScopeWatchers, AClientsScopeOffLeavesTheSessionsScopeRunning) {
    radioLine.taken = {0x27};
    auto &program = addReader();
    mux.sendOwn(frameOf(radio, 0xE0, {0x27, 0x11, 0x01}), CivMultiplexer::Own::command);
    clock.advance(1s);
    const auto heardBefore = radioLine.heard.size();
    for (const Bytes &off : {Bytes{0x27, 0x11, 0x00}, Bytes{0x27, 0x10, 0x00}}) {
        program.frames.clear();
        mux.clientBytes(program.id, frameOf(radio, 0xE1, off));
        clock.advance(1s);
        EXPECT_EQ(answersOf(program.frames, 0xE1), std::vector<Bytes>{{0xFB}});
    }
    EXPECT_EQ(radioLine.heard.size(), heardBefore) << "neither off reached the radio";

    mux.sendOwn(frameOf(radio, 0xE0, {0x27, 0x11, 0x00}), CivMultiplexer::Own::command);
    clock.advance(1s);
    mux.clientBytes(program.id, frameOf(radio, 0xE1, {0x27, 0x10, 0x00}));
    clock.advance(1s);
    ASSERT_FALSE(radioLine.heard.empty());
    EXPECT_EQ(radioLine.heard.back().payload, (Bytes{0x10, 0x00}));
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
