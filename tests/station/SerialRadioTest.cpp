/*
 * Checks how SerialRadio shares one serial line between the client that holds the radio and a
 * listener, and what it lets through to the radio. Bytes pushed on the scripted link reach
 * fromRadio through the transport's signal; commands come in through receiveCIV or listenerCIV,
 * and the link records what goes out on the line. Requests of holder and listener take turns, so a
 * test pushes the answer to one before it expects the other's on the line. The last test covers
 * audio, which passes through queues instead.
 */
#include "SerialRadio.h"

#include "ReceiveQueue.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"

#include "support/ManualClock.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

namespace orvane::server {
namespace {

using orvane::testing::ScriptedLink;
using orvane::testing::ScriptedTransport;

constexpr std::uint8_t radio = 0x94;

// The holder is attached from the start; what the endpoint sends to it collects in `toClient`, and
// what goes to the radio in `link->sent`.
struct Fixture {
    explicit Fixture(bool allowed)
        : mayTransmit(allowed) {
        link->clock = &clock;
        QObject::connect(&line, &RadioTransport::incomingChunk,
                         [this](const Bytes &chunk) { endpoint.fromRadio(chunk); });
        endpoint.attachNetwork([this](Bytes bytes) { toClient.push_back(std::move(bytes)); });
    }
    void client(std::uint8_t command, Bytes payload) {
        endpoint.receiveCIV(encodeFrame(radio, command, payload));
    }

