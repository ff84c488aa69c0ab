// The device lists and the choice of the radio's USB audio device, against the test's own
// PulseAudio server (PulseServer.h lists its devices).

#include "PulseServer.h"

#include "audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using testing::loadModule;
using testing::unloadModule;

// Compares the UID alone, so a device that shares its description with another is still told
// apart.
bool lists(const std::vector<AudioDevice> &devices, const std::string &uid) {
    return std::any_of(devices.begin(), devices.end(),
                       [&](const AudioDevice &device) { return device.uid == uid; });
}

// Keeps the order of the list, which is what the sorting test compares.
std::vector<std::string> names(const std::vector<AudioDevice> &devices) {
    std::vector<std::string> result;
    for (const auto &device : devices)
        result.push_back(device.name);
    return result;
}

TEST(AudioDevices, ListsInputsWithoutMonitorsAndOutputsByNameAndDescription) {
    auto inputs = inputDevices();
    // Whole lists are compared, so an extra entry fails too. Sources such as radio.monitor exist
    // on this server and must not appear.
    EXPECT_EQ(inputs, (std::vector<AudioDevice>{{"microphone", "Microphone"},
                                                {"radio_in", "USB Audio CODEC Input"}}));
    auto outputs = outputDevices();
    // The order follows the descriptions, not the UIDs: by UID, radio would come before speaker.
    EXPECT_EQ(outputs,
              (std::vector<AudioDevice>{
                  {"mic", "MicFeed"}, {"speaker", "Speaker"}, {"radio", "USB Audio CODEC"}}));
}

TEST(AudioDevices, RadioDeviceIsTheCodecInBothDirections) {
    EXPECT_EQ(radioDevice(inputDevices()), (AudioDevice{"radio_in", "USB Audio CODEC Input"}));
    // One rule serves both directions, because the input's longer name still contains the codec's.
    EXPECT_EQ(radioDevice(outputDevices()), (AudioDevice{"radio", "USB Audio CODEC"}));
}

TEST(AudioDevices, OutputDeviceTakesTheExactUIDElseFallsBackToTheRadio) {
    // An exact UID wins even though the list also holds a radio.
    EXPECT_EQ(outputDevice("speaker"), (AudioDevice{"speaker", "Speaker"}));
    EXPECT_EQ(outputDevice(""), (AudioDevice{"radio", "USB Audio CODEC"}));
    EXPECT_EQ(outputDevice("unplugged"), (AudioDevice{"radio", "USB Audio CODEC"}));
    // An input's UID is not an output.
    EXPECT_EQ(outputDevice("radio_in"), (AudioDevice{"radio", "USB Audio CODEC"}));
}

// Two identical radios: two codecs of one name. The radio's input chosen, its transmit audio
// goes to the output of the same card, not to the first codec by name.
TEST(AudioDevices, OutputDeviceOfAnInputIsTheOneOnItsCard) {
    // Carries the same description as the first radio, so the name cannot tell them apart. The
    // sysfs path is what ties this sink to its input.
    const int sink = loadModule(
        "module-null-sink sink_name=radio2 format=float32le rate=48000 channels=1 "
        "\"sink_properties='device.description=\\\"USB Audio CODEC\\\" "
        "sysfs.path=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3.2/1-3.2:1.0/sound/card2'\"");
    // Its path is identical to the sink's, down to card2, which marks the two as one card.
    const int source = loadModule(
        "module-remap-source source_name=radio2_in master=radio2.monitor format=float32le "
        "rate=48000 channels=1 \"source_properties='device.description=\\\"USB Audio CODEC "
        "Input\\\" sysfs.path=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3.2/1-3.2:1.0/sound/"
        "card2'\"");
    EXPECT_EQ(outputDevice("radio2_in"), (AudioDevice{"radio2", "USB Audio CODEC"}));
    // The first radio's input says nothing of its card here: the name rule, as before.
    EXPECT_EQ(outputDevice("radio_in"), (AudioDevice{"radio", "USB Audio CODEC"}));
    // The source goes before the sink whose monitor it reads. Both must go, or later tests in this
    // process would find two codecs.
    unloadModule(source);
    unloadModule(sink);
}

