#pragma once

#include "CommandReply.h"

#include "protocol/CIVFrame.h"

#include <optional>
#include <string>

namespace orvane::sim {

/// One line for a CI-V request to the radio and the radio's answer, for a ham watching what
/// another program sends: the command and its sub-command in hexadecimal, what it asks in
/// words with its value decoded, then " -> " and the answer (FB, FA, the value read, or "no
/// answer" when `reply` is absent). "05 set frequency 14.074.000 -> FB",
/// "14 03 read squelch -> 128". Commands it has no words for are shown as bytes.
std::string describeExchange(const CIVFrame &request, const std::optional<CommandReply> &reply);

} // namespace orvane::sim
