// The finder and the hot-plug watcher on the event loop, against simulators on
// pseudo-terminals: a device-tree snapshot stands in for udev, synthetic events for its
// monitor, and a table for the audio server.

#include "DeviceSnapshot.h"

#include "discovery/HotplugWatcher.h"
#include "discovery/RadioFinder.h"

#include "radiosim/RadioSimulator.h"
#include "support/EventLoop.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::SnapshotTree;
using testing::SoundTable;
using testing::SyntheticMonitor;

using namespace std::chrono_literals;

// Runs RadioFinder and HotplugWatcher against radios simulated on pseudo-terminals, with USB
// places and sound devices made up by the helpers. A radio's serial port sits at port 1 of a hub
// and its codec at port 2, and the shared hub is what pairs them. Events go from the monitor
// through the watcher to the finder, and results come back as signals on the event loop, so a test
// connects its slots, triggers, then spins. Tree, sound table and monitor are declared before the
// finder and watcher that refer to them, so they outlive both.
UsbPlace hubPort(int hub, int port) {
    const auto device = "/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(hub) + "/1-" +
                        std::to_string(hub) + "." + std::to_string(port);
    // The part after the last slash is the device's own name, which its interface folder repeats:
    // hubPort(2, 1) ends in /1-2/1-2.1/1-2.1:1.0/tty.
    return {device + "/" + device.substr(device.rfind('/') + 1) + ":1.0/tty", ""};
}

// Input and output share one place and one description, and every codec made here has that same
// description, so only the place can tell whose it is. The uid shows in the checks which codec was
// chosen.
std::vector<SoundDeviceNode> codecAt(int hub, const std::string &uid) {
    const auto place = hubPort(hub, 2);
    return {{{uid + ".in", "USB Audio CODEC"}, AudioDirection::input, place},
            {{uid + ".out", "USB Audio CODEC"}, AudioDirection::output, place}};
}

// A short reply wait keeps searches of silent ports brief, and with no lock directories the lock
// files on the computer running the tests play no part.
ProbeOptions quick() {
    ProbeOptions options;
    options.replyWait = 80ms;
    options.lockDirectories = {};
    return options;
}

std::unique_ptr<sim::RadioSimulator> simulator(RadioModel model) {
    sim::SimulatorOptions options;
    options.radio.model = model;
    options.lan = false;
    auto radio = std::make_unique<sim::RadioSimulator>(options);
    EXPECT_FALSE(radio->start());
    return radio;
}

std::string pathOf(const sim::RadioSimulator &radio) {
    return radio.serialPath().toStdString();
}