TEST(AudioDevices, OutputDeviceFindsNothingWithoutARadio) {
    // The first tab-separated field is the module's index. The grep would also match radio2, so it
    // relies on the previous test having unloaded that one; with no match std::stoi throws.
    unloadModule(std::stoi(testing::pactl("list short modules | grep sink_name=radio | cut -f1")));
    // With no radio to fall back on, the answer is empty rather than some other output, so
    // transmit audio cannot end up on the speaker.
    EXPECT_EQ(outputDevice("unplugged"), std::nullopt);
    EXPECT_EQ(outputDevice("speaker"), (AudioDevice{"speaker", "Speaker"}));
    // The next test in this process finds the radio again.
    testing::PulseServer::instance().stop();
    testing::PulseServer::instance().start();
}

TEST(AudioDevices, UnpluggedDeviceDropsOutOfTheListsAndIDs) {
    int module = loadModule("module-null-sink sink_name=usb2 "
                            "\"sink_properties='device.description=\\\"IC-705 Audio\\\"'\"");
    // No refresh is called between the checks before and after unloading, so the lists and IDs
    // have to follow the server by themselves.
    EXPECT_TRUE(lists(outputDevices(), "usb2"));
    ASSERT_TRUE(deviceID("usb2"));
    EXPECT_EQ(deviceID("usb2")->direction, AudioDirection::output);
    unloadModule(module);
    EXPECT_FALSE(lists(outputDevices(), "usb2"));
    EXPECT_EQ(deviceID("usb2"), std::nullopt);
}

TEST(AudioDevices, DeviceIDResolvesKnownNamesOnly) {
    // Asserted first because the next line dereferences the optional.
    ASSERT_TRUE(deviceID("radio_in"));
    EXPECT_EQ(deviceID("radio_in")->direction, AudioDirection::input);
    ASSERT_TRUE(deviceID("speaker"));
    EXPECT_EQ(deviceID("speaker")->direction, AudioDirection::output);
    EXPECT_EQ(deviceID("no such device"), std::nullopt);
    EXPECT_EQ(deviceID(""), std::nullopt);
}

TEST(AudioDevices, DefaultDeviceNamesComeFromTheServer) {
    // The readable description is returned, not the UID, which is "microphone" in lower case.
    EXPECT_EQ(defaultDeviceName(AudioDirection::input), "Microphone");
    EXPECT_EQ(defaultDeviceName(AudioDirection::output), "Speaker");
}

TEST(AudioDevices, NothingIsListedWhenTheServerIsGone) {
    // Without a server the queries return empty results; they have no error to hand back.
    testing::ServerStopped stopped;
    EXPECT_TRUE(inputDevices().empty());
    EXPECT_TRUE(outputDevices().empty());
    EXPECT_EQ(deviceID("speaker"), std::nullopt);
    EXPECT_EQ(defaultDeviceName(AudioDirection::output), std::nullopt);
}

TEST(AudioDeviceRadioRule, ListOrderWinsOverTheOrderOfTheTexts) {
    struct Case {
        const char *name;
        std::vector<AudioDevice> devices;
        std::optional<std::string> radioUID;
    };
    // Matching ignores case and accepts extra words around the text. In "earlier device wins" the
    // codec is the stronger text but comes second in the list, so "a" is chosen.
    const Case cases[] = {
        {"lower case codec", {{"a", "Speakers"}, {"b", "usb audio codec"}}, "b"},
        {"third text with more words", {{"a", "IC-705 Audio Device 2"}}, "a"},
        {"second text", {{"a", "Built-in"}, {"b", "ic-7760 USB"}}, "b"},
        {"earlier device wins", {{"a", "IC-705"}, {"b", "USB Audio CODEC"}}, "a"},
        {"no radio", {{"a", "Speakers"}, {"b", "IC-7300"}}, std::nullopt},
        {"empty list", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        auto radio = radioDevice(c.devices);
        // Reduced to the UID so that "no radio" can be compared as an empty optional.
        EXPECT_EQ(radio ? std::optional(radio->uid) : std::nullopt, c.radioUID) << c.name;
    }
}

// A plain string comparison would give Alpha, Speaker 10, beta, speaker 9: capitals sort before
// small letters, and "1" before "9".
TEST(AudioDeviceSorting, SortsCaseInsensitivelyWithNumbersByValue) {
    std::vector<AudioDevice> devices = {
        {"1", "Speaker 10"}, {"2", "speaker 9"}, {"3", "Alpha"}, {"4", "beta"}};
    sortDevicesByName(devices);
    EXPECT_EQ(names(devices),
              (std::vector<std::string>{"Alpha", "beta", "speaker 9", "Speaker 10"}));
}

} // namespace
} // namespace orvane
