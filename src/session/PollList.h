#pragma once

#include "protocol/CIVCommands.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <vector>

namespace orvane {

/// The front panel's settings, which change rarely, in the order the poll loop asks for them
/// after its own slow settings. A setting that cannot matter now is left out so that the rest
/// stay fresh: a switch's level while the switch is off, the CW settings outside CW, the
/// microphone's outside the voice modes, the tuner on a model without one. Before the mode is
/// known neither mode's group is asked for.
std::vector<CIVCommand> panelSettings(const RadioState &state, RadioModel model);

/// What the poll loop reads in every cycle after the direction's meters, because it moves
/// quickly now: the squelch while it can close, the compression while the compressor works on
/// what is sent, the tuner while it tunes.
std::vector<CIVCommand> watchedReads(const RadioState &state, RadioModel model);

} // namespace orvane
