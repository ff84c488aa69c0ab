// The codec of each radio from a snapshot of the device tree: two identical radios on one
// computer each get their own, a radio without a codec gets none (not a stranger's), and a
// codec without a radio goes to nobody.

#include "discovery/UsbPairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

constexpr auto controller = "/devices/pci0000:00/0000:00:14.0/usb1";

std::string at(const std::string &rest) {
    return std::string(controller) + "/" + rest;
}

SoundDeviceNode sound(const std::string &uid, const std::string &name, AudioDirection direction,
                      UsbPlace place) {
    return {{uid, name}, direction, std::move(place)};
}

// Two IC-7300s, each with its bridge and codec behind the radio's own hub (1-2 and 1-3); an
// IC-705, one composite device on the second controller; a webcam straight on the root hub; a
// lone codec behind a hub of its own.
const std::vector<SoundDeviceNode> snapshot = {
    sound("in.b", "USB Audio CODEC", AudioDirection::input,
          {at("1-3/1-3.2/1-3.2:1.0/sound/card2"), ""}),
    sound("out.b", "USB Audio CODEC", AudioDirection::output,
          {at("1-3/1-3.2/1-3.2:1.0/sound/card2"), ""}),
    sound("in.a", "USB Audio CODEC", AudioDirection::input,
          {at("1-2/1-2.2/1-2.2:1.0/sound/card1"), ""}),
    sound("out.a", "USB Audio CODEC", AudioDirection::output,
          {at("1-2/1-2.2/1-2.2:1.0/sound/card1"), ""}),
    sound("in.705", "IC-705", AudioDirection::input,
          {"/sys/devices/pci0000:00/0000:00:1d.0/usb3/3-1/3-1:1.3/sound/card3", ""}),
    sound("in.cam", "HD Webcam", AudioDirection::input, {at("1-5/1-5:1.2/sound/card4"), ""}),
    sound("in.lone", "USB Audio CODEC", AudioDirection::input,
          {at("1-6/1-6.2/1-6.2:1.0/sound/card5"), ""}),
};

struct PairingCase {
    const char *name;
    SerialPortNode port;
    std::string input;  ///< uid, empty for none
    std::string output; ///< uid, empty for none
};

TEST(UsbPairing, EachRadioGetsTheCodecBesideItsSerialPort) {
    const std::vector<PairingCase> cases = {
        {"first IC-7300",
         {"/dev/ttyUSB0", {at("1-2/1-2.1/1-2.1:1.0/ttyUSB0/tty/ttyUSB0"), ""}},
         "in.a",
         "out.a"},
        {"second IC-7300",
         {"/dev/ttyUSB1", {at("1-3/1-3.1/1-3.1:1.0/ttyUSB1/tty/ttyUSB1"), ""}},
         "in.b",
         "out.b"},
        {"IC-705, one device",
         {"/dev/ttyACM0", {"/devices/pci0000:00/0000:00:1d.0/usb3/3-1/3-1:1.0/tty/ttyACM0", ""}},
         "in.705",
         ""},
        // On the root hub there is no radio's hub to go by: the webcam beside it is no codec of
        // the radio's.
        {"radio without a codec",
         {"/dev/ttyUSB2", {at("1-4/1-4:1.0/ttyUSB2/tty/ttyUSB2"), ""}},
         "",
         ""},
    };
    std::vector<SerialPortNode> ports;
    for (const auto &c : cases)
        ports.push_back(c.port);
    const auto paired = pairSoundDevices(ports, snapshot);
    ASSERT_EQ(paired.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(paired[i].input ? paired[i].input->uid : "", cases[i].input) << cases[i].name;
        EXPECT_EQ(paired[i].output ? paired[i].output->uid : "", cases[i].output) << cases[i].name;
    }
    // The lone codec went to nobody.
    for (const auto &sound : paired)
        EXPECT_FALSE(sound.input && sound.input->uid == "in.lone");
}

