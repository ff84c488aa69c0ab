#pragma once

#include "protocol/RadioFunction.h"
#include "protocol/RadioLevel.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <array>
#include <cstdint>
#include <optional>

namespace orvane::sim {

/// Everything the radio keeps about itself, as a RadioState with every field known, and the
/// limits a radio of this model puts on each setting. Every setter either stores a value the
/// radio accepts and returns true, or returns false and changes nothing (the radio's FA).
///
/// The filter width is remembered per mode and IF filter, as the radios do, so switching the
/// mode or the filter brings back that combination's width. Modes without an adjustable width
/// (FM, WFM, DV) leave `filterWidthIndex` unknown: the radio refuses to read or set it there.
///
/// Each receiver has two VFOs, A and B, each with its own frequency, mode, filter and data
/// mode; the IC-7760 has two receivers (main and sub), the others one. `state()` shows the
/// selected VFO of the selected receiver, and every setter below works on it. With split on,
/// the radio transmits on the other VFO of the selected receiver.
class RadioSettings {
public:
    /// What one VFO holds.
    struct Vfo {
        std::int64_t frequency = 0;
        std::uint8_t modeCode = 0;
        std::int64_t filter = 1;
        std::int64_t dataMode = 0;
        bool operator==(const Vfo &) const = default;
    };

    /// Tuned to `frequency` (held to the model's receive coverage) in USB from 10 MHz up and LSB
    /// below, on both VFOs of every receiver.
    RadioSettings(RadioModel model, std::int64_t frequency);

    RadioModel model() const { return model_; }
    const RadioState &state() const { return state_; }
    OperatingMode mode() const;

    /// Hz, inside the model's receive coverage.
    bool setFrequency(std::int64_t frequency);
    /// A mode the model offers, and optionally the IF filter 1...3 (kept when absent). Modes that
    /// cannot carry computer audio switch the data mode off.
    bool setMode(std::uint8_t modeCode, std::optional<std::int64_t> filter);
    /// Within the current mode's width index range.
    bool setFilterWidthIndex(std::int64_t index);
    /// One of the model's data-mode choices; on (not 0) only in LSB, USB, AM and FM. A filter
    /// 1...3 selects that filter; 0 or absent keeps it.
    bool setDataMode(std::int64_t value, std::optional<std::int64_t> filter);
    /// 0...255 levels by CI-V sub-command: 0x01 AF gain, 0x02 RF gain, 0x03 squelch (its
    /// receiver's own), 0x0A RF power, and the front panel's others (see `levelOfSubCommand`).
    bool setLevel(std::uint8_t subCommand, std::int64_t value);
    std::optional<std::int64_t> level(std::uint8_t subCommand) const;
    /// 0 off, 1 P.AMP1, 2 P.AMP2.
    bool setPreamp(std::int64_t value);
    /// 1 fast, 2 mid, 3 slow.
    bool setAgc(std::int64_t value);
    /// One of the model's attenuator steps, dB.
    bool setAttenuator(std::int64_t decibels);
    void setSplit(bool on) { state_.split = on; }
    /// A front-panel switch, up to its highest choice; the tuner only on a model with one.
    bool setFunction(RadioFunction function, std::int64_t value);
    /// None for the tuner on a model without one.
    std::optional<std::int64_t> function(RadioFunction function) const;

    /// 0 VFO A, 1 VFO B.
    void selectVfo(std::size_t vfo);
    std::size_t selectedVfo() const { return receivers_[receiver_].selected; }
    /// A=B: the other VFO takes the selected one's frequency, mode, filter and data mode.
    void equalizeVfos();
    /// A/B: the two VFOs trade places; the selected one is then what the other was.
    void exchangeVfos();
    /// 0 main, 1 sub; false (and nothing changes) on a model with one receiver.
    bool selectReceiver(std::size_t receiver);
    std::size_t receiverCount() const;
    std::size_t selectedReceiver() const { return receiver_; }

    /// The selected VFO (false) or the other one (true) of the selected receiver.
    Vfo vfo(bool unselected) const;
    /// Runs `change` (any of the setters above) on the other VFO instead of the selected one;
    /// what it returns.
    template <typename Change> bool onUnselectedVfo(Change change) {
        swapVfos();
        const bool accepted = change(*this);
        swapVfos();
        return accepted;
    }
    /// The VFO the radio transmits on: the other one with split on.
    Vfo transmitVfo() const { return vfo(*state_.split); }

    /// Meters and the transmit state are the radio's physics, not settings: the radio writes
    /// them here so that `state()` shows them.
    void setMeters(std::int64_t sMeter, std::int64_t power, std::int64_t swr, std::int64_t alc);
    void setTransmitting(bool transmitting) { state_.isTransmitting = transmitting; }
    /// The squelch's state and the compression meter, as the radio's physics sets them.
    void setPanelMeters(bool squelchOpen, std::int64_t compression);

private:
    struct Receiver {
        std::array<Vfo, 2> vfos;
        std::size_t selected = 0;
        std::int64_t squelch = 0;
    };

    void recallWidth();
    /// The state's member behind a front-panel level or switch.
    std::optional<std::int64_t> *stateField(RadioStateField field);
    std::optional<std::int64_t> *stateField(RadioFunction function);
    static std::size_t modeSlot(OperatingMode mode);
    // The selected VFO lives in `state_`; these move it between there and its slot.
    void storeVfo();
    void loadVfo();
    void swapVfos();

    RadioModel model_;
    RadioState state_;
    std::array<Receiver, 2> receivers_{};
    std::size_t receiver_ = 0;
    // Width index by mode slot and filter 1...3; absent for modes without an adjustable width.
    std::array<std::array<std::optional<std::int64_t>, 3>, 10> widths_{};
};

} // namespace orvane::sim
