// The probe against the simulator of each model on a pseudo-terminal, and against ports that
// are no radio: garbage, silence, a hang-up in the middle, a device gone before it is opened,
// a port another process holds. Each per-rate wait is short, so a silent port costs a few
// hundred milliseconds.

#include "discovery/PortProbe.h"
#include "discovery/IdentityReply.h"
#include "discovery/RadioFinder.h"
#include "discovery/UdevDeviceTree.h"

#include "radiosim/RadioSimulator.h"
#include "support/TestProcess.h"
#include "transport/PtyPair.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

/// Short waits, and lock files looked for only where the test puts them.
ProbeOptions quickOptions(const QTemporaryDir &locks) {
    ProbeOptions options;
    options.replyWait = 80ms;
    options.lockDirectories = {locks.path().toStdString()};
    return options;
}

sim::SimulatorOptions simulatorOf(RadioModel model) {
    sim::SimulatorOptions options;
    options.radio.model = model;
    options.lan = false;
    return options;
}

struct Simulator {
    explicit Simulator(sim::SimulatorOptions options)
        : simulator(std::move(options)) {
        const auto error = simulator.start();
        EXPECT_FALSE(error) << error->toStdString();
    }
    std::string path() const { return simulator.serialPath().toStdString(); }
    sim::RadioSimulator simulator;
};

TEST(PortProbe, FindsEveryModelAtItsOwnAddress) {
    QTemporaryDir locks;
    for (const auto model : allRadioModels) {
        Simulator radio(simulatorOf(model));
        const auto outcome = probePort(radio.path(), quickOptions(locks));
        ASSERT_EQ(outcome.kind, ProbeOutcome::Kind::found) << outcome.detail;
        EXPECT_EQ(*outcome.radio,
                  (FoundRadio{radio.path(), model, 115200, defaultCIVAddress(model), {}, {}, {}}));
    }
}

TEST(PortProbe, FindsARadioSetToAnotherRate) {
    QTemporaryDir locks;
    auto options = simulatorOf(RadioModel::ic705);
    options.serialLine.baudRate = 19200;
    Simulator radio(options);
    std::vector<int> tried;
    const auto outcome = probePort(radio.path(), quickOptions(locks), nullptr,
                                   [&](int rate) { tried.push_back(rate); });
    ASSERT_EQ(outcome.kind, ProbeOutcome::Kind::found) << outcome.detail;
    EXPECT_EQ(outcome.radio->baudRate, 19200);
    EXPECT_EQ(outcome.radio->model, RadioModel::ic705);
    // The radios' own default first, then down, and no further once it answered.
    EXPECT_EQ(tried, (std::vector<int>{115200, 57600, 38400, 19200}));
}

TEST(PortProbe, FindsARadioSetToAnotherModelsAddressAndNamesItByItsPort) {
    // An IC-7300 set to A4h answers as an IC-705 would; its USB bridge's name says what it is.
    QTemporaryDir folder;
    const auto link = folder.filePath(
        "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_IC-7300_03001234-if00-port0");
    auto options = simulatorOf(RadioModel::ic7300);
    options.radio.civAddress = 0xA4;
    options.serialLine.linkPath = link;
    Simulator radio(options);
    const auto outcome = probePort(link.toStdString(), quickOptions(folder));
    ASSERT_EQ(outcome.kind, ProbeOutcome::Kind::found) << outcome.detail;
    EXPECT_EQ(outcome.radio->model, RadioModel::ic7300);
    EXPECT_EQ(outcome.radio->civAddress, 0xA4);
    EXPECT_EQ(outcome.radio->port, link.toStdString());
}

