#pragma once

#include "OperatingMode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvane {

enum class ConnectionType { usb, network };

inline constexpr std::array<ConnectionType, 2> allConnectionTypes = {ConnectionType::usb,
                                                                     ConnectionType::network};

/// "usb" or "network": the persisted form.
std::string_view rawValue(ConnectionType type);
std::optional<ConnectionType> connectionType(std::string_view rawValue);

enum class RadioModel { ic7760, ic705, ic7300, ic7300mk2 };

/// Wherever the models are listed, they appear in this order.
inline constexpr std::array<RadioModel, 4> allRadioModels = {
    RadioModel::ic7760, RadioModel::ic705, RadioModel::ic7300, RadioModel::ic7300mk2};

/// The lowest frequency we tune any model to, Hz.
inline constexpr std::int64_t minimumFrequency = 30'000;

/// One entry of a choice list offered to the operator: what it shows and the value sent.
struct LevelChoice {
    std::string_view label;
    std::int64_t value;

    bool operator==(const LevelChoice &) const = default;
};

/// "Off", "P.AMP1", "P.AMP2": the same on every model.
std::span<const LevelChoice> preampChoices();

/// The display text, which is also the persisted form ("IC-7300").
std::string_view rawValue(RadioModel model);
std::optional<RadioModel> radioModel(std::string_view rawValue);
/// The model whose default CI-V address this is; none for any other address.
std::optional<RadioModel> radioModel(std::uint8_t civAddress);

std::uint8_t defaultCIVAddress(RadioModel model);
std::int64_t maximumFrequency(RadioModel model);
std::int64_t maximumPowerWatts(RadioModel model);
/// The ports the radio itself has, USB first. Orvane offers every model on either link: a
/// radio without a LAN port (the IC-7300) is reached over the network through a station server
/// (orvane-server) that holds it on USB.
std::span<const ConnectionType> ownPorts(RadioModel model);
bool hasOwnPort(RadioModel model, ConnectionType type);
/// Attenuation steps in dB, 0 (off) first.
std::span<const std::int64_t> attenuatorSteps(RadioModel model);
std::span<const LevelChoice> dataModeChoices(RadioModel model);
/// Modes in menu order.
std::span<const OperatingMode> offeredModes(RadioModel model);
/// Whether the radio has an antenna tuner of its own (1C 01); the IC-705 has none and refuses
/// the command.
bool hasInternalTuner(RadioModel model);

} // namespace orvane
