// The rigctl server as the application runs it, told apart by TCP connects to 127.0.0.1: it
// follows its three settings, drops its clients when it restarts, shows its clients or its
// failure in the window, and closes when the program is asked to quit.

#include "ApplicationFixture.h"
#include "sharing/RigctlServer.h"

#include <QAction>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

/// Two different loopback ports nobody listens on now.
std::pair<std::uint16_t, std::uint16_t> twoFreePorts() {
    QTcpServer first;
    QTcpServer second;
    EXPECT_TRUE(first.listen(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(second.listen(QHostAddress::LocalHost, 0));
    return {first.serverPort(), second.serverPort()};
}

/// A program of the operator's that connects to the server.
std::unique_ptr<QTcpSocket> connectTo(std::uint16_t port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    spinUntil([&] {
        return socket->state() == QAbstractSocket::ConnectedState ||
               socket->state() == QAbstractSocket::UnconnectedState;
    });
    return socket;
}

/// Whether something listens on the loopback port.
bool accepts(std::uint16_t port) {
    return connectTo(port)->state() == QAbstractSocket::ConnectedState;
}

bool isDropped(QTcpSocket &socket) {
    return spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
}

const QString noClients = QStringLiteral("0 programs connected over rigctl");
const QString oneClient = QStringLiteral("1 program connected over rigctl");

class ApplicationRigctl : public ApplicationTest {
public:
    ApplicationRigctl() {
        settings.setRigctlServerPort(firstPort);
        make().start();
    }

    int clients() { return application->rigctlServer().clientCount(); }
    QString statusText() { return window().rigctlStatusText(); }

    /// Turns the server on and connects one client to it.
    std::unique_ptr<QTcpSocket> turnOnWithAClient() {
        settings.setRigctlServerEnabled(true);
        auto client = connectTo(firstPort);
        EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
        EXPECT_TRUE(spinUntil([&] { return clients() == 1; }));
        EXPECT_EQ(statusText(), oneClient);
        return client;
    }

    const std::pair<std::uint16_t, std::uint16_t> ports = twoFreePorts();
    const std::uint16_t firstPort = ports.first;
    const std::uint16_t secondPort = ports.second;
};

TEST_F(ApplicationRigctl, IsOffUntilTheSettingsTurnItOn) {
    EXPECT_FALSE(application->rigctlServer().isListening());
    EXPECT_TRUE(statusText().isEmpty());
    EXPECT_FALSE(accepts(firstPort));

    settings.setRigctlServerEnabled(true);
    EXPECT_EQ(statusText(), noClients);
    EXPECT_TRUE(accepts(firstPort));
}

TEST_F(ApplicationRigctl, StartsOnTheStoredSettings) {
    application.reset();
    settings.setRigctlServerEnabled(true);
    make().start();
    EXPECT_EQ(statusText(), noClients);
    EXPECT_TRUE(accepts(firstPort));
    EXPECT_FALSE(application->rigctlServer().allowsEveryLocalUser());

    application.reset();
    settings.setRigctlAllowsEveryLocalUser(true);
    make().start();
    EXPECT_TRUE(application->rigctlServer().allowsEveryLocalUser());
}

struct ChangeCase {
    const char *name;
    std::function<void(ApplicationRigctl &)> change;
    bool listensOnFirst;
    bool listensOnSecond;
    QString statusText;
};

void PrintTo(const ChangeCase &c, std::ostream *out) {
    *out << c.name;
}

class ApplicationRigctlChange : public ApplicationRigctl,
                                public ::testing::WithParamInterface<ChangeCase> {};

// Every change restarts or closes the server, and a restart is a new server: the programs that
// were connected must connect again, and what they keyed is unkeyed.
TEST_P(ApplicationRigctlChange, RestartsOrClosesTheServerAndDropsItsClients) {
    const auto &c = GetParam();
    auto client = turnOnWithAClient();
    c.change(*this);
    EXPECT_EQ(statusText(), c.statusText);
    EXPECT_TRUE(isDropped(*client));
    EXPECT_EQ(accepts(firstPort), c.listensOnFirst);
    EXPECT_EQ(accepts(secondPort), c.listensOnSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ApplicationRigctlChange,
    ::testing::Values(
        ChangeCase{"turned_off",
                   [](ApplicationRigctl &t) { t.settings.setRigctlServerEnabled(false); }, false,
                   false, QString()},
        ChangeCase{"port_changed",
                   [](ApplicationRigctl &t) { t.settings.setRigctlServerPort(t.secondPort); },
                   false, true, noClients},
        ChangeCase{"all_interfaces",
                   [](ApplicationRigctl &t) { t.settings.setRigctlListensOnAllInterfaces(true); },
                   true, false, noClients},
        // A restart either way, so that turning it off again drops the other users' programs.
        ChangeCase{"every_local_user",
                   [](ApplicationRigctl &t) {
                       t.settings.setRigctlAllowsEveryLocalUser(true);
                       EXPECT_TRUE(t.application->rigctlServer().allowsEveryLocalUser());
                   },
                   true, false, noClients}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ApplicationRigctl, TheWindowCountsTheConnectedPrograms) {
    auto first = turnOnWithAClient();
    auto second = connectTo(firstPort);
    ASSERT_TRUE(spinUntil([&] { return clients() == 2; }));
    EXPECT_EQ(statusText(), QStringLiteral("2 programs connected over rigctl"));
    first->disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return clients() == 1; }));
    EXPECT_EQ(statusText(), oneClient);
}

TEST_F(ApplicationRigctl, ATakenPortIsShownAsTheReasonTheServerIsOff) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, secondPort));
    settings.setRigctlServerPort(secondPort);
    settings.setRigctlServerEnabled(true);
    EXPECT_FALSE(application->rigctlServer().isListening());
    const QString prefix = QStringLiteral("The rigctl server is off: port %1: ").arg(secondPort);
    EXPECT_TRUE(statusText().startsWith(prefix)) << statusText().toStdString();
    EXPECT_GT(statusText().size(), prefix.size()) << "without the reason";

    // Another port is tried at once.
    settings.setRigctlServerPort(firstPort);
    EXPECT_EQ(statusText(), noClients);
    EXPECT_TRUE(accepts(firstPort));
}

struct RigctlQuitCase {
    const char *name;
    std::function<void(ApplicationRigctl &)> ask;
};

void PrintTo(const RigctlQuitCase &c, std::ostream *out) {
    *out << c.name;
}

class ApplicationRigctlQuit : public ApplicationRigctl,
                              public ::testing::WithParamInterface<RigctlQuitCase> {};

// No program keys the radio while it shuts down.
TEST_P(ApplicationRigctlQuit, ClosesTheServer) {
    auto client = turnOnWithAClient();
    GetParam().ask(*this);
    ASSERT_TRUE(spinUntil([&] { return !exits.empty(); }, 5s));
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_FALSE(application->rigctlServer().isListening());
    EXPECT_TRUE(isDropped(*client));
    EXPECT_FALSE(accepts(firstPort));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ApplicationRigctlQuit,
    ::testing::Values(RigctlQuitCase{"quit_action",
                                     [](ApplicationRigctl &t) {
                                         t.window().quitAction().trigger();
                                     }},
                      RigctlQuitCase{"SIGTERM", [](ApplicationRigctl &) { ::raise(SIGTERM); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::testing