    // The order of the members matters: `endpoint` is built from references to `clock` and `line`,
    // and `line` from `link`, so these have to exist first.
    testing::ManualClock clock;
    std::shared_ptr<ScriptedLink> link = std::make_shared<ScriptedLink>();
    ScriptedTransport line{link};
    bool mayTransmit;
    std::vector<std::string> logged;
    // The right to transmit is handed over as a function to ask, not as a value.
    SerialRadio endpoint{clock, line, [this] { return mayTransmit; },
                         [this](const std::string &text) { logged.push_back(text); }};
    std::vector<Bytes> toClient;
};

TEST(SerialRadio, AUserWhoMayNotTransmitGetsNgForEveryKeyingAndTheLineNeverSeesIt) {
    Fixture station(false);
    station.client(0x1C, {0x00, 0x01});
    station.client(0x1C, {0x01, 0x02});
    station.client(0x17, {'C', 'Q'});
    station.client(0x03, {});
    station.client(0x1C, {0x00});
    ASSERT_EQ(station.link->sent.size(), 2u) << "only the two reads reach the radio";
    EXPECT_EQ(station.link->sent[0].frame.command, 0x03);
    EXPECT_EQ(station.link->sent[1].bytes, encodeFrame(radio, 0x1C, Bytes{0x00}));
    // The endpoint writes this refusal itself, in the form a radio would use: to the controller,
    // from the radio, code FA. The two reads add nothing to `toClient`, as no answer to them is
    // pushed.
    const Bytes ng{0xFE, 0xFE, controllerAddress, radio, 0xFA, 0xFD};
    EXPECT_EQ(station.toClient, (std::vector<Bytes>{ng, ng, ng}));
    EXPECT_FALSE(station.endpoint.isKeyed());
    station.endpoint.detachNetwork();
    EXPECT_EQ(station.link->sent.size(), 2u) << "nothing to unkey";
}

TEST(SerialRadio, ARadioTheClientKeyedIsUnkeyedWhenTheSessionEndsAndOnlyThen) {
    struct Case {
        const char *name;
        std::vector<Bytes> payloads; // of 1C commands the client sends
        bool unkeyedAtEnd;
    };
    // A tuning cycle transmits as well, so it counts as keyed and is ended by the same frame, 1C
    // 00 00.
    const Case cases[] = {
        {"keyed and left keyed", {{0x00, 0x01}}, true},
        {"keyed and unkeyed itself", {{0x00, 0x01}, {0x00, 0x00}}, false},
        {"started a tuning cycle", {{0x01, 0x02}}, true},
        {"never keyed", {{0x00}}, false},
    };
    for (const auto &c : cases) {
        Fixture station(true);
        for (const auto &payload : c.payloads)
            station.client(0x1C, payload);
        ASSERT_EQ(station.link->sent.size(), c.payloads.size()) << c.name << ": all passed";
        station.endpoint.detachNetwork();
        const auto unkeys = station.link->sentWith(0x1C, 0x00);
        // The client's own unkeying has the same bytes, so the last frame alone proves nothing.
        // After two payloads, only a third frame can have come from detachNetwork.
        const bool lastIsUnkey =
            station.link->sent.size() == c.payloads.size() + 1 &&
            station.link->sent.back().bytes == encodeFrame(radio, 0x1C, Bytes{0x00, 0x00});
        EXPECT_EQ(lastIsUnkey, c.unkeyedAtEnd) << c.name;
        // Ending the session twice must not unkey twice: the first call has already cleared the
        // keyed state.
        station.endpoint.detachNetwork();
        EXPECT_EQ(station.link->sentWith(0x1C, 0x00).size(), unkeys.size()) << c.name << ": once";
    }
}

TEST(SerialRadio, TheRadiosFramesReachTheClientOnlyWhileItIsAttachedAndTheLinesEchoesNever) {
    Fixture station(true);
    station.client(0x03, {});
    // Sender and radio share the bus, so the line returns what was sent. The echo is addressed to
    // the radio, the reply to the controller.
    station.link->push(encodeFrame(radio, 0x03)); // the line's echo of it
    const Bytes reply{0xFE, 0xFE, controllerAddress, radio, 0x03, 0x00, 0x00, 0x07, 0x14,
                      0x00, 0xFD};
    station.link->push(reply);
    station.endpoint.detachNetwork();
    station.link->push(reply);
    // The reply was pushed twice but arrives once: the second came after the detach.
    EXPECT_EQ(station.toClient, std::vector<Bytes>{reply});
}

// A listener beside the holder, as a second laptop's Orvane is: its reads share the line and
// their answers come to it alone; nothing it sends changes or keys the radio.
TEST(SerialRadio, AListenersReadsAreAnsweredToItAloneAndItsSetsAndKeysAreRefused) {
    Fixture station(true);
    std::vector<Bytes> heard;
    // The number 7 ties the later calls to this listener, and its answers come through the
    // function given here.
    station.endpoint.listenerJoined(7, [&](Bytes bytes) { heard.push_back(std::move(bytes)); });
    // Built by index: g++ 12 sees a false out-of-bounds copy in an insert after a list.
    const auto fromRadio = [](std::uint8_t command, const Bytes &payload) {
        // Six bytes surround the payload: two of preamble, two addresses, the command and the end
        // byte. A payload of five makes a frame of 11.
        Bytes bytes(payload.size() + 6);
        bytes[0] = bytes[1] = 0xFE;
        bytes[2] = controllerAddress;
        bytes[3] = radio;
        bytes[4] = command;
        std::copy(payload.begin(), payload.end(), bytes.begin() + 5);
        bytes.back() = 0xFD;
        return bytes;
    };
    const auto listener = [&](std::uint8_t command, Bytes payload) {
        station.endpoint.listenerCIV(7, encodeFrame(radio, command, payload));
    };

    station.client(0x03, {});
    listener(0x04, {});
    ASSERT_EQ(station.link->sent.size(), 1u) << "the holder's answer comes first";
    const auto holdersAnswer = fromRadio(0x03, {0x00, 0x40, 0x07, 0x07, 0x00});
    station.link->push(holdersAnswer);
    // The answer frees the line, and the waiting read goes out at once, without the clock moving.
    ASSERT_EQ(station.link->sent.size(), 2u);
    EXPECT_EQ(station.link->sent[1].frame.command, 0x04);
    station.client(0x15, {0x02}); // the holder's poll waits behind the listener's read
    EXPECT_EQ(station.link->sent.size(), 2u);
    const auto listenersAnswer = fromRadio(0x04, {0x01, 0x01});
    station.link->push(listenersAnswer);
    EXPECT_EQ(heard, std::vector<Bytes>{listenersAnswer});
    EXPECT_EQ(station.toClient, std::vector<Bytes>{holdersAnswer})
        << "the holder hears only its own";
    ASSERT_EQ(station.link->sent.size(), 3u) << "then the holder's poll";
    EXPECT_EQ(station.link->sent[2].frame.command, 0x15);

    const Bytes ng{0xFE, 0xFE, controllerAddress, radio, 0xFA, 0xFD};
    // Answers the holder's poll so that the line is idle. Otherwise a command wrongly let through
    // could be waiting its turn and the count of three would still hold.
    station.link->push(fromRadio(0x15, {0x02, 0x00, 0x42}));
    heard.clear();
    const std::vector<std::pair<std::uint8_t, Bytes>> refused = {
        {0x05, {0x00, 0x00, 0x10, 0x14, 0x00}}, // tune
        {0x06, {0x03, 0x01}},                   // mode
        {0x14, {0x0A, 0x02, 0x55}},             // RF power
        {0x1C, {0x00, 0x01}},                   // key
        {0x17, {'C', 'Q'}},                     // CW text
        {0x27, {0x11, 0x00}},                   // the holder's scope output off
    };
    for (const auto &[command, payload] : refused)
        listener(command, payload);
    listener(0x00, {0x00, 0x00, 0x10, 0x14, 0x00}); // announced: no answer, as from a radio
    // Time for anything merely put off to go out, so that three frames means refused and not
    // delayed.
    station.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(station.link->sent.size(), 3u) << "none reached the radio";
    // One refusal for each of the six entries; the 0x00 command was dropped without one.
    EXPECT_EQ(heard, std::vector<Bytes>(refused.size(), ng));
    EXPECT_FALSE(station.endpoint.isKeyed());

    station.endpoint.listenerLeft(7);
    listener(0x03, {});
    EXPECT_EQ(station.link->sent.size(), 3u) << "gone, its bytes go nowhere";
}

TEST(SerialRadio, AHolderThatGoesWhileKeyedIsUnkeyedAtOnceThoughAListenersReadIsOut) {
    // Both ways of losing the holder have to unkey: its network detached, or the controller
    // leaving.
    for (const bool detached : {false, true}) {
        Fixture station(true);
        std::vector<Bytes> heard;
        station.endpoint.listenerJoined(7, [&](Bytes bytes) { heard.push_back(bytes); });
        station.client(0x1C, {0x00, 0x01});
        // The radio's OK ends the keying exchange; until then the listener's read would wait
        // behind it.
        station.link->push(Bytes{0xFE, 0xFE, controllerAddress, radio, 0xFB, 0xFD});
        station.endpoint.listenerCIV(7, encodeFrame(radio, 0x03));
        ASSERT_EQ(station.link->sent.size(), 2u) << "the listener's read is on the line";
        if (detached)
            station.endpoint.detachNetwork();
        else
            station.endpoint.controllerLeft();
        // No answer to the listener's read has been pushed, so the unkeying went ahead of its
        // turn. Waiting for that answer would leave the radio transmitting with nobody in control.
        ASSERT_EQ(station.link->sent.size(), 3u) << detached;
        EXPECT_EQ(station.link->sent.back().bytes, encodeFrame(radio, 0x1C, Bytes{0x00, 0x00}));
        EXPECT_FALSE(station.endpoint.isKeyed());
    }
}

} // namespace
} // namespace orvane::server

