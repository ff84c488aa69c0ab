/*
 * Carries out the client commands that read or change the VFOs, split, the RIT/XIT offset and the
 * one-shot VFO operations. A handler gets its arguments already separated, checks them, then reads
 * or acts through RigctlRadio and returns values, done or an error. Handlers that use arguments[0]
 * do not test for it, so the caller must supply it. Many setters compare with what the radio last
 * reported and send nothing when it already matches; a setting not yet reported matches nothing
 * and is sent. Getters fail with "rejected" rather than invent a frequency, mode or offset the
 * radio has not given.
 */
#include "RigctlCommandKit.h"

#include <cstdlib>

namespace orvane::rigctl::kit {

namespace {

/// What a client's VFO name asks for.
struct VfoTarget {
    /// The selected VFO, whichever it is.
    bool isCurrent = false;
    // vfoTarget fills in exactly one of the three: isCurrent, vfo or receiver. Callers test
    // receiver before they rely on vfo.
    std::optional<Vfo> vfo;
    std::optional<Receiver> receiver;
};

/// "VFOA", "Sub" and the like. On a radio without a sub receiver Main and Sub are VFO A and B,
/// as clients of the single-receiver models take them.
std::optional<VfoTarget> vfoTarget(std::string_view name, const RigctlRadio &radio) {
    if (name == "currVFO" || name == "VFO" || name == "RX")
        return VfoTarget{true, std::nullopt, std::nullopt};
    if (name == "VFOA" || name == "A")
        return VfoTarget{false, Vfo::a, std::nullopt};
    if (name == "VFOB" || name == "B")
        return VfoTarget{false, Vfo::b, std::nullopt};
    const bool isMain = name == "Main" || name == "MAIN";
    const bool isSub = name == "Sub" || name == "SUB";
    if (!isMain && !isSub)
        return std::nullopt;
    // The same word leads to different fields: "Sub" is the sub receiver on a radio that has one
    // and VFO B on a radio that does not.
    if (radio.hasSubReceiver())
        return VfoTarget{false, std::nullopt, isMain ? Receiver::main : Receiver::sub};
    return VfoTarget{false, isMain ? Vfo::a : Vfo::b, std::nullopt};
}

std::string_view vfoName(Vfo vfo) {
    return vfo == Vfo::a ? "VFOA" : "VFOB";
}

Vfo otherVfo(Vfo vfo) {
    return vfo == Vfo::a ? Vfo::b : Vfo::a;
}

/// The VFO the radio shows; A until it has said, as after power-on.
Vfo selected(const RigctlRadio &radio) {
    return radio.selectedVfo().value_or(Vfo::a);
}

bool isSplit(const RigctlRadio &radio) {
    // Split not yet reported counts as off, so the shown VFO is taken as the transmitting one.
    return radio.state().split.value_or(false);
}

/// The frequency and mode that will be transmitted on: the other VFO's with split on.
struct Transmitting {
    std::optional<std::int64_t> frequency;
    std::optional<std::uint8_t> modeCode;
    std::optional<std::int64_t> dataMode;
    std::int64_t passband = 0;
};

// Also serves getVfoInfo, where the VFO read need not be the one that transmits. The shown VFO's
// passband comes from its state; the other's is the default width of its filter.
Transmitting vfoReading(RigctlRadio &radio, bool isOther) {
    if (!isOther) {
        const auto &state = radio.state();
        return {state.frequency, state.modeCode, state.dataMode, passbandWidth(state)};
    }
    const auto other = radio.otherVfo();
    const auto mode = other.modeCode ? operatingMode(*other.modeCode) : std::nullopt;
    // A filter not yet reported is taken as filter 1, and an unknown mode gives width 0. In CW
    // with filter 2 the answer is 500.
    return {other.frequency, other.modeCode, other.dataMode,
            mode ? defaultFilterWidth(*mode, other.filter.value_or(1)) : 0};
}

// Fills a blank RadioState with just the two fields clientModeName looks at, so both VFOs are
// named by the same rules.
std::optional<std::string> modeName(const Transmitting &reading) {
    RadioState picture;
    picture.modeCode = reading.modeCode;
    picture.dataMode = reading.dataMode;
    const auto name = clientModeName(picture);
    if (!name)
        return std::nullopt;
    return std::string(*name);
}

// The key is just the label in the answer: RIT and XIT read the same number. An offset of zero is
// a valid answer, unlike one not yet reported.
Outcome getOffset(RigctlRadio &radio, const char *key) {
    const auto hertz = radio.offsets().hertz;
    if (!hertz)
        return failed(Error::rejected);
    return values({{key, std::to_string(*hertz)}});
}

} // namespace

// The receiver is named just when the sub receiver is selected; otherwise the answer is the VFO,
// "VFOA" or "VFOB", even on a radio with two receivers.
Outcome getVFO(const Arguments &, RigctlRadio &radio) {
    if (radio.hasSubReceiver() && radio.selectedReceiver() == Receiver::sub)
        return values({{"VFO", "Sub"}});
    return values({{"VFO", std::string(vfoName(selected(radio)))}});
}

Outcome setVFO(const Arguments &arguments, RigctlRadio &radio) {
    const auto target = vfoTarget(arguments[0], radio);
    if (!target)
        return failed(Error::invalidArgument);
    // Nothing has to change, so this succeeds even while the radio is not connected.
    if (target->isCurrent)
        return done();
    if (!radio.isConnected())
        return failed(Error::rejected);
    if (target->receiver) {
        if (radio.selectedReceiver() != target->receiver)
            radio.selectReceiver(*target->receiver);
    } else if (radio.selectedVfo() != target->vfo) {
        // Compared with the raw report and not with selected(), which takes an unknown VFO for A:
        // a request for VFO A would then be dropped before the radio had said which one it shows.
        radio.selectVfo(*target->vfo);
    }
    return done();
}

Outcome getSplit(const Arguments &, RigctlRadio &radio) {
    const auto current = selected(radio);
    // With A shown, split on answers "1" and "VFOB", split off "0" and "VFOA".
    const auto transmitting = isSplit(radio) ? otherVfo(current) : current;
    return values(
        {{"Split", isSplit(radio) ? "1" : "0"}, {"TX VFO", std::string(vfoName(transmitting))}});
}

Outcome setSplit(const Arguments &arguments, RigctlRadio &radio) {
    const auto value = integer(arguments[0]);
    if (!value || (*value != 0 && *value != 1))
        return failed(Error::invalidArgument);
    const bool on = *value == 1;
    // A VFO named when turning split off is not looked at.
    if (on && arguments.size() > 1) {
        // The radio transmits on the VFO it does not show: a client naming the shown one asks
        // for what it cannot do.
        const auto target = vfoTarget(arguments[1], radio);
        // A receiver cannot be the split target, so "Sub" is refused on a radio with a sub
        // receiver but means VFO B on one without.
        if (!target || target->receiver)
            return failed(Error::invalidArgument);
        if (target->vfo == selected(radio))
            return failed(Error::rejected);
    }
    if (radio.state().split != on)
        radio.setSplit(on);
    return done();
}

Outcome getSplitFrequency(const Arguments &, RigctlRadio &radio) {
    // With split off, the transmit frequency is that of the shown VFO.
    const auto reading = vfoReading(radio, isSplit(radio));
    if (!reading.frequency)
        return failed(Error::rejected);
    return values({{"TX Frequency", std::to_string(*reading.frequency)}});
}

Outcome setSplitFrequency(const Arguments &arguments, RigctlRadio &radio) {
    // The result holds either the frequency in Hz or the error to hand back, so the error must be
    // ruled out before the value is taken out.
    const auto hertz = tunable(arguments[0], radio.model());
    if (const auto *error = std::get_if<Error>(&hertz))
        return failed(*error);
    // Goes to the VFO not shown, whether or not split is on, so a client can prepare it before
    // switching split on.
    radio.setOtherFrequency(std::get<std::int64_t>(hertz));
    return done();
}

Outcome getSplitMode(const Arguments &, RigctlRadio &radio) {
    const auto reading = vfoReading(radio, isSplit(radio));
    const auto name = modeName(reading);
    if (!name)
        return failed(Error::rejected);
    return values({{"TX Mode", *name}, {"TX Passband", std::to_string(reading.passband)}});
}

Outcome setSplitMode(const Arguments &arguments, RigctlRadio &radio) {
    const auto mode = clientMode(arguments[0]);
    if (!mode)
        return failed(Error::invalidArgument);
    // A passband has to be a number to be accepted, but its value is not used.
    if (arguments.size() > 1 && !integer(arguments[1]))
        return failed(Error::invalidArgument);
    // The other VFO keeps its filter: the radio takes a filter number there, not a width.
    const auto other = radio.otherVfo();
    const std::int64_t dataMode = mode->isPacket ? 1 : 0;
    // Mode and data mode are compared separately, since going from USB to PKTUSB changes the data
    // mode alone.
    if (other.modeCode != code(mode->mode) || other.dataMode != dataMode)
        radio.setOtherMode(mode->mode, dataMode);
    return done();
}

Outcome getVfoInfo(const Arguments &arguments, RigctlRadio &radio) {
    const auto target = vfoTarget(arguments[0], radio);
    if (!target || target->receiver)
        return failed(Error::invalidArgument);
    // A named VFO is compared with the shown one to choose the source of the reading: with B
    // shown, "VFOA" is the other VFO.
    const bool isOther = !target->isCurrent && target->vfo != selected(radio);
    const auto reading = vfoReading(radio, isOther);
    const auto name = modeName(reading);
    // Frequency and mode must both be known, so a client gets all five fields or an error, never a
    // partial answer.
    if (!reading.frequency || !name)
        return failed(Error::rejected);
    return values({{"Freq", std::to_string(*reading.frequency)},
                   {"Mode", *name},
                   {"Width", std::to_string(reading.passband)},
                   {"Split", isSplit(radio) ? "1" : "0"},
                   {"SatMode", "0"}});
}

Outcome getRit(const Arguments &, RigctlRadio &radio) {
    return getOffset(radio, "RIT");
}

Outcome getXit(const Arguments &, RigctlRadio &radio) {
    return getOffset(radio, "XIT");
}

/// RIT and XIT share the radio's one offset: setting either sets both.
Outcome setOffset(const Arguments &arguments, RigctlRadio &radio) {
    const auto hertz = integer(arguments[0]);
    // The limit holds in both directions: -9999 is accepted, 10000 is refused.
    if (!hertz || std::llabs(*hertz) > 9'999)
        return failed(Error::invalidArgument);
    if (radio.offsets().hertz != *hertz)
        radio.setOffset(*hertz);
    return done();
}

Outcome vfoOperation(const Arguments &arguments, RigctlRadio &radio) {
    if (arguments[0] == "?")
        return values({{"VFO Ops", vfoOperationNames()}});
    // Qualified because this handler has the same name as the lookup and would hide it.
    const auto operation = rigctl::vfoOperation(arguments[0]);
    if (!operation)
        return failed(Error::invalidArgument);
    switch (*operation) {
    case VfoOperation::copy:
        radio.equalizeVfos();
        break;
    case VfoOperation::exchange:
        radio.swapVfos();
        break;
    case VfoOperation::toggle:
        // With no VFO reported yet, A is assumed and B gets selected.
        radio.selectVfo(otherVfo(selected(radio)));
        break;
    case VfoOperation::tune:
        // The two failures differ for the client: no tuner at all is "not available", a tuning
        // cycle that did not start is "rejected".
        if (!radio.hasTuner())
            return failed(Error::notAvailable);
        if (!radio.startTuning())
            return failed(Error::rejected);
        break;
    }
    return done();
}

} // namespace orvane::rigctl::kit
