// Find Radio in the Connection tab against simulated radios on pseudo-terminals: the window
// stays live and shows which port it asks, then lists what it found, and "Use" sets the
// connection up for that radio.

#include "ui/settings/FindRadioSection.h"
#include "discovery/DeviceSnapshot.h"
#include "radiosim/RadioSimulator.h"
#include "support/EventLoop.h"
#include "support/TemporarySettings.h"
#include "ui/widgets/BannerProgress.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

// Member order matters here: the finder is built on the tree and the sounds, and the section on
// the settings and the finder, so each must exist before its user and outlive it. The section asks
// for the ports through a function, which lets a test fill the list after the section is built.
struct FindRadioSectionTest : ::testing::Test {
    // With answers off, the simulated radio offers a port but never replies to CI-V, as a silent
    // device would.
    static std::unique_ptr<sim::RadioSimulator> radio(RadioModel model, bool answers = true) {
        sim::SimulatorOptions options;
        options.radio.model = model;
        options.radio.answersCIV = answers;
        options.lan = false;
        auto simulator = std::make_unique<sim::RadioSimulator>(options);
        // The start reports a failure by a value that tests as true, so false means the simulator
        // is running.
        EXPECT_FALSE(simulator->start());
        return simulator;
    }

    ProbeOptions quick() {
        ProbeOptions options;
        // A silent port uses up this wait at every rate tried, so a short one keeps the search
        // quick.
        options.replyWait = 60ms;
        options.lockDirectories = {};
        return options;
    }

    TemporarySettings settings;
    SnapshotTree tree;
    SoundTable sounds;
    RadioFinder finder{tree, sounds.source(), quick()};
    std::vector<std::string> ports;
    FindRadioSection section{settings, finder, [this] { return ports; }};
};

TEST_F(FindRadioSectionTest, ShowsItsProgressThenSetsTheChosenRadioUp) {
    const auto ic7300 = radio(RadioModel::ic7300);
    const auto quiet = radio(RadioModel::ic705, false);
    const auto place =
        UsbPlace{"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.1/1-2.1:1.0/tty", ""};
    // The serial port sits at 1-2.1 and the sound card at 1-2.2, both below the USB device 1-2.
    // That shared parent is what links the sound device to this radio and not to the other port.
    tree.place(ic7300->serialPath().toStdString(), place);
    sounds.set({{{"codec.in", "USB Audio CODEC"},
                 AudioDirection::input,
                 {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.2/1-2.2:1.0/sound/card1", ""}}});
    // The quiet port is listed first, so the search has to get past it to reach the radio that
    // answers.
    ports = {quiet->serialPath().toStdString(), ic7300->serialPath().toStdString()};
    section.show();

    QStringList progress;
    // Collects the label's text at every probe, because the label is hidden again by the time the
    // search ends.
    QObject::connect(&finder, &RadioFinder::probing,
                     [&] { progress << section.progress()->text(); });
    QTest::mouseClick(section.findButton(), Qt::LeftButton);
    // Checked directly after the click: the search goes on in the event loop, so the click returns
    // while it is still running.
    EXPECT_TRUE(section.isSearching());
    EXPECT_FALSE(section.findButton()->isEnabled());
    EXPECT_TRUE(section.progress()->isVisible());
    ASSERT_TRUE(spinUntil([&] { return section.resultsDialog() != nullptr; }));
    EXPECT_FALSE(section.progress()->isVisible());
    EXPECT_TRUE(section.findButton()->isEnabled());
    // The quiet port was asked at every rate, and the window said so as it went.
    EXPECT_TRUE(
        progress.contains(QStringLiteral("Asking %1 at 9600 baud\u2026").arg(quiet->serialPath())))
        << progress.join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(section.summary()->text(), QStringLiteral("Found one radio."));
    // A picture of the dialog is saved when the environment names a folder for it; otherwise this
    // step does nothing.
    if (const auto folder = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS"); !folder.isEmpty())
        section.resultsDialog()->grab().save(folder + QStringLiteral("/find-radio-dialog.png"));
    ASSERT_EQ(section.useButtons().size(), 1u);
    EXPECT_TRUE(section.useButtons()[0]->accessibleDescription().startsWith(
        QStringLiteral("IC-7300 on %1: 115200 baud, CI-V address 94h, sound: USB Audio CODEC")
            .arg(ic7300->serialPath())));

    // Model and link are first set to something other than the radio found, so the values checked
    // below must come from the click on "Use".
    settings.setRigModel(RadioModel::ic7760);
    settings.setConnectionType(ConnectionType::network);
    QTest::mouseClick(section.useButtons()[0], Qt::LeftButton);
    EXPECT_EQ(settings.rigModel(), RadioModel::ic7300);
    EXPECT_EQ(settings.civAddress(), 0x94);
    EXPECT_EQ(settings.connectionType(), ConnectionType::usb);
    EXPECT_EQ(settings.serialPort(), ic7300->serialPath());
    EXPECT_EQ(settings.baudRate(), 115200);
    EXPECT_EQ(settings.radioAudioDeviceUID(), QStringLiteral("codec.in"));
    // The dialog is not necessarily gone when the click returns, so the event loop is run until it
    // is.
    EXPECT_TRUE(spinUntil([&] { return section.resultsDialog() == nullptr; }));
}

// The list of ports is empty, yet the search still ends in a dialog, one that says so and offers
// nothing to use.
TEST_F(FindRadioSectionTest, SaysWhenThereIsNothingToAskAndKeepsTheReconnectChoice) {
    section.show();
    QTest::mouseClick(section.findButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return section.resultsDialog() != nullptr; }));
    EXPECT_TRUE(section.summary()->text().startsWith(QStringLiteral("No radio found")));
    EXPECT_TRUE(section.useButtons().empty());

    EXPECT_FALSE(section.reconnectBox()->isChecked());
    // The click is stored at once, with no search and no "Use" needed.
    section.reconnectBox()->click();
    EXPECT_TRUE(settings.reconnectsWhenPluggedIn());
}

} // namespace
} // namespace orvane::testing
