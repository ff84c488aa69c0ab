#pragma once

#include "protocol/OperatingMode.h"
#include "protocol/RadioLevel.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

namespace rigctl {

/// One of the selected receiver's two VFOs.
enum class Vfo { a, b };
/// The IC-7760's two receivers.
enum class Receiver { main, sub };

/// What the radio has said of the VFO it does not show: frequency, mode, data mode, filter.
struct OtherVfo {
    std::optional<std::int64_t> frequency;
    std::optional<std::uint8_t> modeCode;
    std::optional<std::int64_t> dataMode;
    std::optional<std::int64_t> filter;
};

/// The receive offset, shared by RIT and the transmit offset (XIT), and whether each is on.
struct Offsets {
    std::optional<std::int64_t> hertz;
    std::optional<bool> rit;
    std::optional<bool> xit;
};

/// The front panel's other controls: levels of 0...255, and switches (0 off, 1 on; break-in
/// 0 off, 1 semi, 2 full; the tuner 0 off, 1 on, 2 tuning).
enum class Panel {
    squelch,
    noiseBlankerLevel,
    noiseReductionLevel,
    notchPosition,
    pbtInner,
    pbtOuter,
    micGain,
    compressorLevel,
    keySpeed,
    cwPitch,
    breakInDelay,
    noiseBlanker,
    noiseReduction,
    autoNotch,
    manualNotch,
    compressor,
    vox,
    breakIn,
    tuner,
};

} // namespace rigctl

/// What one network client may do to the radio: the controller's own operations, so that the
/// range clamp, coalescing and the transmit rules hold for it as for the operator. Each client
/// has its own, so that keying knows who keyed.
class RigctlRadio {
public:
    virtual ~RigctlRadio() = default;

    virtual bool isConnected() const = 0;
    virtual RadioModel model() const = 0;
    virtual const RadioState &state() const = 0;
    /// Keying was asked for and not yet released, or the radio says it transmits.
    virtual bool isKeyed() const = 0;

    virtual void setFrequency(std::int64_t hertz) = 0;
    virtual void setMode(OperatingMode mode) = 0;
    virtual void setDataMode(std::int64_t value) = 0;
    virtual void setFilter(std::int64_t filter) = 0;
    virtual void setFilterWidth(std::int64_t index) = 0;
    /// One of the radio's 0...255 levels.
    virtual void setLevel(RadioLevel level, std::int64_t value) = 0;
    virtual void setPreamp(std::int64_t value) = 0;
    virtual void setAGC(std::int64_t value) = 0;
    virtual void setAttenuator(std::int64_t decibels) = 0;

    /// Where a key stands: taken by the radio, refused (by this application's rules or by the
    /// radio), or sent and not yet taken.
    enum class KeyAnswer { accepted, refused, pending };
    /// Keys as the transmit button would. While the answer is pending the client is told
    /// nothing; once the radio has settled it, `key` is asked again and gives the outcome.
    virtual KeyAnswer key() = 0;
    /// Releases this client's key; another's, or the operator's, stands.
    virtual void unkey() = 0;

    // The second VFO, split and the offsets. Each change is the controller's own operation.
    virtual bool hasSubReceiver() const = 0;
    /// None until the radio has said.
    virtual std::optional<rigctl::Vfo> selectedVfo() const = 0;
    virtual std::optional<rigctl::Receiver> selectedReceiver() const = 0;
    virtual rigctl::OtherVfo otherVfo() const = 0;
    virtual rigctl::Offsets offsets() const = 0;
    virtual void selectVfo(rigctl::Vfo vfo) = 0;
    virtual void selectReceiver(rigctl::Receiver receiver) = 0;
    /// A=B: the selected VFO copied to the other.
    virtual void equalizeVfos() = 0;
    virtual void swapVfos() = 0;
    virtual void setSplit(bool on) = 0;
    virtual void setOtherFrequency(std::int64_t hertz) = 0;
    virtual void setOtherMode(OperatingMode mode, std::int64_t dataMode) = 0;
    virtual void setRit(bool on) = 0;
    virtual void setXit(bool on) = 0;
    /// -9999...9999 Hz.
    virtual void setOffset(std::int64_t hertz) = 0;

    // The rest of the front panel.
    virtual bool hasTuner() const = 0;
    /// None until the radio has said, or on a model without the control.
    virtual std::optional<std::int64_t> panel(rigctl::Panel control) const = 0;
    virtual void setPanel(rigctl::Panel control, std::int64_t value) = 0;
    /// Starts the tuner's tuning cycle; false where the radio cannot.
    virtual bool startTuning() = 0;
    /// Sends text in CW, as the radio's keyer sends it; false where that is refused (outside
    /// CW, or outside a band the radio transmits in).
    virtual bool sendMorse(std::string_view text) = 0;
    virtual void stopMorse() = 0;
};

} // namespace orvane
