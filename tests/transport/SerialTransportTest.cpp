#include "transport/SerialTransport.h"

#include "PtyPair.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;
using test::PtyPair;

constexpr auto generous = 10s;

/// Runs `work`; ends the program with a message if it has not returned within `limit`, so that
/// a hang fails the test instead of stalling the run.
void returnsWithin(std::chrono::seconds limit, const std::function<void()> &work) {
    std::promise<void> done;
    std::thread watchdog([future = done.get_future(), limit] {
        if (future.wait_for(limit) == std::future_status::timeout) {
            std::fprintf(stderr, "did not return within %llds\n",
                         static_cast<long long>(limit.count()));
            std::_Exit(1);
        }
    });
    work();
    done.set_value();
    watchdog.join();
}

Bytes pattern(std::size_t size, std::uint8_t seed = 0) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) % 251);
    return bytes;
}

/// A transport with everything it delivered, and where it was delivered.
struct Link {
    explicit Link(const std::string &path, int baudRate = 115200,
                  std::chrono::milliseconds writePatience = SerialTransport::defaultWritePatience)
        : transport(std::make_unique<SerialTransport>(path, baudRate, writePatience)) {
        QObject::connect(transport.get(), &RadioTransport::incomingChunk,
                         [this](const Bytes &chunk) {
                             noteThread();
                             chunks.push_back(chunk);
                         });
        QObject::connect(transport.get(), &RadioTransport::incomingFinished, [this] {
            noteThread();
            ++finished;
        });
    }

    ~Link() { EXPECT_FALSE(deliveredOffGuiThread); }

    /// Opens and waits for the completion; records what was finished at that moment.
    OpenResult open() {
        std::optional<OpenResult> result;
        transport->open([this, &result](OpenResult r) {
            noteThread();
            result = std::move(r);
        });
        EXPECT_TRUE(spinUntil([&result] { return result.has_value(); }));
        return result.value_or(OpenResult::cancelled());
    }

    Bytes received() const {
        Bytes all;
        for (const auto &chunk : chunks)
            all.insert(all.end(), chunk.begin(), chunk.end());
        return all;
    }

    void noteThread() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            deliveredOffGuiThread = true;
    }

    std::unique_ptr<SerialTransport> transport;
    std::vector<Bytes> chunks;
    int finished = 0;
    bool deliveredOffGuiThread = false;
};

class SerialTransportTest : public ::testing::Test {
protected:
    PtyPair pty;
};

