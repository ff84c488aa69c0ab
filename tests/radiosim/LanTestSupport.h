/*
 * Builds the packets a client sends, byte by byte, and provides a radio that records what it is
 * given. A packet starts from ClientStream's 16-byte header; the control, CI-V and audio builders
 * add their fields with sequence number 0, and track then gives the packet its real number just
 * before it is sent. Packets must be sent in the order they were tracked, or the receiver sees
 * gaps. FakeRadio stands at the other end, so a test can compare the bytes that went in with those
 * that reached the radio.
 */
#pragma once

// Wire bytes as the client sends them, built by hand, and a radio that records what reaches
// it: for the tests of the radio's LAN side.

#include "protocol/WireOrder.h"
#include "station/ControlPackets.h"
#include "station/Credential.h"
#include "station/RadioEndpoint.h"
#include "station/StreamPacket.h"

#include "protocol/Bytes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::station::testing {

/// The client's end of one stream: its id and its next tracked sequence number.
struct ClientStream {
    // A test that opens a second stream gives it another id, so the two can be told apart.
    StreamId id{0xA1, 0xA2, 0xA3, 0xA4};
    std::uint16_t sendSeq = 1;

    // Writes the length, type and sequence in little-endian order and the client's id at 8; bytes
    // 12 to 15, where the radio's packets carry the receiver's id, stay zero. The length must be
    // at least 12 for these writes to fit.
    Bytes packet(std::size_t length, std::uint16_t type, std::uint16_t sequence) const {
        Bytes bytes(length, 0);
        wire::writeLE32(bytes, 0, static_cast<std::uint32_t>(length));
        wire::writeLE16(bytes, 4, type);
        wire::writeLE16(bytes, 6, sequence);
        std::copy(id.begin(), id.end(), bytes.begin() + 8);
        return bytes;
    }
    Bytes areYouThere() const { return packet(16, packetType::areYouThere, 0); }
    Bytes areYouReady() const { return packet(16, packetType::ready, 1); }
    // Carries the next tracked number without using it up.
    Bytes disconnect() const { return packet(16, packetType::disconnect, sendSeq); }
    Bytes ping(std::uint16_t sequence, std::uint32_t stamp, bool reply) const {
        auto bytes = packet(21, packetType::ping, sequence);
        bytes[16] = reply ? 1 : 0;
        wire::writeLE32(bytes, 17, stamp);
        return bytes;
    }
    /// Numbers a packet (built with any sequence) as the next tracked one.
    Bytes track(Bytes bytes) {
        // The packet gets the present value and the counter moves on afterwards: the first tracked
        // packet is 1, the next 2, and 65535 is followed by 0.
        wire::writeLE16(bytes, 6, sendSeq++);
        return bytes;
    }
    Bytes idle() { return track(packet(16, packetType::data, 0)); }
};

inline Bytes controlPacket(const ClientStream &stream, std::size_t length, std::uint8_t type,
                           std::uint16_t innerSeq, const Token &token) {
    auto bytes = stream.packet(length, packetType::data, 0);
    // Counts what follows the 16-byte header, so a 64-byte packet would write 48. This field and
    // the inner sequence are big-endian, unlike the header.
    wire::writeBE32(bytes, 16, static_cast<std::uint32_t>(length - 16));
    bytes[20] = 1;
    bytes[21] = type;
    wire::writeBE16(bytes, 22, innerSeq);
    wire::writeLE16(bytes, 26, 0x1234);
    std::copy(token.begin(), token.end(), bytes.begin() + 28);
    return bytes;
}

inline Bytes loginPacket(const ClientStream &stream, std::string_view user,
                         std::string_view password) {
    // The token is left empty, because the radio hands one out only in its reply to the login.
    auto bytes = controlPacket(stream, loginPacketSize, requestType::login, 1, Token{});
    const auto encodedUser = encodeCredential(user);
    const auto encodedPassword = encodeCredential(password);
    // The password begins 16 bytes further on, so an encoded user name longer than that would have
    // its end overwritten.
    std::copy(encodedUser.begin(), encodedUser.end(), bytes.begin() + 64);
    std::copy(encodedPassword.begin(), encodedPassword.end(), bytes.begin() + 80);
    const std::string_view name = "Orvane";
    std::copy(name.begin(), name.end(), bytes.begin() + 96);
    return bytes;
}

