/*
 * Keeps one row of fixed facts for each radio model and answers the questions about a model from
 * it. Queries that take a model go through info(), which indexes the table directly, while the
 * lookups from a name or a CI-V address scan the rows and come back empty when none matches. The
 * lists are handed out as spans over constant arrays of static storage, so a caller can keep one
 * for as long as it likes.
 */
#include "RadioModel.h"

namespace orvane {

namespace {

constexpr std::array<ConnectionType, 1> usbOnly = {ConnectionType::usb};
constexpr std::array<ConnectionType, 2> usbAndNetwork = {ConnectionType::usb,
                                                         ConnectionType::network};
// Reply decoding also checks against this list: an attenuator answer whose value is not among the
// model's steps marks the frame damaged.
constexpr std::array<std::int64_t, 4> ic7760Attenuator = {0, 6, 12, 18};
constexpr std::array<std::int64_t, 2> singleAttenuator = {0, 20};
constexpr std::array<LevelChoice, 4> ic7760DataModes = {LevelChoice{"Off", 0}, LevelChoice{"D1", 1},
                                                        LevelChoice{"D2", 2}, LevelChoice{"D3", 3}};
constexpr std::array<LevelChoice, 2> singleDataMode = {LevelChoice{"Off", 0}, LevelChoice{"On", 1}};
constexpr std::array<LevelChoice, 3> preamps = {LevelChoice{"Off", 0}, LevelChoice{"P.AMP1", 1},
                                                LevelChoice{"P.AMP2", 2}};
constexpr std::array<OperatingMode, 8> eightModes = {
    OperatingMode::lsb, OperatingMode::usb,  OperatingMode::am,    OperatingMode::cw,
    OperatingMode::cwR, OperatingMode::rtty, OperatingMode::rttyR, OperatingMode::fm};
constexpr std::array<OperatingMode, 10> tenModes = {
    OperatingMode::lsb, OperatingMode::usb,  OperatingMode::am,    OperatingMode::cw,
    OperatingMode::cwR, OperatingMode::rtty, OperatingMode::rttyR, OperatingMode::fm,
    OperatingMode::wfm, OperatingMode::dv};

// The spans point at the arrays above, which lets several models share one list. An array used
// here needs static storage, or the row would outlive it.
struct ModelInfo {
    RadioModel model;
    std::string_view name;
    std::uint8_t civAddress;
    std::int64_t maximumFrequency;
    std::int64_t maximumPowerWatts;
    std::span<const ConnectionType> links;
    std::span<const std::int64_t> attenuator;
    std::span<const LevelChoice> dataModes;
    std::span<const OperatingMode> modes;
    bool hasTuner;
};

// Rows must stand in the order of the RadioModel enumerators, because the enumerator's number is
// the index: ic7300 is 2 and reads the third row. Swapped rows would still compile but give one
// radio the limits of another. Frequencies are in Hz.
const std::array<ModelInfo, 4> models = {{
    {RadioModel::ic7760, "IC-7760", 0xB2, 60'000'000, 200, usbAndNetwork, ic7760Attenuator,
     ic7760DataModes, eightModes, true},
    {RadioModel::ic705, "IC-705", 0xA4, 470'000'000, 10, usbAndNetwork, singleAttenuator,
     singleDataMode, tenModes, false},
    {RadioModel::ic7300, "IC-7300", 0x94, 74'800'000, 100, usbOnly, singleAttenuator,
     singleDataMode, eightModes, true},
    {RadioModel::ic7300mk2, "IC-7300MK2", 0xB6, 74'800'000, 100, usbAndNetwork, singleAttenuator,
     singleDataMode, eightModes, true},
}};

// The index is not checked, so the model must be one of the enumerators, and a new enumerator
// needs its row in the same position.
const ModelInfo &info(RadioModel model) {
    return models[static_cast<std::size_t>(model)];
}

} // namespace

std::string_view rawValue(ConnectionType type) {
    return type == ConnectionType::network ? "network" : "usb";
}

// The match is exact and case-sensitive; other text, the empty string included, gives no type.
std::optional<ConnectionType> connectionType(std::string_view rawValue) {
    if (rawValue == "usb")
        return ConnectionType::usb;
    if (rawValue == "network")
        return ConnectionType::network;
    return std::nullopt;
}

std::span<const LevelChoice> preampChoices() {
    return preamps;
}

std::string_view rawValue(RadioModel model) {
    return info(model).name;
}

std::optional<RadioModel> radioModel(std::string_view rawValue) {
    for (const auto &entry : models) {
        if (entry.name == rawValue)
            return entry.model;
    }
    return std::nullopt;
}

std::optional<RadioModel> radioModel(std::uint8_t civAddress) {
    for (const auto &entry : models) {
        if (entry.civAddress == civAddress)
            return entry.model;
    }
    return std::nullopt;
}

std::uint8_t defaultCIVAddress(RadioModel model) {
    return info(model).civAddress;
}
std::int64_t maximumFrequency(RadioModel model) {
    return info(model).maximumFrequency;
}
std::int64_t maximumPowerWatts(RadioModel model) {
    return info(model).maximumPowerWatts;
}

std::span<const ConnectionType> ownPorts(RadioModel model) {
    return info(model).links;
}

// Asks about the radio's own ports only, so ic7300 with network is false.
bool hasOwnPort(RadioModel model, ConnectionType type) {
    for (const auto link : info(model).links) {
        if (link == type)
            return true;
    }
    return false;
}

std::span<const std::int64_t> attenuatorSteps(RadioModel model) {
    return info(model).attenuator;
}
std::span<const LevelChoice> dataModeChoices(RadioModel model) {
    return info(model).dataModes;
}
std::span<const OperatingMode> offeredModes(RadioModel model) {
    return info(model).modes;
}
bool hasInternalTuner(RadioModel model) {
    return info(model).hasTuner;
}

} // namespace orvane
