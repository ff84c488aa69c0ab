#pragma once

#include "protocol/CIVFrame.h"

namespace orvane {

/// Whether `frame` only asks the radio something: its command and sub-command with no data, in
/// the forms these radios read. Anything else (a set, a key, a command the radios have no read
/// of) may change the radio, and its answer is FB or FA rather than the request repeated with
/// data.
bool isCivRead(const CIVFrame &frame);

} // namespace orvane
