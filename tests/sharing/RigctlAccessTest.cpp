// Who the server serves and for how long: programs of other users of this computer, a key that
// only its program (or the operator, or the program's end) releases, the connection limit that
// makes room instead of locking everyone out, and the answers a client gets before an overlong
// line ends it.

#include "session/AudioSession.h"
#include "sharing/RigctlServer.h"
#include "support/TestProcess.h"

#include <QStandardPaths>
#include <QTcpSocket>

#include <unistd.h>

namespace orvane::sim {
namespace {

using testing::TestProcess;

class RigctlAccess : public AudioSession {
protected:
    void SetUp() override { ASSERT_EQ(server.listen(0, false), std::nullopt); }

    void TearDown() override {
        server.close();
        AudioSession::TearDown();
    }

    std::unique_ptr<QTcpSocket> open() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(realTimeUntil([&] { return socket->state() == QTcpSocket::ConnectedState; }));
        return socket;
    }

    /// Sends the lines and returns the answer once it holds `lines` lines.
    std::string ask(QTcpSocket &socket, const std::string &sent, int lines = 1) {
        socket.write(sent.data(), static_cast<qint64>(sent.size()));
        std::string answer;
        realTimeUntil([&] {
            answer += socket.readAll().toStdString();
            return std::count(answer.begin(), answer.end(), '\n') >= lines;
        });
        return answer;
    }

    /// A client run as the user nobody: what the server answered its line, empty when it was
    /// turned away.
    std::string askAsNobody(const char *line) {
        TestProcess client;
        const auto script =
            QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 || exit 3; printf '%2\\n' >&3; "
                           "read -r -t 5 answer <&3; printf 'answer:%s' \"$answer\"")
                .arg(server.port())
                .arg(QString::fromLatin1(line));
        client.start(QStringLiteral("setpriv"),
                     {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups"), QStringLiteral("bash"),
                      QStringLiteral("-c"), script});
        EXPECT_TRUE(realTimeUntil([&] { return client.state() == TestProcess::NotRunning; }));
        const auto out = client.readAllStandardOutput().toStdString();
        EXPECT_EQ(out.rfind("answer:", 0), 0U)
            << out << client.readAllStandardError().toStdString();
        return out.size() > 7 ? out.substr(7) : std::string();
    }

    RigctlServer server{controller};
};

TEST_F(RigctlAccess, AnotherUsersProgramIsTurnedAwayUnlessEveryUserIsAllowed) {
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "running a client as another user needs root and setpriv";
    EXPECT_EQ(askAsNobody("\\\\chk_vfo"), "");
    EXPECT_EQ(server.clientCount(), 0);

    server.setAllowsEveryLocalUser(true);
    EXPECT_EQ(askAsNobody("\\\\chk_vfo"), "0");
    EXPECT_TRUE(realTimeUntil([&] { return server.clientCount() == 0; }));
}

// A program's "T 0" dropped the key another program held, mid-transmission.
TEST_F(RigctlAccess, AKeyIsReleasedOnlyByItsProgramTheOperatorOrThatProgramsEnd) {
    connectOver(Link::serial);
    auto keyer = open();
    auto other = open();
    ASSERT_EQ(ask(*keyer, "F 14074000\nM PKTUSB 2400\n", 2), "RPRT 0\nRPRT 0\n");
    ASSERT_TRUE(virtualTimeUntil([&] {
        const auto state = simulator->snapshot().state;
        return state.frequency == 14'074'000 && state.dataMode == 1;
    }));
    keyer->write("T 1\n");
    std::string keyed;
    ASSERT_TRUE(virtualTimeUntil([&] {
        keyed += keyer->readAll().toStdString();
        return keyed == "RPRT 0\n";
    })) << keyed;

    EXPECT_EQ(ask(*other, "T 0\n"), "RPRT 0\n");
    passVirtualTime(1s);
    EXPECT_TRUE(simulator->snapshot().state.isTransmitting);
    EXPECT_EQ(ask(*other, "t\n"), "1\n");
    other->abort();
    ASSERT_TRUE(realTimeUntil([&] { return server.clientCount() == 1; }));
    passVirtualTime(1s);
    EXPECT_TRUE(simulator->snapshot().state.isTransmitting) << "the other program's end";

    EXPECT_EQ(ask(*keyer, "T 0\n"), "RPRT 0\n");
    ASSERT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));

    // The operator's own key is the operator's to release.
    passVirtualTime(RadioController::rekeyPause);
    keyAndWait();
    EXPECT_EQ(ask(*keyer, "T 0\n"), "RPRT 0\n");
    passVirtualTime(1s);
    EXPECT_TRUE(simulator->snapshot().state.isTransmitting);
    controller.stopTransmit();
    EXPECT_TRUE(virtualTimeUntil([&] { return !simulator->snapshot().state.isTransmitting; }));
}

// Sixty-four programs that connected and went quiet locked every other program out.
TEST_F(RigctlAccess, AtTheLimitTheLongestIdleClientMakesRoom) {
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < RigctlServer::maxClients; ++i) {
        idle.push_back(open());
        ASSERT_TRUE(realTimeUntil([&] { return server.clientCount() == i + 1; })) << i;
    }
    // The first to come is the latest to speak: the second is now the longest idle.
    EXPECT_EQ(ask(*idle[0], "\\chk_vfo\n"), "0\n");

    auto newcomer = open();
    EXPECT_EQ(ask(*newcomer, "\\chk_vfo\n"), "0\n");
    EXPECT_TRUE(realTimeUntil([&] { return idle[1]->state() == QTcpSocket::UnconnectedState; }));
    EXPECT_EQ(server.clientCount(), RigctlServer::maxClients);
    EXPECT_EQ(idle[0]->state(), QTcpSocket::ConnectedState);
    EXPECT_EQ(idle[2]->state(), QTcpSocket::ConnectedState);
    EXPECT_EQ(ask(*idle[0], "\\chk_vfo\n"), "0\n");
}

TEST_F(RigctlAccess, AnOverlongLineEndsTheClientAfterTheAnswersBeforeIt) {
    auto socket = open();
    const std::string sent = "\\chk_vfo\n\\get_powerstat\n" + std::string(8'000, 'x');
    socket->write(sent.data(), static_cast<qint64>(sent.size()));
    std::string answer;
    EXPECT_TRUE(realTimeUntil([&] {
        answer += socket->readAll().toStdString();
        return socket->state() == QTcpSocket::UnconnectedState;
    }));
    answer += socket->readAll().toStdString();
    EXPECT_EQ(answer, "0\n0\n");
    EXPECT_EQ(server.clientCount(), 0);
}

} // namespace
} // namespace orvane::sim
