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
/// 0x1A 03/06, 0x1C 00, 0x25 00/01, 0x26 00/01, 0x27 10/11/14 00/15 00) and is answered with the
/// value; with a value it sets (0x05, 0x06, 0x0F, 0x11, 0x14, 0x16, 0x1A 03/06, 0x1C 00,
/// 0x25 00/01, 0x26 00/01, 0x27) and is answered FB, or FA with nothing changed when the value
/// is out of range (a frequency outside the model's receive coverage among them), malformed,
/// or not offered by the model. 0x07 alone selects the VFO mode (always on), 0x07 selects VFO A or
/// B (00, 01), copies the selected VFO to the other (A0), exchanges them (B0) and on the IC-7760
/// selects the main or sub receiver (D0, D1). Unknown commands and sub-commands are answered FA.
/// Meters must be current in `settings` before the call.
///
/// The front panel: the levels of 14 xx, the switches of 16 xx, the squelch's state (15 01,
/// one byte) and the compression meter (15 14), the tuner (1C 01: 00 off, 01 on, 02 tune;
/// FA on a model without one), and CW text (17, up to 30 characters the keyer sends, only in
/// CW and inside the transmit bands; 17 FF stops it).
///
/// Keying (1C 00 01) is carried out in SSB, AM, FM and CW (key up: no output until keyed)
/// inside the model's transmit bands, on the transmit VFO. Anywhere else the radio stays in
/// receive, answers FA and the refusal goes to `events`.
CommandReply answer(RadioParts &radio, Link link, const CIVFrame &frame, MonotonicTime now);

} // namespace orvane::sim
