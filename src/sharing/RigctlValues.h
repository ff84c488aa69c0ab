#pragma once

#include "RigctlRadio.h"
#include "protocol/OperatingMode.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::rigctl {

/// The error codes clients know, sent as "RPRT -code".
enum class Error : int {
    invalidArgument = 1,
    notImplemented = 4,
    rejected = 9,
    notAvailable = 11,
};

/// A client's mode: the radio's mode with the data mode that the packet modes add.
struct ClientMode {
    OperatingMode mode;
    bool isPacket = false;

    bool operator==(const ClientMode &) const = default;
};

/// "PKTUSB" and the like, as clients spell them; none for a name we have no mode for.
std::optional<ClientMode> clientMode(std::string_view name);
/// The name of the radio's current mode; none while the mode is unknown.
std::optional<std::string_view> clientModeName(const RadioState &state);
/// The receiver's passband in Hz, 0 while it is not known.
std::int64_t passbandWidth(const RadioState &state);
/// The filter-width index whose width is nearest `hertz`; none for modes of a fixed width.
std::optional<std::int64_t> nearestWidthIndex(OperatingMode mode, std::int64_t hertz);
/// The FM filter (1...3) whose width is nearest `hertz`.
std::int64_t nearestFMFilter(std::int64_t hertz);

/// The levels clients can name.
enum class Level {
    strength,
    rfPower,
    af,
    rf,
    swr,
    alc,
    rfPowerMeter,
    preamp,
    att,
    agc,
    sql,
    nr,
    nb,
    notchf,
    pbtIn,
    pbtOut,
    micGain,
    comp,
    keySpeed,
    cwPitch,
    breakInDelay,
};

std::optional<Level> level(std::string_view name);
std::string_view name(Level level);
bool isSettable(Level level);
/// The front-panel control a level reads and sets; none for the levels of the radio's state.
std::optional<Panel> panelOf(Level level);
/// The level as clients read it ("0.501961", "-54"); none while the radio has not said.
std::optional<std::string> levelText(Level level, const RadioState &state);
/// A front-panel level's 0...255 as clients read it: a fraction, words a minute, Hz.
std::string panelLevelText(Level level, std::int64_t value);
/// A client's value for a front-panel level as the radio's 0...255; none when it is out of range
/// or no number.
std::optional<std::int64_t> panelLevelValue(Level level, double value);

/// The switches clients can name ("NB", "SBKIN"), and the front-panel control each is; a
/// switch's value on the radio when the client turns it on (break-in semi 1, full 2).
struct Function {
    std::string_view name;
    /// None for RIT and XIT, which switch the offsets.
    std::optional<Panel> control;
    std::int64_t onValue;
    std::uint64_t bit;
};
std::optional<Function> function(std::string_view name);
/// The switches' names, space-separated; the tuner's only for a radio with one.
std::string functionNames(bool hasTuner = true);
/// The switches' and the levels' bits in the capabilities.
std::uint64_t functionMask(bool hasTuner);
std::uint64_t levelMask(bool settableOnly);
/// The modes' names, space-separated.
std::string modeList();

/// The names of the readable (or settable) levels, space-separated.
std::string levelNames(bool settableOnly);

/// AGC as clients number it, from the radio's 1 (fast), 2 (mid), 3 (slow), and back.
std::optional<std::int64_t> clientAGC(std::int64_t radioAGC);
std::optional<std::int64_t> radioAGC(std::int64_t clientAGC);

/// The VFO operations clients name after "G".
enum class VfoOperation { copy, exchange, toggle, tune };
std::optional<VfoOperation> vfoOperation(std::string_view name);
std::string vfoOperationNames();

/// The width the radio gives a filter (1...3) of a mode by default, for the VFO that is not shown,
/// whose width setting the radio does not report; 0 when the mode is unknown.
std::int64_t defaultFilterWidth(OperatingMode mode, std::int64_t filter);

// The capabilities (RigctlCapabilities.cpp).
/// The capabilities block a client's network backend reads when it opens the connection.
std::string dumpState(RadioModel model, bool hasTuner);
/// The capabilities in words, for people and for clients that list them.
std::string dumpCaps(RadioModel model, bool hasTuner);

} // namespace orvane::rigctl
