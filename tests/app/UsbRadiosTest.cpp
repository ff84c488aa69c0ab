// The window's offer wired to the controller: a simulated radio plugged in (a synthetic device
// event for its pseudo-terminal) is offered in the window while the set-up radio is absent, and
// its Connect sets it up and connects to it.

#include "ApplicationFixture.h"

#include "app/RadioOffers.h"
#include "app/UsbRadios.h"
#include "discovery/DeviceSnapshot.h"
#include "radiosim/RadioSimulator.h"
#include "ui/window/RadioOfferBanner.h"

#include <QPushButton>
#include <QTest>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(ApplicationTest, ARadioPluggedInIsOfferedAndConnectedToFromTheWindow) {
    sim::SimulatorOptions options;
    options.radio.model = RadioModel::ic705;
    options.lan = false;
    sim::RadioSimulator radio(options);
    ASSERT_FALSE(radio.start());

    make();
    SnapshotTree tree;
    SyntheticMonitor monitor;
    ProbeOptions quick;
    quick.replyWait = 80ms;
    quick.lockDirectories = {};
    app::UsbRadios usb(settings, controller(), window(),
                       {&monitor, &tree, [] { return std::vector<SoundDeviceNode>{}; }, quick,
                        [] { return std::vector<std::string>{}; }});
    usb.start();
    auto &offers = window().radioOffers();
    EXPECT_TRUE(offers.offers().isEmpty());

    // The set-up IC-7300 (/dev/serial/by-id/usb-IC-7300) is not plugged in.
    monitor.send(DeviceEvent::Action::added, DeviceEvent::Kind::serialPort,
                 radio.serialPath().toStdString());
    ASSERT_TRUE(spinUntil([&] { return !offers.buttons().isEmpty(); }, 5s));
    ASSERT_EQ(offers.offers().size(), 1);
    EXPECT_TRUE(offers.offers()[0].text.startsWith(QStringLiteral("Found IC-705 on USB (")));

    QTest::mouseClick(offers.buttons()[0], Qt::LeftButton);
    EXPECT_EQ(settings.serialPort(), radio.serialPath());
    EXPECT_EQ(settings.rigModel(), RadioModel::ic705);
    EXPECT_EQ(settings.civAddress(), 0xA4);
    EXPECT_EQ(links.size(), 1u);
    EXPECT_TRUE(controller().status().isConnecting());
    EXPECT_TRUE(offers.offers().isEmpty());
}

} // namespace
} // namespace orvane::testing