TEST(PortProbe, AnAddressOfNoModelIsFoundOnlyWhenAsked) {
    QTemporaryDir locks;
    auto simulatorOptions = simulatorOf(RadioModel::ic7300);
    simulatorOptions.radio.civAddress = 0x70;
    Simulator radio(simulatorOptions);
    auto options = quickOptions(locks);
    options.baudRates = {115200};
    EXPECT_EQ(probePort(radio.path(), options).kind, ProbeOutcome::Kind::silent);

    options.addresses.push_back(0x70);
    const auto outcome = probePort(radio.path(), options);
    ASSERT_EQ(outcome.kind, ProbeOutcome::Kind::found) << outcome.detail;
    EXPECT_EQ(outcome.radio->civAddress, 0x70);
    EXPECT_FALSE(outcome.radio->model); // "Icom radio"
}

// Another program has the port: the probe leaves it, says so, and sends the radio nothing.
TEST(PortProbe, SkipsAPortAnotherProcessHolds) {
    for (const char *how : {"exclusive", "flock", "lockfile"}) {
        QTemporaryDir locks;
        Simulator radio(simulatorOf(RadioModel::ic7300));
        const auto device = std::filesystem::canonical(radio.path()).string();
        testing::TestProcess holder;
        holder.start(QStringLiteral(PORT_HOLDER),
                     {how, QString::fromStdString(device), locks.path()});
        QByteArray said;
        for (int i = 0; i < 500 && !said.contains("holding") &&
                        holder.state() == testing::TestProcess::Running;
             ++i) {
            holder.waitForFinished(10);
            said += holder.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("holding"))
            << how << ": " << holder.readAllStandardError().toStdString();

        const auto outcome = probePort(radio.path(), quickOptions(locks));
        EXPECT_EQ(outcome.kind, ProbeOutcome::Kind::held) << how << ": " << outcome.detail;
        EXPECT_NE(outcome.detail.find("in use by another program"), std::string::npos);
        EXPECT_EQ(radio.simulator.snapshot().serial.bytesReceived, 0) << how;
        holder.closeWriteChannel();
        holder.waitForFinished();
    }
}

/// The far end of a pseudo-terminal that is no radio, answering each thing it reads as told.
class FakeLine {
public:
    enum class Answer { garbage, nothing, loopback, hangUp };

    explicit FakeLine(Answer answer)
        : answer_(answer)
        , thread_([this] { run(); }) {}
    ~FakeLine() { finish(); }

    std::string path() const { return pty_.slavePath(); }

    /// Once the probe is over: reads what is still on its way, stops, and gives every byte
    /// the line was sent.
    Bytes finish() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return heard_;
    }

private:
    void run() {
        for (;;) {
            const auto bytes = hungUp_ ? Bytes{} : pty_.readFromMaster(4096, 10ms);
            if (bytes.empty()) {
                if (stop_)
                    return;
                if (hungUp_)
                    std::this_thread::sleep_for(1ms);
                continue;
            }
            heard_.insert(heard_.end(), bytes.begin(), bytes.end());
            switch (answer_) {
            case Answer::garbage:
                pty_.writeToMaster(
                    Bytes{0xFE, 0xFE, 0x13, 0xFD, 0x00, 0xFF, 0xFE, 0x19, 0x00, 0x94, 0xFD, 0x55});
                break;
            case Answer::loopback:
                pty_.writeToMaster(bytes);
                break;
            case Answer::hangUp:
                pty_.closeMaster();
                hungUp_ = true;
                break;
            case Answer::nothing:
                break;
            }
        }
    }

    const Answer answer_;
    test::PtyPair pty_;
    Bytes heard_;
    bool hungUp_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_; // last: starts once the rest is made
};

struct BadLineCase {
    const char *name;
    FakeLine::Answer answer;
    ProbeOutcome::Kind kind;
    /// How many rates' worth of identity reads went out before the probe stopped.
    std::size_t ratesAsked;
};

