/*
 * Runs the complete simulator in real time and mostly talks to it as a controller would, through
 * its pseudo-terminal; one test starts the LAN side instead. `start` returns an error message, or
 * nothing on success, which is why success is written as ASSERT_FALSE. A test then opens the
 * serial path or its link with PtyClient, sends frames and looks at the answers, at `snapshot` or
 * at what a listener heard. The simulator works on its own thread, so tests wait for an answer,
 * poll the snapshot or wait on a condition variable before they check a result.
 */
#include "PtyClient.h"

#include "radiosim/RadioSimulator.h"

#include "protocol/BCD.h"
#include "support/EventLoop.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::sim::testing {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;

constexpr std::uint8_t radio = 0xA4; // the IC-705's default address

// Without the LAN side, the tests of the serial line need no UDP ports.
SimulatorOptions serialOnly() {
    SimulatorOptions options;
    options.lan = false;
    return options;
}

// Checking the sender matters because the line echoes requests: the echo of a 0x03 request has the
// same command byte as its answer but comes from the controller's address.
bool isCommand(const CIVFrame &frame, std::uint8_t command) {
    return frame.from == radio && frame.command == command;
}

TEST(SerialSide, EchoesEachFrameBeforeItsAnswerAtAnyBaudRate) {
    for (const bool echo : {true, false}) {
        for (const int baud : {9600, 115'200}) {
            auto options = serialOnly();
            options.serialLine.echo = echo;
            RadioSimulator simulator(options);
            ASSERT_FALSE(simulator.start());
            PtyClient client(simulator.serialPath(), baud);
            ASSERT_TRUE(client.isOpen());
            for (const std::uint8_t command : {0x03, 0x19}) {
                // Command 0x19 needs the sub-command 0x00, while 0x03 is sent without a payload.
                const Bytes payload = command == 0x19 ? Bytes{0x00} : Bytes{};
                client.send(encodeFrame(radio, command, payload));
                const auto got = client.frames(echo ? 2 : 1);
                // `frames` returns fewer frames when time runs out, so the size has to be checked
                // before the first and last are used.
                ASSERT_EQ(got.size(), echo ? 2u : 1u) << "baud " << baud;
                if (echo) {
                    EXPECT_EQ(got[0], (CIVFrame{radio, controllerAddress, command, payload}));
                }
                EXPECT_TRUE(isCommand(got.back(), command)) << "echo " << echo << " baud " << baud;
            }
        }
    }
}

// Exclusive use of the line ends with the last close, as on a real serial device: an
// unprivileged controller can connect again. Runs as an unprivileged user in a child process
// when the test runs as root (root ignores exclusive use).
int reconnectAsUnprivileged(const QByteArray &path) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int first = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Each failing step has its own number, because a child process reports back only through its
    // exit status.
    if (first < 0)
        return 10;
    ::ioctl(first, TIOCEXCL);
    const int meanwhile = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (meanwhile >= 0)
        return 11; // exclusive use did not hold while the first was open
    ::close(first);
    for (int attempt = 0; attempt < 300; ++attempt) { // up to 3 s for the simulator to notice
        const int again = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (again >= 0) {
            ::close(again);
            return 0;
        }
        ::usleep(10'000);
    }
    // The line was still refused after 300 attempts 10 ms apart.
    return 12;
}

TEST(SerialSide, AnotherControllerCanOpenTheLineOnceTheFirstHasClosed) {
    RadioSimulator simulator(serialOnly());
    ASSERT_FALSE(simulator.start());
    // The path is encoded before the fork, so that the child is left with little more than system
    // calls. Only the forking thread lives on in the child, and a lock held by another thread
    // would never be released there.
    const auto path = QFile::encodeName(simulator.serialPath());
    int result = -1;
    if (::geteuid() != 0) {
        result = reconnectAsUnprivileged(path);
    } else {
        constexpr uid_t nobody = 65534;
        // The terminal is handed to the unprivileged user first; otherwise file permissions could
        // refuse the open before exclusive use comes into it.
        ASSERT_EQ(::chown(path.constData(), nobody, nobody), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The group is changed before the user, since a process that has given up root can no
        // longer change its group. `_exit` skips destructors and exit handlers, which belong to
        // the parent and its running simulator.
        if (child == 0)
            ::_exit(::setgid(nobody) == 0 && ::setuid(nobody) == 0 ? reconnectAsUnprivileged(path)
                                                                   : 13);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal gives -1, which none of the steps returns.
        result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    EXPECT_EQ(result, 0);
    // The kernel merges two opens that the simulator has not read yet into one event, so a busy
    // machine may count one; the refused open must never count.
    const auto opens = simulator.snapshot().serial.opens;
    // Two opens succeed, the first and the one after its close, so two is the upper limit.
    EXPECT_GE(opens, 1);
    EXPECT_LE(opens, 2) << "the refused open is not one";
}

// Two opens in quick succession reach the simulator as one notice more often than not; the
// second controller closing must not leave the first unanswered. Repeated, so that the merge
// happens in some round whatever the timing.
TEST(SerialSide, AControllerStaysAnsweredWhenAnotherOpenerOfTheLineCloses) {
    RadioSimulator simulator(serialOnly());
    ASSERT_FALSE(simulator.start());
    const auto path = QFile::encodeName(simulator.serialPath());
    for (int round = 0; round < 20; ++round) {
        // This open has to come first, because PtyClient takes the line for itself and an
        // unprivileged second open would then be refused. Both are open for a moment before this
        // one closes.
        const int other = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(other, 0);
        PtyClient client(simulator.serialPath());
        ASSERT_TRUE(client.isOpen());
        ::close(other);
        // The request goes out right after the other descriptor closes, when the simulator may
        // still be dealing with that close.
        client.send(encodeFrame(radio, 0x03, {}));
        EXPECT_TRUE(client.next([](const CIVFrame &frame) { return isCommand(frame, 0x03); }))
            << "round " << round;
    }
}

// A controller that unkeys and closes at once: the radio must still see the unkey.
TEST(SerialSide, WhatAControllerWroteJustBeforeClosingIsCarriedOut) {
    RadioSimulator simulator(serialOnly());
    ASSERT_FALSE(simulator.start());
    for (int round = 0; round < 20; ++round) {
        // The mode alternates so that the value waited for is never the one the previous round
        // left behind.
        const std::uint8_t mode = round % 2 == 0 ? 0x00 : 0x01; // LSB, USB
        {
            // The inner block ends this client's life straight after the last send, without
            // reading any answer. The burst uses modes 2 to 5 only (`frame % 4 + 2`), so LSB or
            // USB can come from nothing but the final frame.
            PtyClient client(simulator.serialPath());
            ASSERT_TRUE(client.isOpen());
            // A burst, so that the close comes while the simulator is still busy with it.
            for (int frame = 0; frame < 8; ++frame)
                client.send(encodeFrame(radio, 0x06, Bytes{std::uint8_t(frame % 4 + 2), 0x01}));
            client.send(encodeFrame(radio, 0x06, Bytes{mode, 0x01}));
        }
        // No controller is left to receive an answer, so the snapshot is polled instead.
        ASSERT_TRUE(spinUntil([&] { return simulator.snapshot().state.modeCode == mode; }))
            << "round " << round;
    }
}

TEST(SerialSide, HangUpEndsTheLineAndTakesTheLinkAway) {
    QTemporaryDir directory;
    auto options = serialOnly();
    options.serialLine.linkPath = directory.filePath("radio");
    // The short delay leaves room for one answered request, which shows that the line worked
    // before it ended.
    options.serialLine.hangUpAfterSeconds = 0.3;
    RadioSimulator simulator(options);
    ASSERT_FALSE(simulator.start());
    PtyClient client(options.serialLine.linkPath);
    ASSERT_TRUE(client.isOpen());
    client.send(encodeFrame(radio, 0x03));
    EXPECT_TRUE(client.next([](const CIVFrame &f) { return isCommand(f, 0x03); }));
    EXPECT_TRUE(client.waitForHangUp());
    const auto snapshot = simulator.snapshot();
    // Nothing here calls `stop`: the hang-up alone has to close the line, log its one event and
    // remove the link.
    EXPECT_FALSE(snapshot.serialOpen);
    EXPECT_EQ(snapshot.eventLog, std::vector<std::string>{"Serial line hung up (fault)"});
    EXPECT_FALSE(QFileInfo(options.serialLine.linkPath).isSymLink());
}

TEST(SerialSide, LostBytesNeverReachTheRadio) {
    auto options = serialOnly();
    options.serialLine.dropProbability = 1.0;
    RadioSimulator simulator(options);
    ASSERT_FALSE(simulator.start());
    PtyClient client(simulator.serialPath());
    const auto request = encodeFrame(radio, 0x03);
    client.send(request);
    const auto size = static_cast<std::int64_t>(request.size());
    // Received bytes are counted before any are dropped, so the counter reaches the full size
    // although all are lost. For this request that is 6 bytes: FE FE A4 E0 03 FD. Without the
    // wait, an empty command log might only mean that nothing had been read yet.
    ASSERT_TRUE(spinUntil([&] { return simulator.snapshot().serial.bytesReceived == size; }));
    const auto snapshot = simulator.snapshot();
    EXPECT_EQ(snapshot.serial.bytesDropped, size);
    EXPECT_TRUE(snapshot.commandLog.empty());
}

TEST(RadioSimulator, SetsOverTheLineShowInTheSnapshotAndScopeSweepsArriveWhole) {
    QTemporaryDir directory;
    auto options = serialOnly();
    options.serialLine.linkPath = directory.filePath("radio");
    RadioSimulator simulator(options);
    ASSERT_FALSE(simulator.start());
    EXPECT_EQ(QFileInfo(options.serialLine.linkPath).symLinkTarget(), simulator.serialPath());
    PtyClient client(options.serialLine.linkPath);

    const auto set = encodeFrame(radio, 0x05, bcdLittleEndian(7'074'000, 5));
    client.send(set);
    // The FB shows that the set has been carried out, so the snapshot taken next must contain it.
    ASSERT_TRUE(client.next([](const CIVFrame &f) { return isCommand(f, 0xFB); }));
    auto snapshot = simulator.snapshot();
    EXPECT_EQ(snapshot.state.frequency, 7'074'000);
    ASSERT_EQ(snapshot.commandLog.size(), 1u);
    EXPECT_EQ(snapshot.commandLog[0].command, 0x05);

    // Switches on the scope output; from here on sweep frames arrive without further requests.
    client.send(encodeFrame(radio, 0x27, Bytes{0x11, 0x01}));
    // Finds the start of a sweep: sub-command 0x00 with part number 1 in the third byte. The size
    // is tested first, because shorter 0x27 payloads would be indexed past their end.
    const auto first = client.next([](const CIVFrame &f) {
        return isCommand(f, 0x27) && f.payload.size() > 2 && f.payload[0] == 0x00 &&
               f.payload[2] == 0x01;
    });
    ASSERT_TRUE(first);
    const auto rest = client.frames(10);
    ASSERT_EQ(rest.size(), 10u);
    std::size_t points = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // The part number is in decimal digits, so the last of these ten frames carries 0x11 for
        // part 11. With i = 0 the expected part is 2, with i = 9 it is 11; a lost or swapped part
        // breaks the sequence.
        EXPECT_EQ(bcdByteValue(rest[i].payload[2]), static_cast<std::int64_t>(i + 2));
        // The first four payload bytes are not points of the sweep, so they are left out of the
        // sum.
        points += rest[i].payload.size() - 4;
    }
    EXPECT_EQ(points, 475u);

    simulator.stop();
    EXPECT_FALSE(QFileInfo(options.serialLine.linkPath).isSymLink());
    EXPECT_EQ(simulator.snapshot().state.frequency, 7'074'000) << "the last snapshot stays";
}

TEST(RadioSimulator, FrontPanelChangeReachesTheControllerAsTransceive) {
    RadioSimulator simulator(serialOnly());
    ASSERT_FALSE(simulator.start());
    PtyClient client(simulator.serialPath());
    EXPECT_TRUE(simulator.frontPanel({RadioStateField::frequency, 3'573'000}));
    // The client has sent nothing, so this frame can only be the report of the front-panel change.
    const auto report = client.next([](const CIVFrame &f) { return isCommand(f, 0x00); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->to, broadcastAddress);
    EXPECT_EQ(decodeBCDLittleEndian(report->payload), 3'573'000);
    // A meter reading is not something the front panel can set.
    EXPECT_FALSE(simulator.frontPanel({RadioStateField::powerMeter, 10}));
}

TEST(RadioSimulator, EventsReachTheListenerAsTheyHappen) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> heard;
    RadioSimulator simulator(serialOnly());
    // The listener uses the three locals above by reference. They are declared before the
    // simulator and therefore outlive it, and the listener is set before `start` so that no event
    // is missed.
    simulator.setEventListener([&](const std::string &line) {
        std::lock_guard lock(mutex);
        heard.push_back(line);
        changed.notify_all();
    });
    ASSERT_FALSE(simulator.start());
    PtyClient client(simulator.serialPath());
    client.send(encodeFrame(radio, 0x06, Bytes{0x04, 0x01})); // RTTY
    // Keying in RTTY is refused, and that refusal is the event the test waits for.
    client.send(encodeFrame(radio, 0x1C, Bytes{0x00, 0x01}));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 3s, [&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0], "Transmit refused: RTTY is not keyed from CI-V");
    // The lock is given up before the snapshot is requested, so that a listener waiting for it
    // cannot hold up the simulator.
    lock.unlock();
    EXPECT_EQ(simulator.snapshot().eventLog, heard);
}

TEST(RadioSimulator, EachCommandReachesTheCommandListenerWithTheStateItLeft) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::uint8_t, std::optional<std::int64_t>>> heard;
    RadioSimulator simulator(serialOnly());
    // The state passed in already includes the command's effect: the entry for the 0x05 set holds
    // the new frequency.
    simulator.setCommandListener([&](const CIVFrame &frame, const RadioState &state) {
        std::lock_guard lock(mutex);
        heard.emplace_back(frame.command, state.frequency);
        changed.notify_all();
    });
    ASSERT_FALSE(simulator.start());
    PtyClient client(simulator.serialPath());
    client.send(encodeFrame(radio, 0x05, bcdLittleEndian(7'074'000, 5)));
    client.send(encodeFrame(0x42, 0x03)); // for another radio: not a command of this one
    client.send(encodeFrame(radio, 0x03));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 3s, [&] { return heard.size() >= 2; }));
    // The frame for 0x42 has the same command byte as the last request, so `heard[1]` alone could
    // not tell them apart. The counts do: had that frame been taken as a command, the log would
    // hold three.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(std::uint8_t{0x05}, std::optional<std::int64_t>(7'074'000)));
    EXPECT_EQ(heard[1].first, 0x03);
    lock.unlock();
    EXPECT_EQ(simulator.snapshot().commandLog.size(), 2u);
}