TEST_F(SerialTransportTest, BurstArrivesInOrderInChunksOfAtMostOneRead) {
    Link link(pty.slavePath());
    ASSERT_TRUE(link.open().isOpened());

    const Bytes burst = pattern(10'000);
    pty.writeToMaster(burst);
    ASSERT_TRUE(spinUntil([&] { return link.received().size() >= burst.size(); }));

    EXPECT_EQ(link.received(), burst);
    EXPECT_GE(link.chunks.size(), 3u);
    for (const auto &chunk : link.chunks) {
        EXPECT_FALSE(chunk.empty());
        EXPECT_LE(chunk.size(), 4096u);
    }
    EXPECT_EQ(link.finished, 0);
}

TEST_F(SerialTransportTest, MessagesLargerThanTheLineHoldsArriveWholeAndInOrder) {
    // More than the pseudo-terminal holds, so the writes must wait for room.
    const Bytes large = pattern(64 * 1024, 1);
    const Bytes next = pattern(100, 2);
    ASSERT_LT(PtyPair::capacity(), large.size());

    // Patient beyond any stall of a loaded machine between the line filling and this thread
    // seeing it: the order is what is tried here, the patience has a test of its own below.
    Link link(pty.slavePath(), 115200, std::chrono::minutes(1));
    ASSERT_TRUE(link.open().isOpened());
    link.transport->send(large);
    link.transport->send(next);

    // The far side reads nothing until the writer finds the line full, then reads.
    ASSERT_TRUE(spinUntil([&] { return pty.isFull(); }));
    Bytes expected = large;
    expected.insert(expected.end(), next.begin(), next.end());
    EXPECT_EQ(pty.readFromMaster(expected.size(), generous), expected);
}

TEST_F(SerialTransportTest, AMessageTheLineNeverTakesIsDroppedAndLaterWorkRuns) {
    // The far side never reads. Without a bound on the wait the close queued behind the write
    // would never run; the patience is short here so that the test is quick.
    Link link(pty.slavePath(), 115200, 50ms);
    ASSERT_TRUE(link.open().isOpened());
    link.transport->send(pattern(4 * PtyPair::capacity()));
    ASSERT_TRUE(pty.waitForMasterReadable(generous));
    link.transport->close();
    EXPECT_TRUE(spinUntil([&] { return link.finished == 1; }));
    EXPECT_EQ(pty.slaveOpenCount(), 1) << "only the pair's own descriptor";
}

TEST_F(SerialTransportTest, SendBeforeOpenIsDropped) {
    Link link(pty.slavePath());
    link.transport->send(pattern(10, 3));
    ASSERT_TRUE(link.open().isOpened());
    const Bytes frame = {0xFE, 0xFE, 0x94, 0xE0, 0x03, 0xFD};
    link.transport->send(frame);

    // What was sent before the open would have been written first.
    EXPECT_EQ(pty.readFromMaster(frame.size(), generous), frame);
}

TEST_F(SerialTransportTest, FarSideHangingUpEndsIncomingAndReleasesTheDevice) {
    Link link(pty.slavePath());
    ASSERT_TRUE(link.open().isOpened());
    EXPECT_EQ(pty.slaveOpenCount(), 2);

    pty.closeMaster();

    ASSERT_TRUE(spinUntil([&] { return link.finished > 0; }));
    EXPECT_EQ(link.finished, 1);
    EXPECT_EQ(pty.slaveOpenCount(), 1);
}

// A program started while connected (a browser from the help, a program the operator runs)
// would otherwise hold the radio's port after we close it.
TEST_F(SerialTransportTest, TheOpenPortIsNotInheritedByProgramsStarted) {
    Link link(pty.slavePath());
    ASSERT_TRUE(link.open().isOpened());
    ASSERT_EQ(pty.slaveOpenCount(), 2);
    EXPECT_EQ(pty.slaveInheritedCount(), 0);
}

TEST_F(SerialTransportTest, LineIsRawEightBitsNoParityOneStopBitNoFlowControl) {
    struct Case {
        int rate;
        speed_t speed;
    };
    const Case cases[] = {
        {9600, B9600},   {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        PtyPair line;
        // Start from settings that are wrong in every field the transport owns.
        termios preset = line.slaveSettings();
        preset.c_cflag = (preset.c_cflag & ~tcflag_t(CSIZE | CLOCAL | CREAD)) | CS7 | PARENB |
                         CSTOPB | CRTSCTS | HUPCL;
        preset.c_lflag |= ICANON | ECHO | ISIG;
        preset.c_iflag |= IXON | ICRNL;
        preset.c_oflag |= OPOST;
        ::cfsetspeed(&preset, B300);
        line.setSlaveSettings(preset);

        Link link(line.slavePath(), c.rate);
        ASSERT_TRUE(link.open().isOpened());

        const termios settings = line.slaveSettings();
        EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(settings.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        EXPECT_EQ(settings.c_cflag & HUPCL, tcflag_t(HUPCL)) << "other control bits stay";
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(settings.c_oflag & OPOST, 0u);
        EXPECT_EQ(::cfgetispeed(&settings), c.speed);
        EXPECT_EQ(::cfgetospeed(&settings), c.speed);
    }
}

TEST_F(SerialTransportTest, OpenFailuresCarryTheSystemMessageAndLeaveNothingOpen) {
    struct Case {
        std::string path;
        int rate;
        std::string description;
    };
    const Case cases[] = {
        {"/no/such/path", 115200,
         "Couldn't open the connection: /no/such/path: No such file or directory"},
        {"/dev/null", 115200,
         "Couldn't open the connection: Couldn't configure /dev/null: Inappropriate ioctl for "
         "device"},
        {pty.slavePath(), 12345,
         "Couldn't open the connection: Couldn't configure " + pty.slavePath() +
             ": Invalid argument"},
        {pty.slavePath(), -9600,
         "Couldn't open the connection: Couldn't configure " + pty.slavePath() +
             ": Invalid argument"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.rate));
        Link link(c.path, c.rate);
        const OpenResult result = link.open();
        ASSERT_TRUE(result.error().has_value());
        EXPECT_EQ(result.error()->kind(), TransportError::Kind::openFailed);
        EXPECT_EQ(result.error()->description(), c.description);
        EXPECT_EQ(link.finished, 0) << "a failed open does not end incoming";
        EXPECT_EQ(pty.slaveOpenCount(), 1) << "the device is closed again";
    }
}

TEST_F(SerialTransportTest, CloseBeforeOpenFinishesIncomingOnceAndNeverOpensTheDevice) {
    Link link(pty.slavePath());
    link.transport->close();
    link.transport->close();

    // The open runs after both closes on the transport's thread, so when its completion has
    // arrived every end of incoming they caused has arrived too.
    EXPECT_TRUE(link.open().isCancelled());
    EXPECT_EQ(link.finished, 1);
    EXPECT_EQ(pty.slaveOpenCount(), 1);
}

TEST_F(SerialTransportTest, CloseAfterOpenReleasesTheDeviceAndIsHarmlessTwice) {
    Link link(pty.slavePath());
    ASSERT_TRUE(link.open().isOpened());
    bool goodbyeDone = false;
    link.transport->closeGracefully([&] {
        link.noteThread();
        goodbyeDone = true;
    });
    link.transport->close();
    link.transport->send(pattern(10)); // dropped: the line is closed

    ASSERT_TRUE(spinUntil([&] { return goodbyeDone && link.finished > 0; }));
    EXPECT_EQ(link.finished, 1);
    EXPECT_EQ(pty.slaveOpenCount(), 1);
}

TEST_F(SerialTransportTest, DestroyedTransportDeliversNothing) {
    {
        // Queued writes, incoming bytes and a completion are all in flight as the transport goes.
        Link link(pty.slavePath());
        ASSERT_TRUE(link.open().isOpened());
        bool goodbyeDone = false;
        link.transport->send(pattern(100));
        pty.writeToMaster(pattern(1000));
        link.transport->closeGracefully([&] { goodbyeDone = true; });
        const std::size_t chunksBefore = link.chunks.size();

        link.transport.reset();
        QCoreApplication::processEvents();

        EXPECT_FALSE(goodbyeDone);
        EXPECT_EQ(link.chunks.size(), chunksBefore);
        EXPECT_EQ(link.finished, 0);
        EXPECT_EQ(pty.slaveOpenCount(), 1);
    }
    {
        // Destroyed while the open may still be running.
        Link link(pty.slavePath());
        bool openCompleted = false;
        link.transport->open([&](OpenResult) { openCompleted = true; });

        link.transport.reset();
        QCoreApplication::processEvents();

        EXPECT_FALSE(openCompleted);
        EXPECT_EQ(pty.slaveOpenCount(), 1);
    }
}

TEST_F(SerialTransportTest, DestroyingWhileAWriteWaitsForRoomReturns) {
    // The far side never reads, so the writer waits for room that never comes.
    Link link(pty.slavePath());
    ASSERT_TRUE(link.open().isOpened());
    link.transport->send(pattern(4 * PtyPair::capacity()));
    ASSERT_TRUE(pty.waitForMasterReadable(generous));

    returnsWithin(20s, [&] { link.transport.reset(); });
    EXPECT_EQ(pty.slaveOpenCount(), 1);
}

} // namespace
} // namespace orvane
