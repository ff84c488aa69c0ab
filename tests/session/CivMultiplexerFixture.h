#pragma once

// The shared radio line's tests' world in virtual time: a scripted radio that answers in order
// after a delay, the session's scripted key, and clients that take their answers as they come.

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

inline void append(Bytes &bytes, const Bytes &tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
}

// Built by index: g++ 12 sees a false out-of-bounds copy in an insert after a list.
inline Bytes frameOf(std::uint8_t to, std::uint8_t from, const Bytes &body) {
    Bytes bytes(body.size() + 5);
    bytes[0] = bytes[1] = 0xFE;
    bytes[2] = to;
    bytes[3] = from;
    std::copy(body.begin(), body.end(), bytes.begin() + 4);
    bytes.back() = 0xFD;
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

inline std::vector<Bytes> answersOf(const std::vector<CIVFrame> &frames, std::uint8_t to) {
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

inline std::vector<Bytes> bodiesOf(const std::vector<CIVFrame> &frames) {
    std::vector<Bytes> bodies;
    for (const auto &frame : frames) {
        Bytes body = {frame.command};
        body.insert(body.end(), frame.payload.begin(), frame.payload.end());
        bodies.push_back(body);
    }
    return bodies;
}

} // namespace
} // namespace orvane::testing