TEST(RadioSimulator, StartFailsWithAMessageAndRunsNothing) {
    QTemporaryDir directory;
    // An ordinary file already sits where the link should go, which makes `start` fail.
    const auto occupied = directory.filePath("occupied");
    QFile file(occupied);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto options = serialOnly();
    options.serialLine.linkPath = occupied;
    RadioSimulator simulator(options);
    const auto error = simulator.start();
    ASSERT_TRUE(error);
    // The message has to name the path, so that the user can tell what is in the way.
    EXPECT_TRUE(error->contains(occupied));
    EXPECT_FALSE(simulator.isRunning());
    EXPECT_TRUE(QFileInfo(occupied).isFile()) << "left alone";
}

TEST(RadioSimulator, LanSideStartsOnFreePortsWhenBuilt) {
    SimulatorOptions options;
    options.serial = false;
    // Port 0 lets the system pick free ports; the simulator must then report the ones it got, not
    // the zeros it was given.
    options.network.controlPort = options.network.civPort = options.network.audioPort = 0;
    RadioSimulator simulator(options);
    const auto error = simulator.start();
    // The message is only evaluated when the assertion fails, so an empty `error` is never
    // dereferenced.
    ASSERT_FALSE(error) << error->toStdString();
    EXPECT_NE(simulator.controlPort(), 0);
    EXPECT_NE(simulator.civPort(), 0);
    EXPECT_NE(simulator.audioPort(), 0);
}

} // namespace
} // namespace orvane::sim::testing
