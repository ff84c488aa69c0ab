/*
 * Checks the fixed facts about each radio model, connection type and operating mode against values
 * written out by hand. One table ties a model's name, address, limits, ports and choices together
 * and looks the model up again by name and by address. Further tests pin the contents and order of
 * the choice lists, and tie mode codes to labels, audio capability and filter widths. The tests
 * share no state, and lookups for unknown names or codes are expected to come back empty.
 */
#include "protocol/RadioModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

// A span has no equality operator, so its items are copied into a vector that can be compared with
// an expected list, order included.
template <typename T> std::vector<T> list(std::span<const T> items) {
    return {items.begin(), items.end()};
}

// The name and address are tested in both directions, so two models sharing either would fail for
// one of them.
TEST(RadioModel, TableOfModels) {
    struct Case {
        RadioModel model;
        const char *name;
        std::uint8_t address;
        std::int64_t highest;
        std::int64_t watts;
        bool network;
        std::vector<std::int64_t> attenuator;
        // Only the lengths of these lists are checked here; the tests below compare the contents
        // for selected models.
        std::size_t dataChoices;
        std::size_t modes;
    };
    const Case cases[] = {
        {RadioModel::ic7760, "IC-7760", 0xB2, 60'000'000, 200, true, {0, 6, 12, 18}, 4, 8},
        {RadioModel::ic705, "IC-705", 0xA4, 470'000'000, 10, true, {0, 20}, 2, 10},
        {RadioModel::ic7300, "IC-7300", 0x94, 74'800'000, 100, false, {0, 20}, 2, 8},
        {RadioModel::ic7300mk2, "IC-7300MK2", 0xB6, 74'800'000, 100, true, {0, 20}, 2, 8},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rawValue(c.model), c.name);
        EXPECT_EQ(radioModel(std::string_view(c.name)), c.model) << c.name;
        EXPECT_EQ(radioModel(c.address), c.model) << c.name;
        EXPECT_EQ(defaultCIVAddress(c.model), c.address) << c.name;
        EXPECT_EQ(maximumFrequency(c.model), c.highest) << c.name;
        EXPECT_EQ(maximumPowerWatts(c.model), c.watts) << c.name;
        EXPECT_TRUE(hasOwnPort(c.model, ConnectionType::usb)) << c.name;
        EXPECT_EQ(hasOwnPort(c.model, ConnectionType::network), c.network) << c.name;
        // USB is expected first in every model's port list, including models that also have a
        // network port.
        EXPECT_EQ(ownPorts(c.model).front(), ConnectionType::usb) << c.name;
        EXPECT_EQ(list(attenuatorSteps(c.model)), c.attenuator) << c.name;
        EXPECT_EQ(dataModeChoices(c.model).size(), c.dataChoices) << c.name;
        EXPECT_EQ(offeredModes(c.model).size(), c.modes) << c.name;
    }
    // The typed arguments choose between the two lookups, by address and by name.
    EXPECT_EQ(radioModel(std::uint8_t{0x88}), std::nullopt);
    EXPECT_EQ(radioModel(std::string_view("IC-9700")), std::nullopt);
    EXPECT_EQ(minimumFrequency, 30'000);
}

// The number beside each label is the value sent for it, so both must match. Models differ in data
// modes: one offers three numbered ones, another a plain on and off.
TEST(RadioModel, ChoiceListsCarryTheValuesTheRadioExpects) {
    EXPECT_EQ(list(dataModeChoices(RadioModel::ic7760)),
              (std::vector<LevelChoice>{{"Off", 0}, {"D1", 1}, {"D2", 2}, {"D3", 3}}));
    EXPECT_EQ(list(dataModeChoices(RadioModel::ic705)),
              (std::vector<LevelChoice>{{"Off", 0}, {"On", 1}}));
    EXPECT_EQ(list(preampChoices()),
              (std::vector<LevelChoice>{{"Off", 0}, {"P.AMP1", 1}, {"P.AMP2", 2}}));
}

