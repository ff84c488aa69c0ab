/*
 * Builds the identity read for one address and picks the first fitting answer out of the bytes
 * that come back. Chunks go through the CI-V parser, whose callback tests each completed frame. A
 * match stays in found_, and from then on feed returns it without parsing.
 */
#include "IdentityReply.h"

#include "protocol/CIVFrame.h"

#include <algorithm>

namespace orvane {

namespace {

constexpr std::uint8_t identityCommand = 0x19;
constexpr std::uint8_t identitySubcommand = 0x00;

} // namespace

Bytes identityRequest(std::uint8_t address) {
    const std::uint8_t sub[] = {identitySubcommand};
    return encodeFrame(address, identityCommand, sub);
}

IdentityListener::IdentityListener(std::vector<std::uint8_t> askedAddresses)
    : asked_(std::move(askedAddresses)) {}

std::optional<RadioIdentity> IdentityListener::feed(ByteView chunk) {
    if (found_)
        return found_;
    parser_.parse(chunk, [this](const CIVFrame &frame) {
        if (found_ || frame.command != identityCommand || frame.payload.empty() ||
            frame.payload[0] != identitySubcommand)
            return;
        // An echo of our own read carries the radio's address in `to`, so it ends here.
        if (frame.to != controllerAddress && frame.to != broadcastAddress)
            return;
        if (std::find(asked_.begin(), asked_.end(), frame.from) == asked_.end())
            return;
        // A radio that leaves the identity out names itself by the address it answers from.
        const std::uint8_t identity = frame.payload.size() >= 2 ? frame.payload[1] : frame.from;
        found_ = RadioIdentity{frame.from, identity};
    });
    return found_;
}

} // namespace orvane
