/*
 * Builds an outgoing CI-V message in one buffer, whose six extra bytes are two preambles,
 * receiver, sender, command and end byte.
 */
#include "CIVFrame.h"

#include <algorithm>

namespace orvane {

Bytes encodeFrame(std::uint8_t to, std::uint8_t command, ByteView payload) {
    Bytes out(payload.size() + 6);
    out[0] = civPreamble;
    out[1] = civPreamble;
    out[2] = to;
    out[3] = controllerAddress;
    out[4] = command;
    std::copy(payload.begin(), payload.end(), out.begin() + 5);
    out.back() = civEndOfMessage;
    return out;
}

} // namespace orvane