TEST(PortProbe, APortThatIsNoRadioGetsTheReadsAndNothingMore) {
    const std::vector<BadLineCase> cases = {
        {"garbage", FakeLine::Answer::garbage, ProbeOutcome::Kind::silent, probeBaudRates.size()},
        {"silence", FakeLine::Answer::nothing, ProbeOutcome::Kind::silent, probeBaudRates.size()},
        {"our bytes looped back", FakeLine::Answer::loopback, ProbeOutcome::Kind::silent,
         probeBaudRates.size()},
        {"hang-up mid-probe", FakeLine::Answer::hangUp, ProbeOutcome::Kind::hungUp, 1},
    };
    Bytes reads;
    for (const auto address : defaultProbeAddresses()) {
        const auto read = identityRequest(address);
        reads.insert(reads.end(), read.begin(), read.end());
    }
    QTemporaryDir locks;
    const auto options = quickOptions(locks);
    for (const auto &c : cases) {
        FakeLine line(c.answer);
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = probePort(line.path(), options);
        const auto took = std::chrono::steady_clock::now() - start;
        const auto heard = line.finish();

        EXPECT_EQ(outcome.kind, c.kind) << c.name << ": " << outcome.detail;
        // Each rate gives up on its own, never much past the per-rate wait.
        EXPECT_LT(took, options.replyWait * c.ratesAsked + 500ms) << c.name;
        // The identity reads at each rate tried, and nothing else (of the last, what got
        // through before the line hung up).
        Bytes expected;
        for (std::size_t i = 0; i < c.ratesAsked; ++i)
            expected.insert(expected.end(), reads.begin(), reads.end());
        if (c.answer == FakeLine::Answer::hangUp) {
            ASSERT_LE(heard.size(), expected.size()) << c.name;
            expected.resize(heard.size());
        }
        EXPECT_EQ(heard, expected) << c.name;
    }
}

// Our own connection holds its port as another program would; the probe says whose it is.
TEST(PortProbe, APortOurOwnConnectionHoldsIsLeftAsOurs) {
    QTemporaryDir locks;
    Simulator radio(simulatorOf(RadioModel::ic7300));
    const int connection = ::open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(connection, 0);
    ASSERT_EQ(::ioctl(connection, TIOCEXCL), 0);
    const auto outcome = probePort(radio.path(), quickOptions(locks));
    ::close(connection);
    EXPECT_EQ(outcome.kind, ProbeOutcome::Kind::held);
    EXPECT_EQ(outcome.detail, radio.path() + ": in use by this program's own connection");
    EXPECT_EQ(radio.simulator.snapshot().serial.bytesReceived, 0);
}

TEST(PortProbe, ADeviceGoneBeforeItOpensIsPassedOver) {
    QTemporaryDir folder;
    const auto dangling = folder.filePath("usb-Icom_IC-7300-if00-port0").toStdString();
    std::filesystem::create_symlink(folder.filePath("ttyUSB9").toStdString(), dangling);
    for (const auto &path : {std::string("/dev/ttyUSB-not-there"), dangling}) {
        const auto outcome = probePort(path, quickOptions(folder));
        EXPECT_EQ(outcome.kind, ProbeOutcome::Kind::gone) << path << ": " << outcome.detail;
    }
}

TEST(PortProbe, ACancelEndsItWithinAWait) {
    QTemporaryDir locks;
    FakeLine line(FakeLine::Answer::nothing);
    auto options = quickOptions(locks);
    options.replyWait = 5s;
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(50ms);
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = probePort(line.path(), options, &cancel);
    canceller.join();
    EXPECT_EQ(outcome.kind, ProbeOutcome::Kind::cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// udev's own reading of the tree, on what every machine has: neither a pseudo-terminal nor a
// path that is not there sits on USB, so neither is searched unless named.
TEST(UdevDeviceTree, PlacesOnlyUsbDevices) {
    test::PtyPair pty;
    UdevDeviceTree tree;
    for (const auto &path :
         {pty.slavePath(), std::string("/dev/ttyUSB-not-there"), std::string("/dev/null")})
        EXPECT_TRUE(usbDevicePlace(tree.placeOf(path)).device.empty()) << path;
    EXPECT_EQ(portsToSearch(tree, {pty.slavePath(), "/dev/null"}, {"/tmp/radio"}),
              std::vector<std::string>{"/tmp/radio"});
}

} // namespace
} // namespace orvane