TEST(RadioFinder, SearchesOffTheGuiThreadAndPairsEachRadio) {
    auto first = simulator(RadioModel::ic7300);
    auto second = simulator(RadioModel::ic7300);
    // This port exists and opens but gives no CI-V answer, unlike the missing one, so the two must
    // end in different outcomes.
    auto silent = sim::SimulatorOptions{};
    silent.lan = false;
    silent.radio.answersCIV = false;
    sim::RadioSimulator quiet(silent);
    ASSERT_FALSE(quiet.start());

    SnapshotTree tree;
    tree.place(pathOf(*first), hubPort(2, 1));
    tree.place(pathOf(*second), hubPort(3, 1));
    SoundTable sounds;
    // The second radio's codec is listed first, so pairing by order in the list would give the
    // radios each other's sound.
    auto nodes = codecAt(3, "second");
    const auto firstCodec = codecAt(2, "first");
    nodes.insert(nodes.end(), firstCodec.begin(), firstCodec.end());
    sounds.set(nodes);

    RadioFinder finder(tree, sounds.source(), quick());
    std::optional<SearchResult> result;
    QObject::connect(&finder, &RadioFinder::finished,
                     [&](const SearchResult &done) { result = done; });
    std::set<std::pair<QString, int>> probing;
    QObject::connect(&finder, &RadioFinder::probing,
                     [&](std::uint64_t, const QString &port, int rate) {
                         probing.insert({port, rate});
                     });

    // Times the call to find() alone. Five waits of 80 ms on the quiet port come to 400 ms, so a
    // search made inside the call would overrun the 50 ms allowed.
    QElapsedTimer call;
    call.start();
    finder.find(
        {pathOf(*first), "/dev/ttyUSB-gone", pathOf(quiet), pathOf(*second), pathOf(*first)});
    // The quiet port alone takes five waits; the call returns long before.
    EXPECT_LT(call.elapsed(), 50);
    EXPECT_TRUE(finder.isSearching());
    // ASSERT, because the checks below dereference the result.
    ASSERT_TRUE(testing::spinUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(finder.isSearching());

    ASSERT_EQ(result->radios.size(), 2u);
    EXPECT_EQ(result->radios[0], (FoundRadio{pathOf(*first), RadioModel::ic7300, 115200, 0x94,
                                             "first.in", "first.out", "USB Audio CODEC"}));
    EXPECT_EQ(result->radios[1].port, pathOf(*second));
    EXPECT_EQ(result->radios[1].soundInput, "second.in");
    // Every port once, in the order given: the duplicate dropped.
    ASSERT_EQ(result->outcomes.size(), 4u);
    // Outcomes keep the order asked: 0 is the first radio, 1 the missing port, 2 the quiet one, 3
    // the second radio.
    EXPECT_EQ(result->outcomes[1].kind, ProbeOutcome::Kind::gone);
    EXPECT_EQ(result->outcomes[2].kind, ProbeOutcome::Kind::silent);
    // The window can show which port is asked at which rate.
    EXPECT_TRUE(probing.count({QString::fromStdString(pathOf(quiet)), 9600}));
}

TEST(RadioFinder, ASearchOfNoPortsEndsOnTheEventLoop) {
    SnapshotTree tree;
    RadioFinder finder(tree, {}, quick());
    bool finished = false;
    QObject::connect(&finder, &RadioFinder::finished, [&](const SearchResult &result) {
        finished = true;
        EXPECT_TRUE(result.radios.empty());
    });
    finder.find({});
    // Even with nothing to ask, the signal waits for the event loop, so a caller does not get it
    // from inside its own find().
    EXPECT_FALSE(finished);
    EXPECT_TRUE(testing::spinUntil([&] { return finished; }));
}

// Plugged in, paired once its codec shows up, unplugged, plugged in again: what the window
// hears of one radio.
TEST(HotplugWatcher, FollowsARadioInAndOut) {
    auto radio = simulator(RadioModel::ic705);
    const auto port = pathOf(*radio);
    SnapshotTree tree;
    tree.place(port, hubPort(2, 1));
    SoundTable sounds;
    RadioFinder finder(tree, sounds.source(), quick());
    SyntheticMonitor monitor;
    HotplugWatcher watcher(monitor, finder);
    // Offers pile up in order and are checked by index later: 0 without sound, 1 with its codec, 2
    // after plugging in again.
    std::vector<FoundRadio> arrived, left;
    QObject::connect(&watcher, &HotplugWatcher::radioArrived,
                     [&](const FoundRadio &found) { arrived.push_back(found); });
    QObject::connect(&watcher, &HotplugWatcher::radioLeft,
                     [&](const FoundRadio &found) { left.push_back(found); });
    watcher.start({});

    // Not a radio's port: a silent search, no offer.
    monitor.send(DeviceEvent::Action::added, DeviceEvent::Kind::serialPort, "/dev/ttyUSB-gone");
    QElapsedTimer plugged;
    plugged.start();
    // Follows the other port's event with no spin between, so this port must not get lost while
    // that search is still under way.
    monitor.send(DeviceEvent::Action::added, DeviceEvent::Kind::serialPort, port, hubPort(2, 1));
    ASSERT_TRUE(testing::spinUntil([&] { return !arrived.empty(); }));
    EXPECT_LT(plugged.elapsed(), 2000);
    EXPECT_EQ(arrived.back().model, RadioModel::ic705);
    EXPECT_TRUE(arrived.back().soundInput.empty());

    // The table changes before the event, because the event is what makes the watcher look for the
    // codec.
    sounds.set(codecAt(2, "radio"));
    monitor.send(DeviceEvent::Action::added, DeviceEvent::Kind::soundCard, "", hubPort(2, 2));
    // The radio is offered a second time now that it has sound, and the watcher's own list still
    // holds it once, in its newer form.
    ASSERT_TRUE(testing::spinUntil([&] { return arrived.size() == 2; }));
    EXPECT_EQ(arrived.back().soundInput, "radio.in");
    EXPECT_EQ(watcher.radios(), std::vector<FoundRadio>{arrived.back()});

    // A sound card elsewhere changes nothing the window must hear about.
    monitor.send(DeviceEvent::Action::added, DeviceEvent::Kind::soundCard, "", hubPort(4, 2));
    // That nothing happens cannot be waited for, so the loop gets a fixed time in which a wrong
    // offer would show.
    testing::spinFor(100ms);
    EXPECT_EQ(arrived.size(), 2u);

    std::vector<std::string> portLeft;
    QObject::connect(&watcher, &HotplugWatcher::portLeft,
                     [&](const std::vector<std::string> &names) { portLeft = names; });
    // Handled inside send(): the checks that follow do not spin. The event carries no place, so
    // the port's name has to be enough to find the radio.
    monitor.send(DeviceEvent::Action::removed, DeviceEvent::Kind::serialPort, port);
    EXPECT_EQ(portLeft, std::vector<std::string>{port});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].port, port);
    EXPECT_TRUE(watcher.radios().empty());

    monitor.send(DeviceEvent::Action::added, DeviceEvent::Kind::serialPort, port, hubPort(2, 1));
    ASSERT_TRUE(testing::spinUntil([&] { return arrived.size() == 3; }));
    // The codec is still in the table, so the new offer comes complete at once and equals the
    // second one, not the first.
    EXPECT_EQ(arrived.back(), arrived[1]);
}

