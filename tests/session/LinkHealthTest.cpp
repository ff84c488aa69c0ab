// The connection's health as the controller reads it once a second, and the thresholds that
// colour it, in virtual time.

#include "SessionFixture.h"

#include "audio/AudioRingBuffer.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

using Level = LinkHealthReport::Level;
using Medium = LinkHealthReport::Medium;

class HealthTest : public SessionTest {
protected:
    // Asks the controller again on each call, so a check after a clock step sees the newest
    // reading. It is empty until the first reading and after a disconnect.
    const std::optional<LinkHealthReport> &report() const {
        return controller.linkHealth().report();
    }

    // Gives the link an audio buffer and its own packet statistics, which a USB link lacks. The
    // radio is an IC-705, so frames pushed by a test must come from 0xA4.
    ScriptedLink &connectOverNetwork() {
        settings.setRigModel(RadioModel::ic705);
        settings.setConnectionType(ConnectionType::network);
        return connectAndOpen();
    }

    /// A second of a radio that answers, so that the connection stays up.
    void oneSecond() {
        // The answer comes before the step, so silence never builds up to the 5 s limit, however
        // many seconds a test runs.
        keepAlive();
        clock.advance(1s);
    }
};

TEST_F(HealthTest, NetworkFiguresAreReadOnceASecondWhileConnected) {
    auto &radio = connectOverNetwork();
    EXPECT_EQ(report(), std::nullopt);
    radio.statistics.roundTrip = 100ms;
    // Stops 1 ms short of the first reading, to show that it falls exactly one second after the
    // connection and not at its start.
    clock.advance(999ms);
    EXPECT_EQ(radio.statisticsReads, 0);
    clock.advance(1ms);
    EXPECT_EQ(radio.statisticsReads, 1);
    ASSERT_TRUE(report());
    EXPECT_EQ(report()->medium, Medium::network);
    EXPECT_EQ(report()->latency, Duration(100ms));
    EXPECT_EQ(report()->level(), Level::good);
    for (int i = 0; i < 10; ++i)
        oneSecond();
    // One reading from the first second and ten from the loop.
    EXPECT_EQ(radio.statisticsReads, 11);

    controller.disconnect();
    EXPECT_EQ(report(), std::nullopt);
    clock.advance(5s);
    EXPECT_EQ(radio.statisticsReads, 11);
}

// The link's counters are running totals, and the loss is the difference across the window. A
// recovered packet still counts as lost.
TEST_F(HealthTest, LossIsTheShareOfTheLastTenSeconds) {
    auto &radio = connectOverNetwork();
    // 100 packets a second; in the third second 10 are lost and 8 of them recovered.
    for (int second = 1; second <= 14; ++second) {
        radio.statistics.packetsReceived = 100 * second;
        // The totals stay at 10 and 8 from the third second on, so no further loss is added.
        if (second >= 3) {
            radio.statistics.packetsLost = 10;
            radio.statistics.packetsRecovered = 8;
        }
        oneSecond();
        ASSERT_TRUE(report());
        if (second == 3) {
            // Before ten seconds have passed, the window reaches back to the start: 300 received
            // plus 10 lost make 310 expected, a loss of about 3.2 %. That is above 1 % and not
            // above 5 %, so the level is fair.
            EXPECT_NEAR(report()->recentLossPercent, 100.0 * 10 / 310, 0.01);
            EXPECT_EQ(report()->level(), Level::fair);
        }
    }
    EXPECT_EQ(report()->packetsLost, 10);
    EXPECT_EQ(report()->packetsRecovered, 8);
    // Second 14 measures from second 4: the loss is out of the window, the totals stay.
    EXPECT_EQ(report()->recentLossPercent, 0.0);
    EXPECT_EQ(report()->level(), Level::good);
}

TEST_F(HealthTest, UnderrunsOfTheReceiveAudioCount) {
    auto &radio = connectOverNetwork();
    auto &buffer = *radio.audioSink;
    std::vector<float> block(static_cast<std::size_t>(buffer.prefill()), 0.1F);
    // Twice the size of what is written, so each read empties the buffer and ends in one underrun.
    // Two rounds give 2, which is within the fair range.
    std::vector<float> out(block.size() * 2);
    for (int i = 0; i < 2; ++i) {
        buffer.write(block);
        buffer.read(out); // plays the reserve, then runs dry
    }
    clock.advance(1s);
    ASSERT_TRUE(report());
    EXPECT_EQ(report()->underruns, 2);
    EXPECT_EQ(report()->recentUnderruns, 2);
    EXPECT_EQ(report()->level(), Level::fair);
}

