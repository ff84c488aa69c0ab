/*
 * Controls the two VFOs, split, RIT, XIT and the choice of receiver, keeping the local picture of
 * the selected and the other VFO in step with the commands sent. The state names VFOs by role,
 * selected and other, so selecting the other one or swapping them comes down to exchanging two
 * groups of fields in exchangeLocally. Where the outcome cannot be worked out from what is known,
 * readVfos asks the radio for the fields again. The plain setters send a command and then record
 * the same value locally.
 */
#include "RadioController.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

using Field = RadioStateField;

std::int64_t vfoIndex(Vfo vfo) {
    return vfo == Vfo::a ? 0 : 1;
}

} // namespace

void RadioController::selectVfo(Vfo vfo) {
    if (!status_.isConnected())
        return;
    const auto wanted = vfoIndex(vfo);
    // Read before setLocally overwrites it: the old value decides between exchanging the fields
    // and asking the radio.
    const auto before = state_.selectedVfo;
    send(civ::selectVfo(vfo));
    // The command has gone out even if this VFO was already selected, but then nothing changes
    // places locally.
    if (before == wanted)
        return;
    setLocally({Field::selectedVfo, wanted});
    if (before) {
        // The radio's other VFO is the one we had: what it held, the state already knows.
        exchangeLocally();
        return;
    }
    // Whether that changed VFO at all is unknown until the radio says what it now shows.
    readVfos();
}

void RadioController::equalizeVfos() {
    if (!status_.isConnected())
        return;
    send(civ::equalizeVfos());
    const std::pair<Field, std::optional<std::int64_t>> copies[] = {
        {Field::otherFrequency, state_.frequency},
        {Field::otherModeCode,
         state_.modeCode ? std::optional<std::int64_t>(*state_.modeCode) : std::nullopt},
        {Field::otherDataMode, state_.dataMode},
        {Field::otherFilter, state_.filter},
    };
    for (const auto &[field, value] : copies) {
        // A field not yet known for the selected VFO is skipped, so the other VFO keeps its
        // earlier value there.
        if (value)
            setLocally({field, *value});
    }
}

void RadioController::swapVfos() {
    if (!status_.isConnected())
        return;
    send(civ::exchangeVfos());
    exchangeLocally();
}

void RadioController::exchangeLocally() {
    // The exchange is made on a copy and handed to setState once, so observers do not see a
    // half-swapped pair of VFOs.
    RadioState after = state_;
    std::swap(after.frequency, after.otherFrequency);
    std::swap(after.dataMode, after.otherDataMode);
    std::swap(after.filter, after.otherFilter);
    // The two mode codes have different optional types, one byte against 64 bits, so std::swap
    // cannot exchange them and each is converted by hand.
    const auto selectedMode = after.modeCode;
    after.modeCode =
        after.otherModeCode
            ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*after.otherModeCode))
            : std::nullopt;
    after.otherModeCode = selectedMode ? std::optional<std::int64_t>(*selectedMode) : std::nullopt;

    // What moved is held against stale replies; what became unknown is asked for at once.
    const std::pair<Field, bool> moved[] = {
        {Field::frequency, after.frequency.has_value()},
        {Field::otherFrequency, after.otherFrequency.has_value()},
        {Field::modeCode, after.modeCode.has_value()},
        {Field::otherModeCode, after.otherModeCode.has_value()},
        {Field::dataMode, after.dataMode.has_value()},
        {Field::otherDataMode, after.otherDataMode.has_value()},
        {Field::filter, after.filter.has_value()},
        {Field::otherFilter, after.otherFilter.has_value()},
    };
    bool isComplete = true;
    for (const auto &[field, known] : moved) {
        if (known)
            commands_.markSet(field);
        // One unknown field is enough to trigger a read. If frequency is 14,074,000 and
        // otherFrequency is empty, the exchange leaves frequency empty, and readVfos then asks for
        // it.
        isComplete = isComplete && known;
    }
    setState(after);
    if (!isComplete)
        readVfos();
}

