#pragma once

#include "RigctlRadio.h"

#include <string>
#include <string_view>

namespace orvane {

/// The answer to one command line.
struct RigctlReply {
    /// What to send back; may be empty.
    std::string text;
    /// The client asked to leave: close after sending `text`.
    bool closes = false;
    /// The answer waits for the radio (a key not yet taken): nothing is sent, and the line is
    /// answered again once the radio has settled it; the client's later lines wait behind it.
    bool waits = false;
};

/// Answers one command line of the rigctld text protocol, in its plain form or, when the line
/// starts with a punctuation character, in the extended form that echoes the command and names
/// every value. Commands that need the radio answer "RPRT -9" while it is not connected or has
/// not reported what is asked, and so does a frequency outside the model's range; every change
/// goes through `radio`, and a key not yet taken by the radio waits (`RigctlReply::waits`). Never
/// throws; any bytes are a valid line, at worst an unknown command.
RigctlReply answerRigctl(std::string_view line, RigctlRadio &radio);

} // namespace orvane
