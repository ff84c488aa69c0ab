// The audio server's devices with their places, against the test's own PulseAudio server: a
// codec that says where it sits (as ALSA's cards do) pairs with the serial port beside it; the
// server's own null devices say nothing and are left to the name rule.

#include "PulseServer.h"

#include "discovery/SoundDeviceList.h"
#include "discovery/UsbPairing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using testing::loadModule;
using testing::unloadModule;

constexpr auto card = "/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3.2/1-3.2:1.0/sound/card2";

TEST(SoundDeviceNodes, CarryWhereEachDeviceSitsAndPairByIt) {
    const int sink = loadModule(
        std::string("module-null-sink sink_name=codec2 format=float32le rate=48000 channels=1 "
                    "\"sink_properties='device.description=\\\"USB Audio CODEC\\\" sysfs.path=") +
        card + " device.bus_path=pci-0000:00:14.0-usb-0:3.2:1.0'\"");
    const int source = loadModule(
        std::string("module-remap-source source_name=codec2_in master=codec2.monitor "
                    "format=float32le rate=48000 channels=1 "
                    "\"source_properties='device.description=\\\"USB Audio CODEC Input\\\" "
                    "sysfs.path=") +
        card + "'\"");

    const auto nodes = soundDeviceNodes();
    const auto find = [&](const std::string &uid) {
        return std::find_if(nodes.begin(), nodes.end(),
                            [&](const SoundDeviceNode &node) { return node.device.uid == uid; });
    };
    ASSERT_NE(find("codec2"), nodes.end());
    EXPECT_EQ(find("codec2")->direction, AudioDirection::output);
    EXPECT_EQ(find("codec2")->place, (UsbPlace{card, "pci-0000:00:14.0-usb-0:3.2:1.0"}));
    ASSERT_NE(find("codec2_in"), nodes.end());
    EXPECT_EQ(find("codec2_in")->direction, AudioDirection::input);
    // Monitors are no radio's receiver.
    EXPECT_EQ(find("codec2.monitor"), nodes.end());
    ASSERT_NE(find("radio"), nodes.end());
    EXPECT_EQ(find("radio")->place, UsbPlace{});

    // The radio behind the same hub as that codec gets it, not the first codec by name.
    const SerialPortNode port{
        "/dev/ttyUSB1",
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3.1/1-3.1:1.0/ttyUSB1/tty/ttyUSB1", ""}};
    const auto paired = pairSoundDevices({port}, nodes);
    ASSERT_TRUE(paired[0].input && paired[0].output);
    EXPECT_EQ(paired[0].input->uid, "codec2_in");
    EXPECT_EQ(paired[0].output->uid, "codec2");

    unloadModule(source);
    unloadModule(sink);
}

} // namespace
} // namespace orvane
