#pragma once

// The input layout shared by the network fuzz targets and their corpus generator.
//
// One setup byte, then operations until the input ends. Each operation starts with a byte `op`;
// `op % 4` says what it is and `op / 4 % 3` which stream it concerns:
//   0 a datagram from the radio: a 2-byte little-endian length (taken modulo 1,501), then that
//     many bytes (fewer if the input ends first)
//   1 time passes: one byte, times 5 ms; then every due timer runs
//   2 we send: one byte of length (a tracked packet, or CI-V bytes)
//   3 a socket event (stream target) or transmit audio with a 2-byte length (core target)

#include "protocol/Bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace orvane::fuzz {

constexpr std::size_t maxDatagram = 1500;

enum class Op : std::uint8_t { datagram = 0, time = 1, send = 2, other = 3 };

class FuzzReader {
public:
    explicit FuzzReader(ByteView data)
        : data_(data) {}

    bool done() const { return at_ >= data_.size(); }
    std::uint8_t byte() { return done() ? 0 : data_[at_++]; }
    std::uint16_t le16() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    ByteView take(std::size_t count) {
        const std::size_t n = std::min(count, data_.size() - std::min(at_, data_.size()));
        const ByteView out = data_.subspan(at_, n);
        at_ += n;
        return out;
    }

private:
    ByteView data_;
    std::size_t at_ = 0;
};

/// Builds inputs in the same layout, for the seed corpora.
class FuzzWriter {
public:
    explicit FuzzWriter(std::uint8_t setup) { bytes_.push_back(setup); }

    FuzzWriter &datagram(int stream, ByteView datagram) {
        op(Op::datagram, stream);
        le16(static_cast<std::uint16_t>(datagram.size()));
        bytes_.insert(bytes_.end(), datagram.begin(), datagram.end());
        return *this;
    }
    FuzzWriter &time(std::uint8_t fiveMillisecondSteps) {
        op(Op::time, 0);
        bytes_.push_back(fiveMillisecondSteps);
        return *this;
    }
    FuzzWriter &send(int stream, std::uint8_t length) {
        op(Op::send, stream);
        bytes_.push_back(length);
        return *this;
    }
    FuzzWriter &other(int stream, std::uint16_t value) {
        op(Op::other, stream);
        le16(value);
        return *this;
    }
    const Bytes &bytes() const { return bytes_; }

private:
    void op(Op kind, int stream) {
        bytes_.push_back(static_cast<std::uint8_t>(static_cast<int>(kind) + 4 * stream));
    }
    void le16(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }

    Bytes bytes_;
};

} // namespace orvane::fuzz
