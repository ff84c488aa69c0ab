#pragma once

#include "protocol/CIVFrame.h"
#include "protocol/Clock.h"
#include "session/MakeTransport.h"
#include "transport/RadioTransport.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {
class AudioRingBuffer;
}

namespace orvane::testing {

class ScriptedTransport;

/// What a test sees of one scripted transport, and how it plays the radio's side. Outlives the
/// transport, so a test can still read it after the controller released the transport.
struct ScriptedLink {
    struct Sent {
        MonotonicTime at;
        CIVFrame frame;
        Bytes bytes;
    };

    const Clock *clock = nullptr;
    ScriptedTransport *transport = nullptr; // null once destroyed
    bool enablesTransmitAudio = false;
    std::shared_ptr<AudioRingBuffer> audioSink;

    bool isOpenCalled = false;
    RadioTransport::OpenCompletion pendingOpen;
    std::vector<Sent> sent;
    /// Every block of transmit audio, in order.
    std::vector<Bytes> audioSent;
    int closes = 0;
    LinkStatistics statistics;
    int statisticsReads = 0;
    int goodbyes = 0;
    std::function<void()> pendingGoodbye;

    /// Ends the pending open with `result`.
    void completeOpen(OpenResult result);
    /// The radio sends these bytes.
    void push(const Bytes &chunk);
    /// The link ends (unplugged, closed).
    void end();
    /// Lets the goodbye of closeGracefully finish.
    void finishGoodbye();

    /// The frames sent with this command (and first payload byte, when given), in order.
    std::vector<Sent> sentWith(std::uint8_t command,
                               std::optional<std::uint8_t> subCommand = std::nullopt) const;
};

/// An in-memory RadioTransport driven by the test through its ScriptedLink: open completes
/// when the test says, every send is recorded with the time it happened.
class ScriptedTransport final : public RadioTransport {
    Q_OBJECT

public:
    explicit ScriptedTransport(std::shared_ptr<ScriptedLink> link);
    ~ScriptedTransport() override;

    void open(OpenCompletion completion) override;
    void send(Bytes bytes) override;
    void close() override;
    void closeGracefully(std::function<void()> completion) override;
    bool enablesTransmitAudio() const override { return link_->enablesTransmitAudio; }
    void sendAudio(Bytes pcm16) override { link_->audioSent.push_back(std::move(pcm16)); }
    /// The link's figures as the test sets them, at once.
    void readStatistics(StatisticsCompletion completion) override {
        ++link_->statisticsReads;
        completion(link_->statistics);
    }

private:
    std::shared_ptr<ScriptedLink> link_;
};

/// A frame as the radio at `from` sends it to `to`.
Bytes radioFrame(std::uint8_t command, const Bytes &payload, std::uint8_t from = 0x94,
                 std::uint8_t to = controllerAddress);

/// What a transport factory builds on the scripted side: a new link on `clock`, kept in `links`
/// so that a test reaches the one of each try, behind a scripted transport.
TransportOrError buildScriptedTransport(std::vector<std::shared_ptr<ScriptedLink>> &links,
                                        const Clock &clock, std::shared_ptr<AudioRingBuffer> sink,
                                        bool enablesTransmitAudio);

} // namespace orvane::testing
