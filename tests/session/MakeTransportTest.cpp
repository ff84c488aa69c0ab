/*
 * Checks how makeTransport() turns the stored settings into a transport that is ready to open, or
 * into an error. The connection type selects the concrete class, and the result is a variant
 * holding either the transport or a TransportError. The tests unpack the variant, cast to the
 * expected class and read back what it was built with; none of them opens a connection.
 */
#include "session/MakeTransport.h"
#include "settings/AppSettings.h"
#include "support/TemporarySettings.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/SerialTransport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace orvane {
namespace {

class MakeTransportTest : public ::testing::Test {
protected:
    testing::TemporarySettings settings;
};

TEST_F(MakeTransportTest, NetworkSettingsBuildTheNetworkTransport) {
    struct Case {
        const char *name;
        QString host;
        // Wider than the 16-bit port of the transport, so the settings can hold values out of
        // range. These must be clamped: a plain conversion would turn 70,000 into 4464 and -5 into
        // 65,531.
        std::int64_t port;
        QString builtHost;
        quint16 builtPort;
    };
    const Case cases[] = {
        {"as entered", "192.168.1.40", 50001, "192.168.1.40", 50001},
        {"blanks and tabs trimmed", " \tic705.local\t ", 50001, "ic705.local", 50001},
        {"port above the range", "radio", 70'000, "radio", 65'535},
        {"negative port", "radio", -5, "radio", 0},
    };
    settings.setConnectionType(ConnectionType::network);
    for (const auto &c : cases) {
        settings.setHost(c.host);
        settings.setPort(c.port);
        auto built = makeTransport(settings, nullptr, false);
        // Null if the variant holds an error, so the assertion has to come before the pointer is
        // used.
        auto *transport = std::get_if<std::unique_ptr<RadioTransport>>(&built);
        ASSERT_TRUE(transport) << c.name;
        auto *network = dynamic_cast<IcomNetworkTransport *>(transport->get());
        ASSERT_TRUE(network) << c.name;
        EXPECT_EQ(network->host(), c.builtHost) << c.name;
        EXPECT_EQ(network->port(), c.builtPort) << c.name;
        EXPECT_FALSE(network->enablesTransmitAudio());
        EXPECT_FALSE(network->hasAudioSink());
    }
}

TEST_F(MakeTransportTest, MissingHostOrPortIsAnError) {
    settings.setConnectionType(ConnectionType::network);
    // Only blanks and a tab: trimming leaves nothing, which counts as no host at all.
    settings.setHost(" \t ");
    auto noHost = makeTransport(settings, nullptr, true);
    ASSERT_TRUE(std::holds_alternative<TransportError>(noHost));
    EXPECT_EQ(std::get<TransportError>(noHost).description(),
              "Couldn't open the connection: No host name or IP address entered.");

    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort({});
    auto noPort = makeTransport(settings, nullptr, true);
    ASSERT_TRUE(std::holds_alternative<TransportError>(noPort));
    EXPECT_EQ(std::get<TransportError>(noPort).description(), "No serial port selected.");
}

TEST_F(MakeTransportTest, UsbSettingsBuildTheSerialTransport) {
    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort("/dev/ttyUSB0");
    settings.setBaudRate(19'200);
    // Transmit audio is requested here with true, so the false read back below shows that the
    // serial transport does not take it on.
    auto built = makeTransport(settings, nullptr, true);
    auto *transport = std::get_if<std::unique_ptr<RadioTransport>>(&built);
    ASSERT_TRUE(transport);
    auto *serial = dynamic_cast<SerialTransport *>(transport->get());
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->path(), "/dev/ttyUSB0");
    EXPECT_EQ(serial->baudRate(), 19'200);
    EXPECT_FALSE(serial->enablesTransmitAudio()) << "USB transmit audio goes to the sound device";
}

} // namespace
} // namespace orvane