TEST(HotplugWatcher, APortGoneWhileAskedIsNotOffered) {
    auto radio = simulator(RadioModel::ic7300);
    SnapshotTree tree;
    RadioFinder finder(tree, {}, quick());
    SyntheticMonitor monitor;
    HotplugWatcher watcher(monitor, finder);
    int arrived = 0;
    QObject::connect(&watcher, &HotplugWatcher::radioArrived, [&] { ++arrived; });
    bool searched = false;
    QObject::connect(&finder, &RadioFinder::finished, [&] { searched = true; });
    // Both events go out before the loop runs, so the search is already on its way when the port
    // leaves. It still finishes, and its result must then be dropped.
    monitor.send(DeviceEvent::Action::added, DeviceEvent::Kind::serialPort, pathOf(*radio));
    monitor.send(DeviceEvent::Action::removed, DeviceEvent::Kind::serialPort, pathOf(*radio));
    ASSERT_TRUE(testing::spinUntil([&] { return searched; }));
    // Gives an offer that trails the finished signal time to arrive.
    testing::spinFor(20ms);
    EXPECT_EQ(arrived, 0);
    EXPECT_TRUE(watcher.radios().empty());
}

TEST(HotplugWatcher, AsksOnlyThePortsItsFilterLets) {
    auto radio = simulator(RadioModel::ic7300);
    SnapshotTree tree;
    RadioFinder finder(tree, {}, quick());
    SyntheticMonitor monitor;
    HotplugWatcher watcher(monitor, finder);
    watcher.setFilter([](const std::string &) { return false; });
    monitor.send(DeviceEvent::Action::added, DeviceEvent::Kind::serialPort, pathOf(*radio));
    EXPECT_FALSE(finder.isSearching());
    testing::spinFor(20ms);
    // Not one byte may reach a port the filter turns down: asking would already mean writing to
    // it.
    EXPECT_EQ(radio->snapshot().serial.bytesReceived, 0);
}

TEST(HotplugWatcher, OffersTheRadiosThereAtStart) {
    auto radio = simulator(RadioModel::ic7760);
    SnapshotTree tree;
    RadioFinder finder(tree, {}, quick());
    SyntheticMonitor monitor;
    HotplugWatcher watcher(monitor, finder);
    std::vector<FoundRadio> arrived;
    QObject::connect(&watcher, &HotplugWatcher::radioArrived,
                     [&](const FoundRadio &found) { arrived.push_back(found); });
    // The missing port beside the radio must not hold back the radio's offer.
    watcher.start({pathOf(*radio), "/dev/ttyUSB-gone"});
    ASSERT_TRUE(testing::spinUntil([&] { return !arrived.empty(); }));
    EXPECT_EQ(arrived[0].model, RadioModel::ic7760);
    EXPECT_EQ(arrived[0].civAddress, 0xB2);
}

} // namespace
} // namespace orvane
