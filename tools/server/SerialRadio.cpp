#include "SerialRadio.h"

#include "ReceiveQueue.h"

#include "audio/AudioRingBuffer.h"
#include "station/KeyingCommands.h"
#include "transport/RadioTransport.h"

#include "protocol/CIVCommandCodes.h"

#include <algorithm>

namespace orvane::server {

namespace {

/// A frame with the sender address it came with: another station program may not use E0.
Bytes rawFrame(std::uint8_t to, std::uint8_t from, std::uint8_t command, ByteView payload) {
    Bytes bytes;
    bytes.reserve(payload.size() + 6);
    for (const std::uint8_t byte : {civPreamble, civPreamble, to, from, command})
        bytes.push_back(byte);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.push_back(civEndOfMessage);
    return bytes;
}

} // namespace

SerialRadio::SerialRadio(Clock &clock, RadioTransport &line, std::function<bool()> mayTransmit,
                         std::function<void(const std::string &)> log)
    : line_(line)
    , mayTransmit_(std::move(mayTransmit))
    , log_(std::move(log))
    // Listeners only read, so nothing of theirs keys or sets anything for the holder to follow.
    , shared_(clock,
              {.toRadio = [this](const Bytes &frame) { line_.send(frame); },
               .toSession =
                   [this](const CIVFrame &frame) {
                       if (sink_)
                           sink_(rawFrame(frame.to, frame.from, frame.command, frame.payload));
                   },
               .radioHeard = [] {},
               .key = [] { return CivMultiplexer::KeyStart{}; },
               .keyState = [] { return CivMultiplexer::KeyAnswer::refused; },
               .unkey = [] {},
               .clientSet = [](const CIVFrame &) {}}) {}

void SerialRadio::attachNetwork(std::function<void(Bytes)> sink) {
    sink_ = std::move(sink);
    fromClient_ = CIVParser();
}

void SerialRadio::detachNetwork() {
    sink_ = nullptr;
    controllerLeft();
    shared_.reset();
}

void SerialRadio::controllerLeft() {
    if (keyed_) {
        keyed_ = false;
        const std::uint8_t off[] = {civcode::transmitState, civcode::off};
        // At once, ahead of anything waiting for a listener's answer: its FB names nobody's
        // request, so the listeners' answers stay theirs.
        line_.send(rawFrame(radioAddress_, clientAddress_, civcode::transmit, off));
        log_("unkeyed the radio: the client that keyed it is gone");
    }
}

void SerialRadio::receiveCIV(ByteView bytes) {
    fromClient_.parse(bytes, [this](const CIVFrame &frame) {
        radioAddress_ = frame.to;
        hasRadioAddress_ = true;
        shared_.setRadioAddress(frame.to);
        if (station::keysTransmitter(frame)) {
            if (!mayTransmit_()) {
                log_("refused to key the radio: the user may not transmit");
                if (sink_) {
                    sink_(rawFrame(frame.from, frame.to, civcode::refused, {}));
                }
                return;
            }
            keyed_ = true;
            clientAddress_ = frame.from;
        } else if (frame.command == civcode::transmit && frame.payload.size() == 2 &&
                   frame.payload[0] == civcode::transmitState) {
            keyed_ = false; // transmit off
        }
        toLine(rawFrame(frame.to, frame.from, frame.command, frame.payload));
    });
}

void SerialRadio::toLine(const Bytes &frame) {
    shared_.sendOwn(frame, CivMultiplexer::Own::command);
}

void SerialRadio::listenerJoined(std::uint64_t listener, std::function<void(Bytes)> answers) {
    listenerLeft(listener);
    // Taken as they come: the network side sends them on at its next turn.
    listeners_[listener] = shared_.addClient(
        {.wantsEchoes = false, .readsOnly = true, .hearsReports = false},
        [this, listener, answers = std::move(answers)] {
            if (const auto found = listeners_.find(listener); found != listeners_.end())
                answers(shared_.takeOutput(found->second, CivMultiplexer::maxUnread));
        });
}

void SerialRadio::listenerCIV(std::uint64_t listener, ByteView bytes) {
    if (const auto found = listeners_.find(listener); found != listeners_.end())
        shared_.clientBytes(found->second, bytes);
}

void SerialRadio::listenerLeft(std::uint64_t listener) {
    if (const auto found = listeners_.find(listener); found != listeners_.end()) {
        shared_.removeClient(found->second);
        listeners_.erase(found);
    }
}

void SerialRadio::setAudio(std::shared_ptr<ReceiveQueue> receive,
                           std::shared_ptr<AudioRingBuffer> transmit) {
    receive_ = std::move(receive);
    transmit_ = std::move(transmit);
}

void SerialRadio::renderReceiveAudio(std::span<std::int16_t> out) {
    if (!receive_) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    scratch_.resize(out.size());
    receive_->read(scratch_);
    std::transform(scratch_.begin(), scratch_.end(), out.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::clamp(sample, -1.0f, 32767.0f / 32768.0f) * 32768.0f);
    });
}

void SerialRadio::acceptTransmitAudio(std::span<const std::int16_t> samples) {
    if (!transmit_ || !mayTransmit_())
        return;
    scratch_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), scratch_.begin(),
                   [](std::int16_t sample) { return static_cast<float>(sample) / 32768.0f; });
    transmit_->write(scratch_);
}

void SerialRadio::noteSession(const std::string &line) {
    // The token's routine steps are no news, and the login check tells of an accepted or wrong
    // login itself, with the user's name and address (and without the token, which is the
    // session's key).
    for (const char *skipped :
         {"renewed", "acknowledged", "login accepted", "wrong user name or password"}) {
        if (line.find(skipped) != std::string::npos)
            return;
    }
    log_(line);
}

void SerialRadio::fromRadio(const Bytes &chunk) {
    // The line echoes what was sent to the radio, as USB does; a network radio does not, so
    // the echoes stay here. What the radio says passes as it came, frame by frame.
    fromLine_.parse(chunk, [this](const CIVFrame &frame) {
        if (!sink_ || (hasRadioAddress_ && frame.to == radioAddress_))
            return;
        shared_.radioFrame(frame);
    });
}

} // namespace orvane::server
