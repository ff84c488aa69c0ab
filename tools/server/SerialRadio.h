#pragma once

#include "station/RadioEndpoint.h"

#include "session/CivMultiplexer.h"

#include "protocol/CIVParser.h"
#include "protocol/Clock.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
class AudioRingBuffer;
class RadioTransport;
} // namespace orvane

namespace orvane::server {

class ReceiveQueue;

/// A radio on its serial line as the network side sees it: the client's CI-V goes to the line
/// frame by frame, what the radio says goes back. Whatever would key the radio is refused with
/// the radio's own NG when the client holding it may not transmit, and a radio the client keyed
/// is unkeyed when its session ends, however it ends.
///
/// The listeners beside the holder share the line as the clients of a shared radio line: their
/// reads go to the radio between the holder's requests and are answered to them alone; their
/// sets and keys are answered NG, so that nobody but the operator in control changes the radio.
class SerialRadio final : public station::RadioEndpoint {
public:
    /// `mayTransmit` says whether the client holding the radio may key it, asked for each
    /// frame; `log` gets a line for what the operator should know (a refused key, an unkey).
    SerialRadio(Clock &clock, RadioTransport &line, std::function<bool()> mayTransmit,
                std::function<void(const std::string &)> log);

    void attachNetwork(std::function<void(Bytes)> sink) override;
    void detachNetwork() override;
    void controllerLeft() override;
    void receiveCIV(ByteView bytes) override;
    void listenerJoined(std::uint64_t listener, std::function<void(Bytes)> answers) override;
    void listenerCIV(std::uint64_t listener, ByteView bytes) override;
    void listenerLeft(std::uint64_t listener) override;
    /// The radio's sound device, once captured and played: its receive audio is read from
    /// `receive`, a transmitting client's audio written to `transmit`. Either may be absent:
    /// silence goes out, what comes in is dropped.
    void setAudio(std::shared_ptr<ReceiveQueue> receive, std::shared_ptr<AudioRingBuffer> transmit);
    void renderReceiveAudio(std::span<std::int16_t> out) override;
    /// Only from a client that may transmit: a listener's audio never reaches the radio.
    void acceptTransmitAudio(std::span<const std::int16_t> samples) override;
    void noteSession(const std::string &line) override;

    /// What the radio sent on its line.
    void fromRadio(const Bytes &chunk);

    bool isKeyed() const { return keyed_; }

private:
    /// The holder's frame, as it sent it, onto the shared line.
    void toLine(const Bytes &frame);

    RadioTransport &line_;
    std::function<bool()> mayTransmit_;
    std::function<void(const std::string &)> log_;
    std::function<void(Bytes)> sink_;
    CIVParser fromClient_;
    CIVParser fromLine_;
    std::shared_ptr<ReceiveQueue> receive_;
    std::shared_ptr<AudioRingBuffer> transmit_;
    std::vector<float> scratch_;
    bool keyed_ = false;
    bool hasRadioAddress_ = false;
    std::uint8_t radioAddress_ = 0;
    std::uint8_t clientAddress_ = 0;
    CivMultiplexer shared_;
    std::map<std::uint64_t, CivMultiplexer::ClientId> listeners_;
};

} // namespace orvane::server
