/*
 * Builds each packet by taking a zero-filled buffer with a filled-in header from `radioPacket` and
 * then setting a few bytes at fixed offsets, so any field not written reads as zero. The writes
 * are not bounds-checked: the size passed in must cover the highest offset a builder touches.
 * Header fields are stored low byte first, but the ports in `status` high byte first.
 */
#pragma once

// Packets as the radio sends them, for the network fuzz targets and their seed corpora: enough
// to drive a client core through its handshake, login and negotiation.

#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace orvane::fuzz {

inline constexpr std::uint32_t radioId = 0x52AD1000;

// Writes the length at 0, type at 4, sequence at 6 and sender id at 8, so `size` must be at least
// 12. `radioPacket(16, 6, 1)` gives 10 00 00 00 06 00 01 00 00 10 AD 52 and four zeros.
inline Bytes radioPacket(std::size_t size, std::uint16_t type, std::uint16_t sequence = 0) {
    Bytes packet(size, 0);
    for (int i = 0; i < 4; ++i)
        packet[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    packet[4] = static_cast<std::uint8_t>(type);
    packet[5] = static_cast<std::uint8_t>(type >> 8);
    packet[6] = static_cast<std::uint8_t>(sequence);
    packet[7] = static_cast<std::uint8_t>(sequence >> 8);
    for (int i = 0; i < 4; ++i)
        packet[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(radioId >> (8 * i));
    return packet;
}

inline Bytes iAmHere() {
    return radioPacket(16, 4);
}
inline Bytes iAmReady() {
    return radioPacket(16, 6, 1);
}

inline Bytes loginReply(bool accepted) {
    Bytes packet = radioPacket(96, 0, 1);
    packet[28] = 0x5A;
    packet[29] = 0xC3;
    packet[30] = 0x01;
    packet[31] = 0x7E;
    if (!accepted)
        packet[51] = 1;
    return packet;
}

// Two records take 66 + 2 * 102 = 270 bytes. Only the first record is filled in, so `records` must
// be at least 1.
inline Bytes capabilities(int records) {
    Bytes packet = radioPacket(66 + 102 * static_cast<std::size_t>(records), 0, 2);
    for (std::size_t i = 0; i < 16; ++i)
        packet[66 + i] = static_cast<std::uint8_t>(0xA0 + i);
    packet[82] = 'R';
    return packet;
}

// The 16 bytes here start at 0xB0, not 0xA0 as in `capabilities`, so the two sources can be told
// apart.
inline Bytes connectionInfo() {
    Bytes packet = radioPacket(144, 0, 2);
    for (std::size_t i = 0; i < 16; ++i)
        packet[32 + i] = static_cast<std::uint8_t>(0xB0 + i);
    return packet;
}

inline Bytes status(bool busy, bool closed, std::uint16_t civPort, std::uint16_t audioPort) {
    Bytes packet = radioPacket(80, 0, 3);
    if (busy)
        packet[48] = packet[49] = packet[50] = packet[51] = 0xFF;
    packet[64] = closed ? 1 : 0;
    // Port 50102 is 0xC3B6 and is stored as C3 B6.
    packet[66] = static_cast<std::uint8_t>(civPort >> 8);
    packet[67] = static_cast<std::uint8_t>(civPort);
    packet[70] = static_cast<std::uint8_t>(audioPort >> 8);
    packet[71] = static_cast<std::uint8_t>(audioPort);
    return packet;
}

} // namespace orvane::fuzz
