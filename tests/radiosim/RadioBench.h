#pragma once

#include "radiosim/SimulatedRadio.h"

#include "protocol/CIVFrame.h"
#include "protocol/CIVParser.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <vector>

namespace orvane::sim::testing {

using namespace std::chrono_literals;

/// One simulated radio in virtual time with both links attached: what it sends on each link
/// is kept as frames, and requests go in as the controller (0xE0) sends them.
class RadioBench {
public:
    explicit RadioBench(RadioOptions options = {})
        : radio(options, now) {
        for (const auto link : {Link::serial, Link::network}) {
            radio.attach(link, [this, link](Bytes bytes) {
                auto frames = CIVParser{}.parse(bytes);
                // Every sink call carries exactly one whole frame.
                EXPECT_EQ(frames.size(), 1u);
                for (auto &frame : frames)
                    sent[static_cast<std::size_t>(index(link))].push_back(std::move(frame));
            });
        }
    }

    std::vector<CIVFrame> &frames(Link link) { return sent[static_cast<std::size_t>(index(link))]; }

    /// Sends one request; returns what the radio sent on that link meanwhile.
    /// `to` is the radio's own address unless given.
    std::vector<CIVFrame> request(std::uint8_t command, Bytes payload, Link link = Link::serial,
                                  std::optional<std::uint8_t> to = std::nullopt) {
        auto &out = frames(link);
        const auto before = out.size();
        radio.receive(link, encodeFrame(to.value_or(radio.civAddress()), command, payload), now);
        return {out.begin() + static_cast<std::ptrdiff_t>(before), out.end()};
    }

    /// The payload of the one reply to a request, with the reply's command byte first.
    Bytes ask(std::uint8_t command, Bytes payload = {}, Link link = Link::serial) {
        const auto replies = request(command, std::move(payload), link);
        EXPECT_EQ(replies.size(), 1u);
        if (replies.size() != 1)
            return {};
        Bytes body = {replies[0].command};
        body.insert(body.end(), replies[0].payload.begin(), replies[0].payload.end());
        return body;
    }

    /// Runs the radio's own deadlines up to `by` later, as the simulator's timer would.
    void run(Duration by) {
        const auto end = now + by;
        while (const auto next = radio.nextDeadline()) {
            if (*next > end)
                break;
            now = std::max(now, *next);
            radio.advance(now);
        }
        now = end;
        radio.advance(now);
    }

    MonotonicTime now = MonotonicTime{} + 1h; // before `radio`, which starts at it
    SimulatedRadio radio;
    std::array<std::vector<CIVFrame>, linkCount> sent;
};

/// Radio options with some fields changed.
template <typename Edit> RadioOptions with(Edit edit) {
    RadioOptions options;
    edit(options);
    return options;
}

inline const Bytes ok = {0xFB};
inline const Bytes ng = {0xFA};

} // namespace orvane::sim::testing
