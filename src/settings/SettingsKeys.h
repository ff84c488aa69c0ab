#pragma once

#include "protocol/RadioModel.h"
#include "spectrum/SpectrumDisplaySettings.h"

#include <array>
#include <cstdint>
#include <string_view>

// Every persisted setting: its key in the per-user settings store, its type (the type of its
// fallback) and the value used when the key is missing or holds something unusable. AppSettings
// reads and writes only through these names; nothing else in the application names a key.
namespace orvane::settingsKeys {

template <typename T> struct Setting {
    std::string_view key;
    T fallback;
};

/// Stored as the model's text ("IC-7300"); any other text reads as the fallback.
inline constexpr Setting<RadioModel> rigModel{"rigModel", RadioModel::ic705};
/// Stored as an integer, read clamped to 0...255. Missing or not an integer: the default CI-V
/// address of the stored model, so there is no fixed fallback here.
inline constexpr std::string_view civAddress = "civAddress";
/// "usb" or "network"; only the exact text "network" reads as network.
inline constexpr Setting<ConnectionType> connectionType{"connectionType", ConnectionType::usb};
inline constexpr Setting<std::string_view> serialPort{"serialPort", ""};
inline constexpr Setting<std::int64_t> baudRate{"baudRate", 115'200};
inline constexpr Setting<std::string_view> host{"networkHost", ""};
inline constexpr Setting<std::int64_t> port{"networkPort", 50'001};
inline constexpr Setting<std::string_view> username{"networkUsername", ""};
/// The UTF-8 bytes of a JSON array of bookmarks; missing or undecodable reads as no bookmarks.
inline constexpr std::string_view bookmarks = "frequencyBookmarks";
/// Empty device identifiers mean the system default (input, output) or automatic choice (radio).
inline constexpr Setting<std::string_view> inputDeviceUID{"audioInputDeviceUID", ""};
inline constexpr Setting<std::string_view> outputDeviceUID{"audioOutputDeviceUID", ""};
inline constexpr Setting<std::string_view> radioAudioDeviceUID{"radioAudioDeviceUID", ""};
/// dB; NaN and infinities read as the fallback.
inline constexpr Setting<double> microphoneGainDB{"microphoneGainDB", 0.0};
/// Hz; only the values of `tuningSteps` are read, anything else is the fallback.
inline constexpr Setting<std::int64_t> tuningStepHz{"tuningStepHz", 100};
inline constexpr std::array<std::int64_t, 4> tuningSteps = {1, 10, 100, 1000};
/// The share of the scope's height above the divider that the spectrum and its ruler take;
/// anything outside `scopeSplitShares` (or not a number) reads as the fallback.
inline constexpr Setting<double> scopeSplit{"scopeSplit", 0.45};
inline constexpr std::array<double, 2> scopeSplitShares = {0.05, 0.95};

// The control server that other programs on the computer reach the radio through.
inline constexpr Setting<bool> rigctlServerEnabled{"rigctlServerEnabled", false};
/// TCP port; anything outside 1...65535 reads as the fallback.
inline constexpr Setting<std::int64_t> rigctlServerPort{"rigctlServerPort", 4532};
/// Off: the server takes connections from this computer only.
inline constexpr Setting<bool> rigctlListensOnAllInterfaces{"rigctlListensOnAllInterfaces", false};
/// Off: only programs of the user running Orvane are served.
inline constexpr Setting<bool> rigctlAllowsEveryLocalUser{"rigctlAllowsEveryLocalUser", false};

/// On: the radio set up here is connected again by itself when it is plugged in again.
inline constexpr Setting<bool> reconnectsWhenPluggedIn{"reconnectsWhenPluggedIn", false};

// The virtual CI-V port that programs with their own radio driver open as the radio's serial port.
inline constexpr Setting<bool> civPortEnabled{"civPortEnabled", false};
/// Where the port's link is made; empty for the default under the runtime folder.
inline constexpr Setting<std::string_view> civPortPath{"civPortPath", ""};

// The spectrum display settings, one key per field.
inline constexpr SpectrumDisplaySettings spectrumDefaults{};
inline constexpr Setting<std::int64_t> spectrumAveragingSweeps{"spectrumAveragingSweeps",
                                                               spectrumDefaults.averagingSweeps};
inline constexpr Setting<bool> spectrumShowsPeakHold{"spectrumShowsPeakHold",
                                                     spectrumDefaults.showsPeakHold};
/// Fraction of full scale per second; NaN and infinities read as the fallback.
inline constexpr Setting<double> spectrumPeakDecayPerSecond{"spectrumPeakDecayPerSecond",
                                                            spectrumDefaults.peakDecayPerSecond};
inline constexpr Setting<std::int64_t> spectrumRefreshRate{"spectrumRefreshRate",
                                                           spectrumDefaults.refreshRate};

// The front panel on this computer.
/// Percent of full level on this computer's speaker; read clamped to 0...100.
inline constexpr Setting<std::int64_t> speakerVolume{"speakerVolume", 100};
/// Which groups of the panel's second row are open.
inline constexpr Setting<bool> panelShowsReceive{"panelShowsReceive", false};
inline constexpr Setting<bool> panelShowsTransmit{"panelShowsTransmit", false};
inline constexpr Setting<bool> panelShowsMorse{"panelShowsMorse", false};
/// The stored CW messages: the text sent and the key that sends it (a key sequence's portable
/// text, "Ctrl+1"). A missing key reads as its fallback; an empty one means no key.
struct StoredMessageKeys {
    std::string_view textKey;
    std::string_view text;
    std::string_view shortcutKey;
    std::string_view shortcut;
};
inline constexpr std::array<StoredMessageKeys, 3> morseMessages = {{
    {"morseMessage1", "CQ CQ CQ DE MYCALL MYCALL K", "morseMessageKey1", "Alt+1"},
    {"morseMessage2", "5NN TU", "morseMessageKey2", "Alt+2"},
    {"morseMessage3", "MYCALL", "morseMessageKey3", "Alt+3"},
}};

/// The network password is not in the settings store: it is one generic-password item of the
/// system's credential store, found by this service (the application identifier) and account.
/// Its data is the password's UTF-8 bytes.
inline constexpr std::string_view credentialService = "org.orvane.Orvane";
inline constexpr std::string_view credentialAccount = "network";

} // namespace orvane::settingsKeys
