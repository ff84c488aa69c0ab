#pragma once

#include "protocol/CIVFrame.h"

namespace orvane::station {

/// Whether `frame`, sent to the radio, would make it transmit: keying (1C 00 01 or 02), a
/// tuning cycle (1C 01 02), a CW message (17, but not 17 FF, which stops one) or a voice
/// memory played on the air (28 00 with a memory number). A station refuses these for a user
/// who may not transmit; reads and everything that only sets up the radio pass.
bool keysTransmitter(const CIVFrame &frame);

} // namespace orvane::station