void RadioController::readVfos() {
    // The first three reads cover the selected VFO and the last two the other one. They go out
    // directly instead of waiting for the poll cycle.
    for (const auto &read : {civ::readFrequency(), civ::readModeAndFilter(), civ::readDataMode(),
                             civ::readOtherFrequency(), civ::readOtherMode()})
        send(read);
}

void RadioController::setSplit(bool on, CommandPace pace) {
    if (!status_.isConnected())
        return;
    send(civ::setSplit(on), pace);
    setLocally({Field::split, on ? 1 : 0});
}

void RadioController::setOtherFrequency(std::int64_t hertz, CommandPace pace) {
    if (!status_.isConnected())
        return;
    const auto held = std::clamp(hertz, minimumFrequency, maximumFrequency(model_));
    send(civ::setOtherFrequency(held), pace);
    setLocally({Field::otherFrequency, held});
}

void RadioController::setOtherMode(OperatingMode mode, std::int64_t dataMode, CommandPace pace) {
    if (!status_.isConnected())
        return;
    // A mode that cannot carry computer audio gets data mode 0 whatever the caller asked, and the
    // same 0 is recorded.
    const auto data = canTransmitComputerAudio(mode) ? dataMode : 0;
    // The command carries the filter as well, so the other VFO's known filter is repeated, or 1 is
    // used before one is known.
    const auto filter = static_cast<std::uint8_t>(state_.otherFilter.value_or(1));
    send(civ::setOtherMode(code(mode), data, filter), pace);
    setLocally({Field::otherModeCode, code(mode)});
    setLocally({Field::otherDataMode, data});
}

void RadioController::setOtherDataMode(std::int64_t value) {
    const auto code = state_.otherModeCode;
    // The stored code is wider than a byte, so it is checked before narrowing: 0x103 would
    // otherwise turn into 0x03 and name a different mode. With no valid mode nothing is sent.
    const auto mode = code && *code >= 0 && *code <= 0xFF
                          ? operatingMode(static_cast<std::uint8_t>(*code))
                          : std::nullopt;
    if (mode)
        setOtherMode(*mode, value);
}

void RadioController::setRit(bool on, CommandPace pace) {
    if (!status_.isConnected())
        return;
    send(civ::setRit(on), pace);
    setLocally({Field::ritOn, on ? 1 : 0});
}

void RadioController::setXit(bool on, CommandPace pace) {
    if (!status_.isConnected())
        return;
    send(civ::setXit(on), pace);
    setLocally({Field::xitOn, on ? 1 : 0});
}

void RadioController::setRitOffset(std::int64_t hertz, CommandPace pace) {
    if (!status_.isConnected())
        return;
    // The limit is symmetric, so an offset below the negative limit is raised to it just as a
    // large positive one is lowered.
    const auto held = std::clamp(hertz, -ritOffsetLimit, ritOffsetLimit);
    send(civ::setRitOffset(held), pace);
    setLocally({Field::ritOffset, held});
}

void RadioController::clearRitOffset() {
    setRitOffset(0, CommandPace::atOnce);
}

// Returns true once the command has been sent, even if that receiver was already selected, and
// false when not connected or when the model has no sub receiver.
bool RadioController::selectReceiver(Receiver receiver) {
    if (!status_.isConnected() || !hasSubReceiver(model_))
        return false;
    const std::int64_t wanted = receiver == Receiver::main ? 0 : 1;
    send(civ::selectReceiver(receiver));
    if (state_.selectedReceiver == wanted)
        return true;
    setLocally({Field::selectedReceiver, wanted});
    // The other receiver's VFOs are its own, and which of them it has selected is not known.
    if (state_.selectedVfo) {
        // The field has to become empty, which setLocally cannot express because it records a
        // value, so a changed copy goes through setState.
        RadioState after = state_;
        after.selectedVfo.reset();
        setState(after);
    }
    readVfos();
    return true;
}

} // namespace orvane
