#pragma once

// What the command files of the rigctld line protocol share: the outcome of a command before it
// is formatted, and the reading of its arguments. Not for use outside them.

#include "RigctlRadio.h"
#include "RigctlValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::rigctl::kit {

/// One value in an answer, with the key the extended form shows before it.
struct Value {
    std::string key;
    std::string text;
};

struct Outcome {
    std::vector<Value> values;
    std::optional<Error> error;
    /// A multi-line block sent as it is (the capabilities), plain form or not.
    std::string block;
    bool closes = false;
    bool waits = false;
};

inline Outcome failed(Error error) {
    Outcome outcome;
    outcome.error = error;
    return outcome;
}

inline Outcome done() {
    return {};
}

inline Outcome values(std::vector<Value> list) {
    Outcome outcome;
    outcome.values = std::move(list);
    return outcome;
}

using Arguments = std::vector<std::string_view>;
using Run = Outcome (*)(const Arguments &, RigctlRadio &);

/// A finite number, the whole text of it.
std::optional<double> number(std::string_view text);
/// A number rounded to a whole one, within +-1e15.
std::optional<std::int64_t> integer(std::string_view text);
/// A frequency within the model's range, or the error for it.
std::variant<std::int64_t, Error> tunable(std::string_view text, RadioModel model);

// The second VFO, split and the offsets (RigctlVfoCommands.cpp).
Outcome getVFO(const Arguments &arguments, RigctlRadio &radio);
Outcome setVFO(const Arguments &arguments, RigctlRadio &radio);
Outcome getSplit(const Arguments &arguments, RigctlRadio &radio);
Outcome setSplit(const Arguments &arguments, RigctlRadio &radio);
Outcome getSplitFrequency(const Arguments &arguments, RigctlRadio &radio);
Outcome setSplitFrequency(const Arguments &arguments, RigctlRadio &radio);
Outcome getSplitMode(const Arguments &arguments, RigctlRadio &radio);
Outcome setSplitMode(const Arguments &arguments, RigctlRadio &radio);
Outcome getVfoInfo(const Arguments &arguments, RigctlRadio &radio);
Outcome getRit(const Arguments &arguments, RigctlRadio &radio);
Outcome getXit(const Arguments &arguments, RigctlRadio &radio);
Outcome setOffset(const Arguments &arguments, RigctlRadio &radio);
Outcome vfoOperation(const Arguments &arguments, RigctlRadio &radio);

// The front panel's switches and the keyer (RigctlPanelCommands.cpp).
Outcome getFunction(const Arguments &arguments, RigctlRadio &radio);
Outcome setFunction(const Arguments &arguments, RigctlRadio &radio);
Outcome sendMorse(const Arguments &arguments, RigctlRadio &radio);
Outcome stopMorse(const Arguments &arguments, RigctlRadio &radio);

} // namespace orvane::rigctl::kit
