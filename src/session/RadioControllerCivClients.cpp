#include "RadioController.h"

#include "protocol/OperatingMode.h"
#include "protocol/ReplyDecoding.h"

#include <vector>

namespace orvane {

namespace {

/// 26 00: the selected VFO's mode, data mode and filter, which station programs set the mode by.
constexpr std::uint8_t selectedVfoMode = 0x26;

} // namespace

CivMultiplexer::KeyStart RadioController::civClientKey() {
    using Answer = CivMultiplexer::KeyAnswer;
    if (transmit_.isRequested())
        return {civKeyState(), false};
    // The same rules as a rigctl program's key: after the watchdog ended a key, the next waits
    // for an unkey, and only a mode that carries the computer's audio may be keyed.
    if (transmit_.awaitsRelease())
        return {Answer::refused, false};
    const auto &mode = state_.modeCode;
    const auto operating = mode ? operatingMode(*mode) : std::nullopt;
    if (!status_.isConnected() || !operating || !canTransmitComputerAudio(*operating))
        return {Answer::refused, false};
    if (programKeyAudio_)
        programKeyAudio_(true);
    startProgramTransmit();
    if (!transmit_.isRequested()) {
        if (programKeyAudio_)
            programKeyAudio_(false);
        return {Answer::refused, false};
    }
    return {civKeyState(), true};
}

CivMultiplexer::KeyAnswer RadioController::civKeyState() const {
    if (transmit_.isConfirmed())
        return CivMultiplexer::KeyAnswer::accepted;
    return transmit_.isRequested() ? CivMultiplexer::KeyAnswer::pending
                                   : CivMultiplexer::KeyAnswer::refused;
}

void RadioController::takeClientSet(const CIVFrame &request) {
    // The transmit rules judge a client's next key by `state`: a mode the client set a moment ago
    // and the poll loop has not read back yet would let a key through in CW. Each setting goes in
    // as the radio reports it, in the report's own form.
    const auto &p = request.payload;
    const auto filter = static_cast<std::uint8_t>(state_.filter.value_or(1));
    std::vector<CIVFrame> reports;
    const auto report = [&](std::uint8_t command, Bytes payload) {
        reports.push_back({broadcastAddress, radioAddress_, command, std::move(payload)});
    };
    switch (request.command) {
    case civcode::transceiveFrequency:
    case civcode::setFrequency:
        report(civcode::transceiveFrequency, p);
        break;
    case civcode::transceiveMode:
    case civcode::setMode:
        if (p.size() == 1)
            report(civcode::transceiveMode, {p[0], filter});
        else
            report(civcode::transceiveMode, p);
        break;
    case civcode::extended:
        if (p.size() >= 2 && p[0] == civcode::extendedDataMode)
            report(civcode::extended, p);
        break;
    case civcode::vfoFrequency:
        // Either VFO's frequency, set in the form the radio reports it in.
        report(civcode::vfoFrequency, p);
        break;
    case selectedVfoMode:
        // Whole, for either VFO, it is the radio's own report; a shorter set is the selected
        // VFO's mode, data mode and filter, and what it leaves out stays.
        if (p.size() == 4) {
            report(selectedVfoMode, p);
        } else if (p.size() >= 2 && p[0] == 0x00) {
            const auto vfoFilter = p.size() >= 4 ? p[3] : filter;
            report(civcode::transceiveMode, {p[1], vfoFilter});
            if (p.size() >= 3)
                report(civcode::extended,
                       {civcode::extendedDataMode, p[2], p[2] != 0 ? vfoFilter : std::uint8_t{0}});
        }
        break;
    default:
        break;
    }
    RadioStateFields changed;
    for (const auto &frame : reports) {
        const auto updates = decodeReply(frame, model_);
        // The radio took it, but not in a form this model's reports would have: left to the polls.
        if (updates.isDamaged())
            continue;
        for (const auto &update : updates)
            if (!commands_.isSuppressed(update.field) && state_.assign(update))
                changed.insert(update.field);
    }
    if (!changed.empty())
        emit stateChanged(changed);
}

} // namespace orvane
