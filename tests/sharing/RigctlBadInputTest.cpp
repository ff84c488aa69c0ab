// What the server does with clients that misbehave: overlong lines, binary garbage, silence,
// a crowd connecting and leaving, and commands while the radio is away. It keeps serving the
// others and never keys the radio.

#include "session/AudioSession.h"
#include "sharing/RigctlServer.h"

#include <QTcpSocket>

namespace orvane::sim {
namespace {

// The server runs on the session's own controller, and each test gets a fresh one on a port that
// is read back through `server.port()`.
class RigctlBadInput : public AudioSession {
protected:
    void SetUp() override { ASSERT_EQ(server.listen(0, false), std::nullopt); }

    // The server goes first, while the controller it was built on is still up; the session's
    // teardown follows.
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

    /// Sends one line and returns the answer up to and including `lines` lines.
    std::string ask(QTcpSocket &socket, const std::string &line, int lines = 1) {
        // The newline that ends a command is added here, so callers pass the line without it.
        const auto bytes = line + "\n";
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
        std::string answer;
        // The outcome is not checked: if the wait runs out, the part that came is returned and the
        // caller's comparison shows it.
        realTimeUntil([&] {
            answer += socket.readAll().toStdString();
            return std::count(answer.begin(), answer.end(), '\n') >= lines;
        });
        return answer;
    }

    // Declared in the derived class, so it is destroyed before the base's controller that it was
    // given.
    RigctlServer server{controller};
};

TEST_F(RigctlBadInput, CommandsWhileTheRadioIsDisconnectedAreRejectedAtOnce) {
    auto socket = open();
    EXPECT_EQ(ask(*socket, "f"), "RPRT -9\n");
    EXPECT_EQ(ask(*socket, "T 1"), "RPRT -9\n");
    // The power status is answered even now, with 0, since it tells whether the radio is there.
    EXPECT_EQ(ask(*socket, "\\get_powerstat"), "0\n");
    for (const char *line : {"S 1 VFOB", "I 14076000", "X PKTUSB 3000", "s", "i", "x", "V VFOB",
                             "J 100", "U RIT 1", "b CQ"})
        EXPECT_EQ(ask(*socket, line), "RPRT -9\n") << line;
    EXPECT_FALSE(controller.isTransmitRequested());
}

TEST_F(RigctlBadInput, AnOverlongLineClosesThatClientOnlyAndGarbageIsAnswered) {
    connectOver(Link::serial);
    auto quiet = open();
    auto flooding = open();
    auto other = open();
    ASSERT_TRUE(realTimeUntil([&] { return server.clientCount() == 3; }));

    // The length is given because the text holds a zero byte, where a plain C string would end.
    const QByteArray garbage("\x01\xff\x80 T\x00 1 \x1b[2J\xfe", 14);
    EXPECT_EQ(ask(*other, garbage.toStdString()), "RPRT -4\n");

    // One MiB without a newline, made of the letter that keys, so that a server acting on part of
    // a line would show up as a transmission.
    const QByteArray line(1 << 20, 'T');
    flooding->write(line);
    EXPECT_TRUE(
        realTimeUntil([&] { return flooding->state() == QTcpSocket::UnconnectedState; }, 20'000));
    EXPECT_TRUE(realTimeUntil([&] { return server.clientCount() == 2; }));

    EXPECT_EQ(ask(*other, "t"), "0\n");
    EXPECT_EQ(quiet->state(), QTcpSocket::ConnectedState);
    // Gives a key that had slipped through time to reach the simulated radio before looking.
    passVirtualTime(1s);
    EXPECT_FALSE(simulator->snapshot().state.isTransmitting);
    EXPECT_FALSE(controller.isTransmitRequested());
}

// Answers pile up for a client that asks and never reads; past a bound it is let go.
TEST_F(RigctlBadInput, AClientThatNeverReadsItsAnswersIsDisconnected) {
    auto greedy = open();
    auto other = open();
    ASSERT_TRUE(realTimeUntil([&] { return server.clientCount() == 2; }));
    QByteArray asks;
    for (int i = 0; i < 40'000; ++i)
        asks += "\\dump_caps\n";
    // With one byte of buffer the client's socket stops taking data, so the answers to 40,000
    // questions (440,000 bytes of them) back up on the server's side.
    greedy->setReadBufferSize(1);
    greedy->write(asks);
    EXPECT_TRUE(realTimeUntil([&] { return server.clientCount() == 1; }, 20'000));
    EXPECT_EQ(ask(*other, "\\get_powerstat"), "0\n");
}

TEST_F(RigctlBadInput, AHundredClientsComingAndGoingLeaveTheServerServing) {
    connectOver(Link::serial);
    for (int i = 0; i < 100; ++i) {
        auto socket = open();
        // Every other client leaves one whole command and the start of a key command without its
        // newline, then drops the connection at once.
        if (i % 2)
            socket->write("f\nT");
        socket->abort();
    }
    EXPECT_TRUE(realTimeUntil([&] { return server.clientCount() == 0; }));
    auto socket = open();
    const auto answer = ask(*socket, "f");
    // If the frequency were unknown this would expect 0 while the server rejects the question, so
    // the test also needs a reported one.
    EXPECT_EQ(answer, std::to_string(controller.state().frequency.value_or(0)) + "\n");
    EXPECT_FALSE(controller.isTransmitRequested());
}

} // namespace
} // namespace orvane::sim
