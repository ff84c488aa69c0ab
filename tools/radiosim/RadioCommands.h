#pragma once

#include "CommandReply.h"
#include "Link.h"
#include "RadioSettings.h"
#include "SimulatedScope.h"
#include "SimulatedTransmitter.h"

#include "protocol/CIVFrame.h"
#include "protocol/Clock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::sim {

/// The parts of the radio a CI-V command reads or changes.
struct RadioParts {
    RadioSettings &settings;
    SimulatedScope &scope;
    SimulatedTransmitter &transmitter;
    std::uint8_t civAddress;
    /// Where refused keying is reported.
    std::vector<std::string> &events;
};

/// The radio's answer to one CI-V frame addressed to it, having carried out what it asks.
///
/// A command without its value reads (0x03, 0x04, 0x0F, 0x11, 0x14 xx, 0x15 xx, 0x16 xx, 0x19 00,
/// 0x1A 03/06, 0x1C 00, 0x27 10/11/14 00/15 00) and is answered with the value; with a value it
/// sets (0x05, 0x06, 0x0F, 0x11, 0x14, 0x16, 0x1A 03/06, 0x1C 00, 0x27) and is answered FB, or
/// FA with nothing changed when the value is out of range, malformed, or not offered by the
/// model. Unknown commands and sub-commands are answered FA. Meters must be current in
/// `settings` before the call.
///
/// Keying (1C 00 01) in a mode or at a frequency where the radio may not transmit is answered
/// FB, as the command itself was well formed, but the radio stays in receive and the refusal
/// goes to `events`; the controller learns it from the transmit-state poll.
CommandReply answer(RadioParts &radio, Link link, const CIVFrame &frame, MonotonicTime now);

} // namespace orvane::sim