namespace orvane::server {
namespace {

TEST(SerialRadio, TheSoundDevicesAudioGoesOutAndOnlyATransmittingClientsComesIn) {
    for (const bool allowed : {true, false}) {
        Fixture station(allowed);
        auto receive = std::make_shared<ReceiveQueue>(960, 4800);
        auto transmit = std::make_shared<AudioRingBuffer>(audioSampleRate);
        station.endpoint.setAudio(receive, transmit);
        // 960 + 480 = 1'440 samples: past the reserve, below which the queue gives silence, and
        // under the limit of 4'800, past which it drops the oldest.
        std::vector<float> ramp(static_cast<std::size_t>(receive->reserve()) + 480);
        // Steps of 1/64 become steps of 512 after the scaling by 32768, so the values are exact
        // and can be compared without a tolerance.
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i % 64) / 64.0f - 0.5f;
        receive->write(ramp);
        std::vector<std::int16_t> out(480);
        station.endpoint.renderReceiveAudio(out);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], static_cast<std::int16_t>(ramp[i] * 32768.0f)) << i;

        const std::vector<std::int16_t> voice(480, 1000);
        station.endpoint.acceptTransmitAudio(voice);
        // Audio from a client that may not transmit is dropped before the queue to the sound
        // device.
        EXPECT_EQ(transmit->count(), allowed ? 480 : 0)
            << (allowed ? "a transmitter" : "a listener");
    }
}

} // namespace
} // namespace orvane::server