TEST(UsbPairing, BusPathsPairLikeSysfsPaths) {
    // What the audio server and udev give as device.bus_path and ID_PATH.
    const std::vector<SoundDeviceNode> sounds = {
        sound("in.other", "USB Audio CODEC", AudioDirection::input,
              {"", "pci-0000:00:14.0-usb-0:3.2:1.0"}),
        sound("in.mine", "USB Audio CODEC", AudioDirection::input,
              {"", "pci-0000:00:14.0-usb-0:2.2:1.0"}),
    };
    const SerialPortNode port{
        "/dev/ttyUSB0",
        {at("1-2/1-2.1/1-2.1:1.0/ttyUSB0/tty/ttyUSB0"), "pci-0000:00:14.0-usb-0:2.1:1.0"}};
    const auto paired = pairSoundDevices({port}, sounds);
    ASSERT_TRUE(paired[0].input);
    EXPECT_EQ(paired[0].input->uid, "in.mine");
}

TEST(UsbPairing, WithoutPlacesTheNameRuleChooses) {
    // A pseudo-terminal, or an audio server that does not say where its devices are.
    const std::vector<SoundDeviceNode> sounds = {
        sound("in.speaker", "Built-in Audio", AudioDirection::input, {}),
        sound("in.radio", "USB Audio CODEC", AudioDirection::input, {}),
    };
    const auto paired = pairSoundDevices({{"/dev/pts/3", {}}}, sounds);
    ASSERT_TRUE(paired[0].input);
    EXPECT_EQ(paired[0].input->uid, "in.radio");
    EXPECT_FALSE(paired[0].output);
}

TEST(UsbPairing, TheNameRuleLeavesACodecPairedByPlace) {
    const std::vector<SoundDeviceNode> sounds = {
        sound("in.a", "USB Audio CODEC", AudioDirection::input,
              {at("1-2/1-2.2/1-2.2:1.0/sound/card1"), ""}),
    };
    const auto paired = pairSoundDevices(
        {{"/dev/ttyUSB0", {at("1-2/1-2.1/1-2.1:1.0/ttyUSB0/tty/ttyUSB0"), ""}}, {"/dev/pts/3", {}}},
        sounds);
    ASSERT_TRUE(paired[0].input);
    EXPECT_EQ(paired[0].input->uid, "in.a");
    EXPECT_FALSE(paired[1].input);
}

struct PlaceCase {
    UsbPlace place;
    UsbDevicePlace expected;
};

TEST(UsbPairing, ReadsTheDeviceAndItsHubFromEitherForm) {
    const std::vector<PlaceCase> cases = {
        {{"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.1/1-2.1:1.0/ttyUSB0/tty/ttyUSB0", ""},
         {at("1-2/1-2.1"), at("1-2")}},
        {{at("1-4/1-4:1.0/ttyUSB2/tty/ttyUSB2"), ""}, {at("1-4"), ""}},
        {{at("1-2/1-2.4/1-2.4.3/1-2.4.3:1.0/sound/card1"), ""},
         {at("1-2/1-2.4/1-2.4.3"), at("1-2/1-2.4")}},
        {{"/devices/virtual/tty/ptmx", ""}, {"", ""}},
        {{"", "pci-0000:00:14.0-usb-0:2.4.3:1.0"},
         {"pci-0000:00:14.0-usb-0:2.4.3", "pci-0000:00:14.0-usb-0:2.4"}},
        {{"", "pci-0000:00:14.0-usb-0:4:1.0"}, {"pci-0000:00:14.0-usb-0:4", ""}},
        {{"", "pci-0000:00:1f.2-ata-1"}, {"", ""}},
    };
    for (const auto &c : cases) {
        const auto place = usbDevicePlace(c.place);
        EXPECT_EQ(place.device, c.expected.device) << c.place.sysfsPath << c.place.busPath;
        EXPECT_EQ(place.hub, c.expected.hub) << c.place.sysfsPath << c.place.busPath;
    }
}

} // namespace
} // namespace orvane
