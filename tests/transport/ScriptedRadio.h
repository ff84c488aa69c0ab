#pragma once

#include "protocol/Bytes.h"
#include "protocol/Clock.h"
#include "transport/ControlPackets.h"
#include "transport/NetworkCoreShell.h"
#include "transport/StreamPackets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace orvane::testing {

/// How the scripted radio behaves.
struct RadioScript {
    bool acceptsLogin = true;
    bool isBusy = false;
    /// Radio records in the capabilities packet; 0 sends a connection-info packet instead.
    int radioRecords = 1;
    /// The port fields of the status packet, as sent (0 asks for the defaults).
    std::uint16_t civPortField = 50002;
    std::uint16_t audioPortField = 50003;
    /// Streams whose handshake the radio never answers.
    std::set<NetworkStream> silentStreams;
    /// Logins the radio takes no notice of before it answers one.
    int ignoredLogins = 0;
    /// Once the control stream is ready, an idle packet every 100 ms, each one number ahead of
    /// where it should be, so that a gap the radio never fills is open nearly all the time.
    bool controlIdleGaps = false;
    SessionToken token = {0x5A, 0xC3, 0x01, 0x7E};
    RadioIdentity identity = {{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA,
                               0xAB, 0xAC, 0xAD, 0xAE, 0xAF},
                              {'T', 'E', 'S', 'T', '-', 'R', 'I', 'G'}};
};

/// The radio's side of the UDP remote-control protocol, just enough of it to drive a client:
/// it answers the handshakes and pings of all three streams, logs the client in, describes
/// itself, announces the stream ports, and keeps re-sending its latest control answer until the
/// client takes the next step (so that a lossy link cannot stall the login).
///
/// As a receiver it does what one must: it takes the client's tracked packets (type 0) in
/// sequence order, each once, holding early ones back and asking for every gap it sees until
/// the gap is filled. What it takes in order is recorded per stream.
class ScriptedRadio {
public:
    using Transmit = std::function<void(NetworkStream stream, Bytes datagram)>;

    static constexpr Duration answerResendInterval = std::chrono::milliseconds(250);
    static constexpr Duration gapRequestInterval = std::chrono::milliseconds(100);

    ScriptedRadio(RadioScript script, Transmit transmit);

    void receive(NetworkStream stream, ByteView datagram, MonotonicTime now);
    void onTimer(MonotonicTime now);
    std::optional<MonotonicTime> nextDeadline() const;

    /// Sends `packet` to the client with the stream's ids and, for a data packet (type 0), the
    /// radio's next tracked sequence number written into it.
    void sendPacket(NetworkStream stream, Bytes packet);
    /// One CI-V data packet to the client.
    void sendCIV(ByteView civ);

    /// Every control request taken, in order (packets longer than the header).
    const std::vector<Bytes> &controlRequests() const { return sides_[0].taken; }
    /// The payloads of the CI-V data packets taken, in order.
    const std::vector<Bytes> &civMessages() const { return civMessages_; }
    /// The command bytes of the CI-V open and close packets taken, in order.
    const std::vector<std::uint8_t> &civCommands() const { return civCommands_; }
    /// The payloads of the audio packets taken, in order.
    const std::vector<Bytes> &audioPayloads() const { return audioPayloads_; }
    /// Disconnect packets the client sent on `stream`.
    int disconnects(NetworkStream stream) const { return side(stream).disconnects; }
    /// Retransmission requests the radio sent, all streams.
    int retransmitRequests() const { return retransmitRequests_; }

private:
    struct Side {
        std::uint32_t radioId = 0;
        StreamId clientId{};
        std::uint16_t sendSeq = 1;
        // Receiving the client's tracked packets.
        std::uint16_t next = 1;
        std::map<std::uint16_t, Bytes> early; // by sequence, ahead of `next`
        std::vector<Bytes> taken;
        int disconnects = 0;
    };

    enum class Step { login, tokenAcknowledge, connectionInfo, civStream, done };

    Side &side(NetworkStream stream) { return sides_[static_cast<int>(stream)]; }
    const Side &side(NetworkStream stream) const { return sides_[static_cast<int>(stream)]; }
    void sendHeaderOnly(NetworkStream stream, StreamPacketType type, std::uint16_t sequence);
    void track(NetworkStream stream, ByteView packet);
    void take(NetworkStream stream, Bytes packet);
    void takeControl(ByteView packet);
    void requestGaps(NetworkStream stream);
    void answer(Bytes packet, Step waitFor);

    RadioScript script_;
    Transmit transmit_;
    std::array<Side, 3> sides_;
    Step step_ = Step::login;
    bool isResending_ = false;
    Bytes lastAnswer_;
    std::optional<MonotonicTime> answerResendAt_;
    std::optional<MonotonicTime> gapRequestAt_;
    std::optional<MonotonicTime> idleGapAt_;
    int loginsIgnored_ = 0;
    MonotonicTime now_{};
    std::vector<Bytes> civMessages_;
    std::vector<std::uint8_t> civCommands_;
    std::vector<Bytes> audioPayloads_;
    int retransmitRequests_ = 0;
};

/// Packets as the radio builds them, for tests that feed a client by hand.
Bytes radioLoginReply(const SessionToken &token, bool accepted);
Bytes radioCapabilities(const RadioIdentity &identity, int records);
Bytes radioConnectionInfo(const RadioIdentity &identity);
Bytes radioStatus(bool busy, bool closed, std::uint16_t civPort, std::uint16_t audioPort);

} // namespace orvane::testing