// The comparison is sensitive to order, so moving a mode in the menu fails as surely as dropping
// one. The longer list is the shorter one with WFM and DV at its end.
TEST(RadioModel, ModesInMenuOrder) {
    using M = OperatingMode;
    EXPECT_EQ(list(offeredModes(RadioModel::ic705)),
              (std::vector<M>{M::lsb, M::usb, M::am, M::cw, M::cwR, M::rtty, M::rttyR, M::fm,
                              M::wfm, M::dv}));
    EXPECT_EQ(list(offeredModes(RadioModel::ic7300)),
              (std::vector<M>{M::lsb, M::usb, M::am, M::cw, M::cwR, M::rtty, M::rttyR, M::fm}));
}

// The names are matched exactly: a capital letter is enough to find nothing.
TEST(ConnectionType, RawValues) {
    EXPECT_EQ(rawValue(ConnectionType::usb), "usb");
    EXPECT_EQ(rawValue(ConnectionType::network), "network");
    EXPECT_EQ(connectionType("network"), ConnectionType::network);
    EXPECT_EQ(connectionType("usb"), ConnectionType::usb);
    EXPECT_EQ(connectionType("Network"), std::nullopt);
}

TEST(OperatingMode, CodesLabelsAndCapabilities) {
    struct Case {
        std::uint8_t code;
        const char *label;
        bool transmitsAudio;
        // Empty for a mode whose filter width cannot be adjusted, so this one value also gives the
        // expected answer of hasAdjustableWidth.
        std::optional<std::int64_t> highestIndex;
    };
    const Case cases[] = {
        {0x00, "LSB", true, 40},
        {0x01, "USB", true, 40},
        {0x02, "AM", true, 49},
        {0x03, "CW", false, 40},
        {0x04, "RTTY", false, 31},
        {0x05, "FM", true, std::nullopt},
        {0x06, "WFM", false, std::nullopt},
        {0x07, "CW-R", false, 40},
        {0x08, "RTTY-R", false, 31},
        {0x17, "DV", false, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto mode = operatingMode(c.code);
        // Stops the test at an unknown code, because the lines below dereference the mode.
        ASSERT_TRUE(mode) << c.label;
        EXPECT_EQ(code(*mode), c.code);
        EXPECT_EQ(label(*mode), c.label);
        EXPECT_EQ(canTransmitComputerAudio(*mode), c.transmitsAudio) << c.label;
        EXPECT_EQ(hasAdjustableWidth(*mode), c.highestIndex.has_value()) << c.label;
        const auto range = widthIndexRange(*mode);
        EXPECT_EQ(range ? std::optional(range->highest) : std::nullopt, c.highestIndex) << c.label;
    }
    // The counter is an int because a byte could never exceed 0xFF and the loop would not end. The
    // known codes run from 0x00 to 0x08 and then jump to 0x17, so everything in between must be
    // refused.
    for (int code = 0; code <= 0xFF; ++code) {
        const bool known = code <= 0x08 || code == 0x17;
        EXPECT_EQ(operatingMode(static_cast<std::uint8_t>(code)).has_value(), known) << code;
    }
}

// Widths in USB and CW rise by 50 Hz up to index 9, then by 100 Hz: index 9 is 500, 10 is 600, and
// 31 is 600 + 21 * 100 = 2700. AM uses one step of 200 Hz throughout, so 49 is 50 * 200 = 10'000.
TEST(OperatingMode, FilterWidthFromIndex) {
    struct Case {
        OperatingMode mode;
        std::int64_t index;
        std::int64_t hertz;
    };
    const Case cases[] = {
        {OperatingMode::usb, 0, 50},    {OperatingMode::usb, 9, 500},
        {OperatingMode::usb, 10, 600},  {OperatingMode::usb, 31, 2700},
        {OperatingMode::usb, 40, 3600}, {OperatingMode::cw, 9, 500},
        {OperatingMode::am, 0, 200},    {OperatingMode::am, 49, 10'000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filterWidthHz(c.mode, c.index), c.hertz) << label(c.mode) << " index " << c.index;
}

} // namespace
} // namespace orvane
