#pragma once

#include "RigctlRadio.h"
#include "RigctlServer.h"
#include "session/RadioController.h"

#include <optional>
#include <string_view>

namespace orvane {

/// One client's view of the radio: the controller's operations, and who keyed.
class ClientRadio : public RigctlRadio {
public:
    ClientRadio(RigctlServer &server, RigctlServer::Client &client)
        : server_(server)
        , client_(client) {}

    bool isConnected() const override { return controller().status().isConnected(); }
    RadioModel model() const override { return controller().model(); }
    const RadioState &state() const override { return controller().state(); }
    bool isKeyed() const override {
        return controller().isTransmitRequested() || controller().state().isTransmitting;
    }
    // A program may send a switch thousands of times a second: each goes through its slot, so
    // the radio gets the latest value at most once per flush delay, and all of them together
    // within the programs' share of the line, so the poll loop still gets through.
    void setFrequency(std::int64_t hertz) override { controller().setFrequency(hertz, paced); }
    void setMode(OperatingMode mode) override { controller().setMode(mode, paced); }
    void setDataMode(std::int64_t value) override { controller().setDataMode(value, paced); }
    void setFilter(std::int64_t filter) override { controller().setFilter(filter, paced); }
    void setFilterWidth(std::int64_t index) override { controller().setFilterWidth(index, paced); }
    void setLevel(RadioLevel level, std::int64_t value) override {
        controller().setLevel(level, value, paced);
    }
    void setPreamp(std::int64_t value) override { controller().setPreamp(value, paced); }
    void setAGC(std::int64_t value) override { controller().setAGC(value, paced); }
    void setAttenuator(std::int64_t decibels) override {
        controller().setAttenuator(decibels, paced);
    }

    KeyAnswer key() override;
    void unkey() override {
        // Another program's key, or the operator's, is theirs to release. With nothing keyed
        // the release still counts: it is what a key the watchdog ended waits for.
        const bool isOthers = server_.keyedBy_ != nullptr ? server_.keyedBy_ != &client_
                                                          : controller().isTransmitRequested();
        if (!isOthers)
            controller().stopTransmit();
    }

    bool hasSubReceiver() const override { return RadioController::hasSubReceiver(model()); }
    std::optional<rigctl::Vfo> selectedVfo() const override {
        const auto &vfo = state().selectedVfo;
        if (!vfo)
            return std::nullopt;
        return *vfo == 0 ? rigctl::Vfo::a : rigctl::Vfo::b;
    }
    std::optional<rigctl::Receiver> selectedReceiver() const override {
        const auto &receiver = state().selectedReceiver;
        if (!receiver)
            return std::nullopt;
        return *receiver == 0 ? rigctl::Receiver::main : rigctl::Receiver::sub;
    }
    rigctl::OtherVfo otherVfo() const override {
        const auto &s = state();
        std::optional<std::uint8_t> mode;
        if (s.otherModeCode && *s.otherModeCode >= 0 && *s.otherModeCode <= 0xFF)
            mode = static_cast<std::uint8_t>(*s.otherModeCode);
        return {s.otherFrequency, mode, s.otherDataMode, s.otherFilter};
    }
    rigctl::Offsets offsets() const override {
        const auto &s = state();
        const auto on = [](const std::optional<std::int64_t> &value) -> std::optional<bool> {
            if (!value)
                return std::nullopt;
            return *value != 0;
        };
        return {s.ritOffset, on(s.ritOn), on(s.xitOn)};
    }
    // A VFO or receiver change moves what every later answer reads, so it goes at once.
    void selectVfo(rigctl::Vfo vfo) override {
        controller().selectVfo(vfo == rigctl::Vfo::a ? Vfo::a : Vfo::b);
    }
    void selectReceiver(rigctl::Receiver receiver) override {
        controller().selectReceiver(receiver == rigctl::Receiver::main ? Receiver::main
                                                                       : Receiver::sub);
    }
    void equalizeVfos() override { controller().equalizeVfos(); }
    void swapVfos() override { controller().swapVfos(); }
    void setSplit(bool on) override { controller().setSplit(on, paced); }
    void setOtherFrequency(std::int64_t hertz) override {
        controller().setOtherFrequency(hertz, paced);
    }
    void setOtherMode(OperatingMode mode, std::int64_t dataMode) override {
        controller().setOtherMode(mode, dataMode, paced);
    }
    void setRit(bool on) override { controller().setRit(on, paced); }
    void setXit(bool on) override { controller().setXit(on, paced); }
    void setOffset(std::int64_t hertz) override { controller().setRitOffset(hertz, paced); }

    bool hasTuner() const override { return hasInternalTuner(model()); }
    std::optional<std::int64_t> panel(rigctl::Panel control) const override;
    void setPanel(rigctl::Panel control, std::int64_t value) override;
    bool startTuning() override;
    bool sendMorse(std::string_view text) override;
    void stopMorse() override { controller().stopMorse(); }
    bool transmitsHere() const;

    /// The outcome the next `key` gives, once the radio has settled a pending key.
    void settle(KeyAnswer answer) { settled_ = answer; }

private:
    static constexpr auto paced = CommandPace::program;

    RadioController &controller() const { return server_.controller_; }
    KeyAnswer standing() const {
        return controller().isTransmitConfirmed() ? KeyAnswer::accepted : KeyAnswer::pending;
    }

    RigctlServer &server_;
    RigctlServer::Client &client_;
    std::optional<KeyAnswer> settled_;
};

} // namespace orvane
