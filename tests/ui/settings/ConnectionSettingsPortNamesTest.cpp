/*
 * Feeds fixed strings to the text functions behind the serial port and CI-V address fields and
 * compares what comes back, with no window or settings involved. A port path gains a readable
 * device name when its by-id link yields one; otherwise the path stands alone. Address text is
 * judged in two ways: strictly when asking whether it already reads as a given value, and with
 * blanks around it trimmed when it is taken as an entry.
 */
#include "ui/settings/CivAddressField.h"
#include "ui/settings/SerialPortNames.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The interface suffix is hexadecimal, so "if0a" reads as interface 10, and interface 0 goes
// unmentioned. A link whose name part is just "_" leaves nothing to show beside the path.
TEST(ConnectionSettingsPortNames, ByIdLinksReadAsTheDeviceBesideThePath) {
    const struct {
        const char *path;
        const char *shown;
    } cases[] = {
        {"/dev/serial/by-id/"
         "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_IC-7300_03001234-if00-port0",
         "IC-7300 03001234 — /dev/serial/by-id/"
         "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_IC-7300_03001234-if00-port0"},
        // The radio's own USB chip names it twice; the second port of the same radio says so.
        {"/dev/serial/by-id/usb-Icom_Inc._IC-705_IC-705_12001234-if02",
         "IC-705 12001234 (interface 2) — "
         "/dev/serial/by-id/usb-Icom_Inc._IC-705_IC-705_12001234-if02"},
        {"/dev/serial/by-id/usb-Icom_Inc._IC-705_IC-705_12001234-if00",
         "IC-705 12001234 — /dev/serial/by-id/usb-Icom_Inc._IC-705_IC-705_12001234-if00"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
         "FTDI FT232R USB UART A50285BI — /dev/serial/by-id/"
         "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
        {"/dev/serial/by-id/pci-Intel_Serial-if0a", "Intel Serial (interface 10) — "
                                                    "/dev/serial/by-id/pci-Intel_Serial-if0a"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/ttyACM1", "/dev/ttyACM1"},
        {"/dev/serial/by-id/oddname", "/dev/serial/by-id/oddname"},
        {"/dev/serial/by-id/usb-_-if00", "/dev/serial/by-id/usb-_-if00"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SerialPortNames::displayText(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.shown))
            << c.path;
}

// The whole number has to match, not its low byte: "194" is 0x194, so it does not read as 0x94.
// Leading zeros are harmless, and a run of F too long for an integer must fail rather than wrap to
// 0xFF.
TEST(ConnectionSettingsAddress, ReadsAsTheStoredValueOnlyAsAWholeHexNumber) {
    const struct {
        const char *text;
        std::uint8_t address;
        bool reads;
    } cases[] = {
        {"94", 0x94, true},    {"a4", 0xA4, true},    {"0a4", 0xA4, true},
        {"000B6", 0xB6, true}, {" 94 ", 0x94, false}, {"94h", 0x94, false},
        {"", 0x00, false},     {"194", 0x94, false},  {"FFFFFFFFFFFFFFFFFFFF", 0xFF, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CivAddressField::readsAs(QString::fromUtf8(c.text), c.address), c.reads)
            << c.text;
    EXPECT_EQ(CivAddressField::format(0x0A), "0A");
    EXPECT_EQ(CivAddressField::parseEntry(QStringLiteral(" \t0a")), 0x0A);
    // Blanks are trimmed at the ends alone; one between the digits spoils the entry.
    EXPECT_EQ(CivAddressField::parseEntry(QStringLiteral("0 a")), std::nullopt);
    EXPECT_EQ(CivAddressField::parseEntry(QStringLiteral("０１")), std::nullopt)
        << "full-width digits are no hexadecimal digits";
}

} // namespace
} // namespace orvane