inline Bytes tokenPacket(const ClientStream &stream, std::uint8_t type, const Token &token) {
    return controlPacket(stream, tokenPacketSize, type, 2, token);
}

inline Bytes connectionInfoRequest(const ClientStream &stream, const Token &token, ByteView guid) {
    auto bytes = controlPacket(stream, connectionInfoSize, requestType::connectionInfo, 3, token);
    // A shorter guid leaves the remaining bytes zero and a longer one is cut at 16.
    std::copy_n(guid.begin(), std::min<std::size_t>(guid.size(), 16), bytes.begin() + 32);
    bytes[112] = 1;
    bytes[114] = 4;
    bytes[115] = 4;
    return bytes;
}

/// A CI-V stream packet; `lengthField` overrides the payload length written at 17.
inline Bytes civPacket(const ClientStream &stream, std::uint8_t marker, std::uint16_t civSeq,
                       ByteView payload, int lengthField = -1) {
    // The payload follows 21 bytes of header: a six-byte CI-V command gives a 27-byte packet with
    // 6 in the length field. That field is little-endian, but the CI-V sequence after it is
    // big-endian.
    auto bytes = stream.packet(21 + payload.size(), packetType::data, 0);
    bytes[16] = marker;
    wire::writeLE16(bytes, 17,
                    static_cast<std::uint16_t>(lengthField < 0 ? payload.size() : lengthField));
    wire::writeBE16(bytes, 19, civSeq);
    std::copy(payload.begin(), payload.end(), bytes.begin() + 21);
    return bytes;
}

inline Bytes audioPacket(const ClientStream &stream, std::span<const std::int16_t> samples,
                         int lengthField = -1) {
    // Each sample takes two bytes, so three samples give 30 bytes and a length field of 6. A
    // lengthField of 0 or more replaces that value without changing the real size.
    auto bytes = stream.packet(24 + 2 * samples.size(), packetType::data, 0);
    bytes[16] = 0x80;
    wire::writeBE16(bytes, 22,
                    static_cast<std::uint16_t>(lengthField < 0 ? 2 * samples.size() : lengthField));
    for (std::size_t i = 0; i < samples.size(); ++i)
        wire::writeLE16(bytes, 24 + 2 * i, static_cast<std::uint16_t>(samples[i]));
    return bytes;
}

/// Records what the LAN side hands the radio; renders audio as a counting ramp.
class FakeRadio final : public RadioEndpoint {
public:
    void attachNetwork(std::function<void(Bytes)> newSink) override {
        sink = std::move(newSink);
        ++attaches;
    }
    void detachNetwork() override {
        // CI-V that arrives after this is still recorded but gets no answer.
        sink = nullptr;
        ++detaches;
    }
    void receiveCIV(ByteView bytes) override {
        // Copies the bytes, since a view does not own them. The record is made before the answer
        // goes out, so it is already there when the sink runs inside this call.
        civ.emplace_back(bytes.begin(), bytes.end());
        if (answersAtOnce && sink) // an OK from the radio
            sink(Bytes{0xFE, 0xFE, 0xE0, 0xA4, 0xFB, 0xFD});
    }
    void renderReceiveAudio(std::span<std::int16_t> out) override {
        for (auto &sample : out)
            sample = nextSample++;
    }
    void acceptTransmitAudio(std::span<const std::int16_t> samples) override {
        // Blocks are joined into one run, so a test sees the samples but not how they were
        // divided.
        transmit.insert(transmit.end(), samples.begin(), samples.end());
    }
    void noteSession(const std::string &line) override { sessionNotes.push_back(line); }
    void controllerLeft() override { ++controllersLeft; }

    std::function<void(Bytes)> sink;
    int attaches = 0;
    int detaches = 0;
    int controllersLeft = 0;
    bool answersAtOnce = false;
    std::vector<Bytes> civ;
    std::vector<std::int16_t> transmit;
    std::vector<std::string> sessionNotes;
    std::int16_t nextSample = 0;
};

} // namespace orvane::station::testing