// The first link's 900 ms would show up if a new connection kept old figures. The second link has
// no round trip set, so its reading must have no latency.
TEST_F(HealthTest, FiguresOfAnEndedConnectionAreNoOnes) {
    auto &first = connectOverNetwork();
    first.statistics.roundTrip = 900ms;
    controller.disconnect();
    connectOverNetwork();
    clock.advance(1s);
    ASSERT_TRUE(report());
    EXPECT_EQ(report()->latency, std::nullopt);
}

TEST_F(HealthTest, OverUsbThePollReplyTimeIsTheFigure) {
    auto &radio = connectAndOpen();
    // The radio answers every request 30 ms after it.
    for (int i = 0; i < 25; ++i) {
        clock.advance(30ms);
        radio.push(radioFrame(0xFB, {}));
        clock.advance(10ms);
    }
    ASSERT_TRUE(report());
    EXPECT_EQ(report()->medium, Medium::usb);
    EXPECT_EQ(report()->latency, Duration(30ms));
    EXPECT_EQ(radio.statisticsReads, 0) << "the serial line counts nothing of its own";
}

TEST_F(HealthTest, OverTheNetworkDamagedFramesAreCountedToo) {
    auto &radio = connectOverNetwork();
    // The sender is right and the frame is whole, so only the content is at fault: a frequency
    // takes five bytes and this one has four.
    radio.push(radioFrame(0x03, {0x00, 0x00, 0x20, 0x14}, 0xA4));
    radio.push(radioFrame(0x04, {0x01, 0x07}, 0xA4));
    clock.advance(1s);
    ASSERT_TRUE(report());
    EXPECT_EQ(report()->damagedFrames, 2);
}

struct ThresholdCase {
    const char *name;
    Medium medium;
    std::optional<Duration> latency;
    double lossPercent;
    std::int64_t underruns;
    Level level;
};

// Needs no session: level() works from the report's fields alone, which the test fills in
// directly.
class HealthThresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(HealthThresholds, TheWorstFigureDecides) {
    const auto &c = GetParam();
    LinkHealthReport report;
    report.medium = c.medium;
    report.latency = c.latency;
    report.recentLossPercent = c.lossPercent;
    report.recentUnderruns = c.underruns;
    EXPECT_EQ(report.level(), c.level);
}

constexpr auto overNetwork = Medium::network;
constexpr auto overUSB = Medium::usb;

// A limit itself still belongs to the better level: 150 ms is good and 151 ms fair, 5.0 % is fair
// and 5.1 % poor. Underruns are fair from 1 to 3 and poor from 4. With 200 ms (fair) and 6 %
// (poor), the worse one wins. USB has lower latency limits and ignores loss and underruns, so 50 %
// and 9 still give good.
INSTANTIATE_TEST_SUITE_P(
    Levels, HealthThresholds,
    ::testing::Values(
        ThresholdCase{"NoFiguresYet", overNetwork, std::nullopt, 0, 0, Level::good},
        ThresholdCase{"QuickLink", overNetwork, 20ms, 0, 0, Level::good},
        ThresholdCase{"AtTheAmberRoundTrip", overNetwork, 150ms, 0, 0, Level::good},
        ThresholdCase{"AboveTheAmberRoundTrip", overNetwork, 151ms, 0, 0, Level::fair},
        ThresholdCase{"AtTheRedRoundTrip", overNetwork, 400ms, 0, 0, Level::fair},
        ThresholdCase{"AboveTheRedRoundTrip", overNetwork, 401ms, 0, 0, Level::poor},
        ThresholdCase{"OnePercentLoss", overNetwork, 20ms, 1.0, 0, Level::good},
        ThresholdCase{"AboveOnePercentLoss", overNetwork, 20ms, 1.1, 0, Level::fair},
        ThresholdCase{"FivePercentLoss", overNetwork, 20ms, 5.0, 0, Level::fair},
        ThresholdCase{"AboveFivePercentLoss", overNetwork, 20ms, 5.1, 0, Level::poor},
        ThresholdCase{"OneUnderrun", overNetwork, 20ms, 0, 1, Level::fair},
        ThresholdCase{"ThreeUnderruns", overNetwork, 20ms, 0, 3, Level::fair},
        ThresholdCase{"FourUnderruns", overNetwork, 20ms, 0, 4, Level::poor},
        ThresholdCase{"LossWorseThanRoundTrip", overNetwork, 200ms, 6.0, 0, Level::poor},
        ThresholdCase{"UsbQuickReplies", overUSB, 30ms, 0, 0, Level::good},
        ThresholdCase{"UsbAboveAmber", overUSB, 101ms, 0, 0, Level::fair},
        ThresholdCase{"UsbAboveRed", overUSB, 301ms, 0, 0, Level::poor},
        ThresholdCase{"UsbHasNoLossFigure", overUSB, 30ms, 50.0, 9, Level::good}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::testing
