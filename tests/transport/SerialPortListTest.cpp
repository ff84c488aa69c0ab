#include "transport/SerialPortList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;

/// A device tree shaped like the system's: /dev with its tty nodes, /dev/serial/by-id with
/// links to them, and /sys/class/tty with a `device` link for the ttys that have hardware.
class SerialPortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        const fs::path root = temporary.path().toStdString();
        roots = {root / "dev", root / "dev/serial/by-id", root / "sys/class/tty"};
        fs::create_directories(roots.byId);
        fs::create_directories(roots.sysTty);
        fs::create_directories(root / "sys/devices/usb1");

        for (const char *name :
             {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyACM1", "ttyACM2", "ttyS4", "ttyBluetooth0"})
            addTty(name, true);
        addTty("tty0", false); // a virtual console: no hardware behind it
        // Legacy serial slots all have a device link; only a slot with a UART (type not 0) is real.
        addTty("ttyS0", true);
        std::ofstream(roots.sysTty / "ttyS0/type") << "0\n";
        std::ofstream(roots.sysTty / "ttyS4/type") << "4\n";
        std::ofstream(roots.dev / "tty"); // no entry in /sys at all
        std::ofstream(roots.dev / "console");
        fs::create_directories(roots.sysTty / "ttyUSB5"); // hardware without a node in /dev
        fs::create_directory_symlink("../../devices/usb1", roots.sysTty / "ttyUSB5/device");

        addLink("usb-Icom_IC-7300_03001234-if00-port0", "ttyUSB0");
        addLink("usb-Icom_IC-705_12345-if00", "ttyACM2");
        addLink("usb-Acme_Bluetooth_Dongle-if00", "ttyUSB1");
        addLink("usb-Acme_debug-console-if00", "ttyACM1");
        addLink("usb-Gone_Adapter-if00-port0", "ttyUSB9"); // unplugged: the link is stale
    }

    void addTty(const std::string &name, bool hasDevice) {
        std::ofstream(roots.dev / name);
        fs::create_directories(roots.sysTty / name);
        if (hasDevice)
            fs::create_directory_symlink("../../devices/usb1", roots.sysTty / name / "device");
    }

    void addLink(const std::string &name, const std::string &tty) {
        fs::create_symlink("../../" + tty, roots.byId / name);
    }

    std::string byId(const std::string &name) const { return (roots.byId / name).string(); }
    std::string dev(const std::string &name) const { return (roots.dev / name).string(); }

    QTemporaryDir temporary;
    SerialPortRoots roots;
};

TEST_F(SerialPortListTest, ListsStableNamesFirstThenOtherHardwareTtysOnceEach) {
    // ttyUSB0 and ttyACM2 appear under their stable names only; ttyUSB1 and ttyACM1 are the
    // Bluetooth and debug-console devices under another name and stay out with their links.
    const std::vector<std::string> expected = {
        byId("usb-Icom_IC-705_12345-if00"),
        byId("usb-Icom_IC-7300_03001234-if00-port0"),
        dev("ttyACM0"),
        dev("ttyS4"),
    };
    EXPECT_EQ(listSerialPorts(roots), expected);
}

TEST_F(SerialPortListTest, UnreadableDirectoriesContributeNothing) {
    struct Case {
        const char *name;
        SerialPortRoots roots;
        std::vector<std::string> expected;
    };
    const fs::path missing = roots.dev / "missing";
    const Case cases[] = {
        {"nothing readable", {missing, missing, missing}, {}},
        {"no by-id links (no USB serial device has a stable name)",
         {roots.dev, missing, roots.sysTty},
         {dev("ttyACM0"), dev("ttyACM1"), dev("ttyACM2"), dev("ttyS4"), dev("ttyUSB0"),
          dev("ttyUSB1")}},
        {"no tty classes",
         {roots.dev, roots.byId, missing},
         {byId("usb-Icom_IC-705_12345-if00"), byId("usb-Icom_IC-7300_03001234-if00-port0")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listSerialPorts(c.roots), c.expected);
    }
}

} // namespace
} // namespace orvane
