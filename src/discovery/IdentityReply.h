#pragma once

#include "protocol/Bytes.h"
#include "protocol/CIVParser.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

/// What a radio said about itself in answer to the transceiver-ID read (19 00).
struct RadioIdentity {
    /// The address the answer came from: where the radio listens.
    std::uint8_t address = 0;
    /// The identity byte of the answer.
    std::uint8_t identity = 0;

    bool operator==(const RadioIdentity &) const = default;
};

/// The transceiver-ID read for the radio at `address`, from the controller (E0).
Bytes identityRequest(std::uint8_t address);

/// Watches what a port sends back after the identity reads went out, for the first frame that
/// is a radio's answer: addressed to the controller (or to everyone), from one of the addresses
/// asked, command 19 with sub-command 00. Anything else, our own reads echoed back included, is
/// not an answer, so a port that sends garbage or loops our bytes back never counts as a radio.
class IdentityListener {
public:
    explicit IdentityListener(std::vector<std::uint8_t> askedAddresses);

    /// The first answer completed by `chunk`; after one was found, it again.
    std::optional<RadioIdentity> feed(ByteView chunk);
    /// Forgets a partial frame, as after a change of line speed.
    void reset() { parser_ = CIVParser(); }

private:
    std::vector<std::uint8_t> asked_;
    CIVParser parser_;
    std::optional<RadioIdentity> found_;
};

} // namespace orvane
