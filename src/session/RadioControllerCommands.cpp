/*
 * Turns requested changes into frames for the radio and mirrors them in state_ straight away,
 * without waiting for the radio to confirm. Frames take one of two paths: send transmits at once,
 * while queue holds the latest frame per key until flush, so a quick run of changes to one control
 * yields few frames. Frequency, filter width and levels are queued; the other settings go out
 * directly. The setters do nothing unless the status is connected, and the tune functions are
 * built on them.
 */
#include "RadioController.h"

#include "protocol/BCD.h"

#include <algorithm>
#include <cstdio>

namespace orvane {

namespace {

constexpr std::uint8_t setFrequencyCommand = 0x05;
constexpr std::uint8_t setModeCommand = 0x06;
constexpr std::uint8_t attenuatorCommand = 0x11;
constexpr std::uint8_t levelCommand = 0x14;
constexpr std::uint8_t functionCommand = 0x16;
constexpr std::uint8_t extendedCommand = 0x1A;

constexpr std::uint8_t filterWidthSubCommand = 0x03;
constexpr std::uint8_t dataModeSubCommand = 0x06;
constexpr std::uint8_t preampSubCommand = 0x02;
constexpr std::uint8_t agcSubCommand = 0x12;

/// Whatever filter the radio reported, or filter 1 before it has.
std::uint8_t filterByte(const RadioState &state) {
    return static_cast<std::uint8_t>(state.filter.value_or(1));
}

Bytes joined(std::initializer_list<std::uint8_t> head, const Bytes &tail) {
    Bytes bytes(head);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

} // namespace

void RadioController::send(std::uint8_t command, ByteView payload) {
    if (transport_ != nullptr)
        transport_->send(encodeFrame(radioAddress_, command, payload));
}

// A later command with the same key replaces the waiting frame. The default key joins the command
// and the first payload byte, so level sub-command 0x01 gives "1401" and doesn't displace "1402".
void RadioController::queue(std::uint8_t command, ByteView payload,
                            std::optional<std::string> key) {
    if (!key) {
        // Four hex digits and the terminating null fill these five bytes exactly.
        char text[5];
        std::snprintf(text, sizeof text, "%02X%02X", command, payload.empty() ? 0 : payload[0]);
        key = text;
    }
    pendingCommands_[*key] = encodeFrame(radioAddress_, command, payload);
    // A running timer isn't pushed back, so a continuous stream of changes still gets sent at
    // intervals instead of waiting for a quiet moment.
    if (!flushTimer_->isActive())
        flushTimer_->start(clock_.now() + flushDelay);
}

void RadioController::flush() {
    // Without a transport the waiting frames are dropped, not kept for a later connection.
    if (transport_ != nullptr) {
        for (const auto &[key, frame] : pendingCommands_)
            transport_->send(frame);
    }
    pendingCommands_.clear();
}

void RadioController::setLocally(const StateUpdate &update) {
    // The time is recorded even when the value turns out to be unchanged.
    recentlySet_[update.field] = clock_.now();
    if (state_.assign(update))
        emit stateChanged();
}

void RadioController::setFrequency(std::int64_t hertz) {
    if (!status_.isConnected())
        return;
    const auto held = std::clamp(hertz, minimumFrequency, maximumFrequency(model_));
    // The fixed key is needed because this payload starts with frequency digits, not a
    // sub-command. The default key would vary with the value and leave an old frequency queued
    // beside the new one.
    queue(setFrequencyCommand, bcdLittleEndian(held, 5), std::string("05"));
    setLocally({RadioStateField::frequency, held});
}

void RadioController::setMode(OperatingMode mode) {
    if (!status_.isConnected())
        return;
    // The command carries mode and filter together, so the current filter is sent along.
    const std::uint8_t payload[] = {code(mode), filterByte(state_)};
    send(setModeCommand, payload);
    setLocally({RadioStateField::modeCode, code(mode)});
    if (!canTransmitComputerAudio(mode))
        setLocally({RadioStateField::dataMode, 0});
}

void RadioController::setFilter(std::int64_t filter) {
    // The filter travels in the mode command, so it can't be set until the mode code is known.
    if (!status_.isConnected() || !state_.modeCode)
        return;
    const std::uint8_t payload[] = {*state_.modeCode, static_cast<std::uint8_t>(filter)};
    send(setModeCommand, payload);
    setLocally({RadioStateField::filter, filter});
}

void RadioController::setFilterWidth(std::int64_t index) {
    if (!status_.isConnected())
        return;
    queue(extendedCommand, joined({filterWidthSubCommand}, bcdBigEndian(index, 1)));
    setLocally({RadioStateField::filterWidthIndex, index});
}

void RadioController::setDataMode(std::int64_t value) {
    if (!status_.isConnected())
        return;
    // Switching data mode off sends filter 0; switching it on sends the current filter.
    const std::uint8_t payload[] = {dataModeSubCommand, static_cast<std::uint8_t>(value),
                                    value != 0 ? filterByte(state_) : std::uint8_t{0}};
    send(extendedCommand, payload);
    setLocally({RadioStateField::dataMode, value});
}

void RadioController::setLevel(RadioStateField field, std::uint8_t subCommand, std::int64_t value) {
    if (!status_.isConnected())
        return;
    // 255 has three digits and so needs two BCD bytes. The held value is also the one mirrored, so
    // a request for 300 shows as 255.
    const auto held = std::clamp<std::int64_t>(value, 0, 255);
    queue(levelCommand, joined({subCommand}, bcdBigEndian(held, 2)));
    setLocally({field, held});
}

void RadioController::setPreamp(std::int64_t value) {
    if (!status_.isConnected())
        return;
    const std::uint8_t payload[] = {preampSubCommand, static_cast<std::uint8_t>(value)};
    send(functionCommand, payload);
    setLocally({RadioStateField::preamp, value});
}

void RadioController::setAGC(std::int64_t value) {
    if (!status_.isConnected())
        return;
    const std::uint8_t payload[] = {agcSubCommand, static_cast<std::uint8_t>(value)};
    send(functionCommand, payload);
    setLocally({RadioStateField::agc, value});
}

void RadioController::setAttenuator(std::int64_t decibels) {
    if (!status_.isConnected())
        return;
    send(attenuatorCommand, bcdBigEndian(decibels, 1));
    setLocally({RadioStateField::attenuator, decibels});
}

// Comparing the sum of the band edges with 20 MHz avoids halving it: 7,000,000 + 7,200,000 =
// 14,200,000 gives the lower sideband, 14,000,000 + 14,350,000 = 28,350,000 the upper. The mode
// frame leaves first, since the frequency waits for flush.
void RadioController::tune(const AmateurBand &band) {
    setFrequency(band.centre());
    // A centre at or above 10 MHz takes the upper sideband.
    setMode(band.range.lower + band.range.upper >= 20'000'000 ? OperatingMode::usb
                                                              : OperatingMode::lsb);
}

void RadioController::tune(const RadioBookmark &bookmark) {
    // The mode is checked before anything is sent, so a bookmark with an unknown mode code doesn't
    // change the frequency either.
    const auto mode = operatingMode(bookmark.modeCode);
    if (!mode)
        return;
    setFrequency(bookmark.frequency);
    setMode(*mode);
}

std::int64_t RadioController::steppedFrequency(std::int64_t frequency, bool up, std::int64_t step) {
    // A step of 0 would divide by zero; a negative one would step the wrong way.
    if (step <= 0)
        return frequency;
    // Moves to the next multiple of the step. With a step of 1,000, 14,074,300 goes up to
    // 14,075,000 and down to 14,074,000. Subtracting 1 before dividing makes a frequency already
    // on a multiple move a full step down: 14,074,000 becomes 14,073,000.
    return up ? (frequency / step + 1) * step : ((frequency - 1) / step) * step;
}

} // namespace orvane
