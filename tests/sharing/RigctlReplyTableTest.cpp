// The server's answers beside those of Hamlib's own rigctld for the same radio: rigctld 4.5.4
// with its IC-7300 backend (-m 3073) on the simulator's pseudo-terminal, sent the same lines in
// the same order on a fresh simulated IC-7300. The answers asserted are ours; rigctld's stand
// beside them, with the reason where the two differ.

#include "session/AudioSession.h"
#include "sharing/RigctlServer.h"

#include <QTcpSocket>

namespace orvane::sim {
namespace {

struct Row {
    const char *line;
    const char *ours;
    /// What rigctld answered; null where it answered the same.
    const char *rigctld = nullptr;
    const char *why = nullptr;
};

// In order: each row starts from where the rows before it left the radio.
const Row rows[] = {
    {"F 14074000", "RPRT 0\n"},
    {"M USB 2400", "RPRT 0\n"},
    {"f", "14074000\n"},
    {"m", "USB\n2400\n"},
    {"v", "VFOA\n", "RPRT -11\n",
     "its IC-7300 backend has no VFO read; ours reports the VFO it selected"},
    {"S 1 VFOB", "RPRT 0\n"},
    {"s", "1\nVFOB\n"},
    {"I 14076000", "RPRT 0\n"},
    {"i", "14076000\n"},
    {"X PKTUSB 3000", "RPRT 0\n"},
    {"x", "PKTUSB\n3000\n", "USB\n3000\n",
     "rigctld switched the data mode of the receive VFO, not the transmit VFO's"},
    {"+\\get_split_mode", "get_split_mode:\nTX Mode: PKTUSB\nTX Passband: 3000\nRPRT 0\n",
     "get_split_mode:\nTX Mode: USB\nTX Passband: 3000\nRPRT 0\n", "as for x"},
    {"\\get_vfo_info VFOB", "14076000\nPKTUSB\n3000\n1\n0\n", "14076000\nUSB\n3000\n1\n0\n",
     "as for x"},
    {"V VFOB", "RPRT 0\n"},
    {"f", "14076000\n"},
    {"V VFOA", "RPRT 0\n"},
    {"f", "14074000\n"},
    {"V Sub", "RPRT 0\n"},
    {"f", "14076000\n"},
    {"V Main", "RPRT 0\n"},
    {"f", "14074000\n"},
    {"I 999999999", "RPRT -9\n"},
    {"S 0 VFOA", "RPRT 0\n"},
    {"s", "0\nVFOA\n"},
    {"J 500", "RPRT 0\n"},
    {"j", "500\n"},
    {"U RIT 1", "RPRT 0\n"},
    {"u RIT", "1\n"},
    {"Z -300", "RPRT 0\n"},
    {"z", "-300\n"},
    {"U XIT 1", "RPRT 0\n"},
    {"u XIT", "1\n"},
    {"U XIT 0", "RPRT 0\n"},
    {"U RIT 0", "RPRT 0\n"},
    {"L KEYSPD 20", "RPRT 0\n"},
    {"l KEYSPD", "20\n"},
    {"L CWPITCH 600", "RPRT 0\n"},
    {"l CWPITCH", "601\n"},
    {"L SQL 0.5", "RPRT 0\n"},
    {"l SQL", "0.501961\n", "0.498039\n",
     "rigctld cuts 127.5 to 127; ours rounds to 128, as the AF and RF levels always have"},
    {"U NB 1", "RPRT 0\n"},
    {"u NB", "1\n"},
    {"U NB 0", "RPRT 0\n"},
    {"L NR 0.4", "RPRT 0\n"},
    {"l NR", "0.400000\n"},
    {"L MICGAIN 0.5", "RPRT 0\n"},
    {"l MICGAIN", "0.501961\n", "0.498039\n", "as for SQL"},
    {"L COMP 0.2", "RPRT 0\n"},
    {"l COMP", "0.200000\n"},
    {"L PBT_IN 0", "RPRT 0\n"},
    {"l PBT_IN", "0.000000\n"},
    {"L NOTCHF 200", "RPRT 0\n", "RPRT -11\n",
     "its IC-7300 backend offers the notch only as NOTCHF_RAW; ours takes the same 0...255"},
    {"l NOTCHF", "200\n", "RPRT -1\n", "as for L NOTCHF"},
    {"U FBKIN 1", "RPRT 0\n"},
    {"u FBKIN", "1\n"},
    {"u SBKIN", "0\n", "2\n", "rigctld gives the radio's break-in value, not whether semi is on"},
    {"U SBKIN 0", "RPRT 0\n"},
    {"U TUNER 0", "RPRT 0\n"},
    {"u TUNER", "0\n"},
    {"U VOX 1", "RPRT -9\n", "RPRT 0\n",
     "VOX would key the transmitter on any sound in the room: a program may only turn it off"},
    {"G CPY", "RPRT 0\n"},
    {"G XCHG", "RPRT 0\n"},
    {"f", "14074000\n"},
    {"G XCHG", "RPRT 0\n"},
    {"b CQ", "RPRT -9\n"},
    {"\\stop_morse", "RPRT 0\n"},
};

class RigctlReplyTable : public AudioSession {
protected:
    void SetUp() override {
        connectOver(Link::serial);
        ASSERT_EQ(server.listen(0, false), std::nullopt);
    }
    void TearDown() override {
        server.close();
        AudioSession::TearDown();
    }
    RigctlServer server{controller};
};

TEST_F(RigctlReplyTable, OurAnswersToTheLinesRigctldWasSent) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(realTimeUntil([&] { return socket.state() == QTcpSocket::ConnectedState; }));
    for (const auto &row : rows) {
        const std::string line = std::string(row.line) + "\n";
        socket.write(line.data(), static_cast<qint64>(line.size()));
        const std::string wanted = row.ours;
        std::string answer;
        realTimeUntil([&] {
            answer += socket.readAll().toStdString();
            return std::count(answer.begin(), answer.end(), '\n') >=
                   std::count(wanted.begin(), wanted.end(), '\n');
        });
        EXPECT_EQ(answer, wanted) << row.line;
        // The radio takes each change and reports it before the next line, as it had time to
        // for rigctld.
        passVirtualTime(250ms);
    }
}

} // namespace
} // namespace orvane::sim
