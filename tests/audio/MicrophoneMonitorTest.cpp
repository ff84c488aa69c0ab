// The microphone level meter: its arithmetic in virtual time, and the virtual microphone's real
// level through a real capture.

#include "PulseServer.h"
#include "SignalMeasure.h"
#include "support/EventLoop.h"

#include "audio/MicrophoneEngine.h"
#include "audio/MicrophoneMonitor.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <sstream>
#include <thread>

namespace orvane {
namespace {

using namespace orvane::testing;
using namespace std::chrono_literals;

// A monitor on a clock the test moves by hand.
struct ManualMonitor {
    // Declared before the monitor so that it is initialised before the monitor's clock can read
    // it.
    std::chrono::steady_clock::time_point now{};
    // Access is granted at once, inside the call. The clock reads `now` through `this`, so a
    // ManualMonitor must stay where it was built: in a copy the clock would still read the first
    // object's time.
    MicrophoneMonitor monitor{[](auto done) { done(true); }, [this] { return now; }};

    void updateAfter(std::chrono::milliseconds elapsed, float rms, float peak) {
        now += elapsed;
        // Passes the current generation, since the monitor ignores updates that carry another one.
        monitor.update(monitor.generation(), rms, peak);
    }
};

TEST(MicrophoneMeter, LevelsInDBFSWithAFloorOfMinus120) {
    struct Case {
        float rms;
        float dB;
    };
    // The level is 20·log10 of the amplitude, so 0.1 gives -20. 1e-7 would be -140 and is raised
    // to the floor, as is 0, whose logarithm has no finite value. There is no ceiling at 0: 2.0
    // reads about +6.02.
    for (auto c :
         {Case{1.0f, 0}, Case{0.1f, -20}, Case{0, -120}, Case{1e-7f, -120}, Case{2.0f, 6.0206f}}) {
        // A new monitor for each case, or the peak held from a louder case would hide a quieter
        // one.
        ManualMonitor m;
        m.updateAfter(50ms, c.rms, c.rms);
        EXPECT_NEAR(m.monitor.level(), c.dB, 1e-3) << c.rms;
        EXPECT_NEAR(m.monitor.peak(), c.dB, 1e-3) << c.rms;
    }
}

TEST(MicrophoneMeter, HeldPeakFallsTwentyDBPerSecondAtMostTwentyPerUpdate) {
    ManualMonitor m;
    m.updateAfter(50ms, 0.1f, std::pow(10.0f, -6 / 20.0f));
    EXPECT_NEAR(m.monitor.peak(), -6, 1e-3);
    // 50 ms at 20 dB per second is 1 dB for each update.
    for (float expected : {-7.0f, -8.0f, -9.0f}) {
        m.updateAfter(50ms, 0, 0);
        EXPECT_NEAR(m.monitor.peak(), expected, 1e-3);
    }
    // Counts the three updates above. From -9 to -120 takes 111 more, and 114 × 0.05 s is 5.7 s;
    // the tolerance allows one update more. The bound of 1,000 ends the loop if the peak never
    // reaches the floor.
    int updates = 3;
    while (m.monitor.peak() > -120 && updates < 1'000) {
        m.updateAfter(50ms, 0, 0);
        ++updates;
    }
    EXPECT_NEAR(updates * 0.05, 5.7, 0.06) << "seconds to fall from -6 to the floor";

    ManualMonitor paused;
    paused.updateAfter(50ms, 0.5f, 0.5f);
    // Three seconds would be a fall of 60 dB, but one update takes off at most 20, so the peak
    // goes from -6.02 to -26.02.
    paused.updateAfter(3s, 0, 0);
    EXPECT_NEAR(paused.monitor.peak(), 20 * std::log10(0.5f) - 20, 1e-3);
}

TEST(MicrophoneMeter, IgnoresUpdatesOfOtherGenerationsAndAfterStop) {
    ManualMonitor m;
    m.monitor.update(m.monitor.generation() + 1, 0.5f, 0.5f);
    EXPECT_EQ(m.monitor.level(), -120);
    // Taken before stop(), to play the part of an update that was already on its way when the
    // meter stopped.
    auto old = m.monitor.generation();
    m.monitor.stop();
    m.monitor.update(old, 0.5f, 0.5f);
    EXPECT_EQ(m.monitor.level(), -120);
    EXPECT_EQ(m.monitor.peak(), -120);
}

TEST(MicrophoneEngineMeasure, RMSAndPeakOverFiniteSamplesAfterTheGain) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The gain makes each finite sample ±1. The NaN must be left out of the count as well as the
    // sum: dividing by five instead of four would give an RMS of about 0.894.
    std::vector<float> block = {0.5f, -0.5f, nan, 0.5f, -0.5f};
    auto [rms, peak] = MicrophoneEngine::measure(block, 2.0f);
    EXPECT_FLOAT_EQ(rms, 1.0f);
    EXPECT_FLOAT_EQ(peak, 1.0f);
    // With no finite sample, as with an empty block, there is nothing to divide by and both
    // results are 0.
    std::vector<float> none = {nan, std::numeric_limits<float>::infinity()};
    EXPECT_EQ(MicrophoneEngine::measure(none, 1.0f), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(MicrophoneEngine::measure({}, 1.0f), std::make_pair(0.0f, 0.0f));
}

// Waits until the meter has settled near `dB` for a few updates, or gives up.
bool settlesNear(MicrophoneMonitor &monitor, float dB, float tolerance) {
    int near = 0;
    return spinUntil([&] {
        // Counts polls in a row, not updates. One reading outside the tolerance starts the count
        // again, so a level merely passing through on its way elsewhere does not pass.
        near = std::fabs(monitor.level() - dB) <= tolerance ? near + 1 : 0;
        return near >= 60;
    });
}

TEST(MicrophoneMonitor, ReadsTheMicrophonesLevelWithinOneDB) {
    MicrophoneVoice voice(sine(500, 0.5, 0.2)); // RMS −9.03 dBFS
    MicrophoneMonitor monitor;
    monitor.start("microphone", 0);
    ASSERT_TRUE(spinUntil([&] { return monitor.isRunning(); }));
    EXPECT_TRUE(settlesNear(monitor, -9.03f, 1)) << monitor.level();
    EXPECT_NEAR(monitor.peak(), -6.02f, 1);
    monitor.setGain(6);
    EXPECT_TRUE(settlesNear(monitor, -3.01f, 1)) << monitor.level();
    // About -9 dBFS less 120 dB lies below the floor, so the level becomes exactly -120 and can be
    // compared with ==.
    monitor.setGain(-120);
    EXPECT_TRUE(spinUntil([&] { return monitor.level() == -120; })) << monitor.level();
    monitor.stop();
    EXPECT_EQ(monitor.level(), -120);
    EXPECT_FALSE(monitor.problem());
}

TEST(MicrophoneMonitor, QuickStartsLeaveOnlyTheLastDevicesCapture) {
    MicrophoneMonitor monitor;
    monitor.start("radio_in", 0);
    // Follows without waiting for the first start to finish, so whatever that one opens has to be
    // closed again; hence the wait for radio_in to reach 0.
    monitor.start("microphone", 0);
    ASSERT_TRUE(spinUntil([&] { return monitor.isRunning(); }));
    ASSERT_TRUE(spinUntil([&] { return capturesOn("radio_in") == 0; }));
    EXPECT_EQ(capturesOn("microphone"), 1);
}

TEST(MicrophoneMonitor, ReportsProblemsAsText) {
    {
        // The refusal arrives inside start(), so the problem can be checked without running the
        // event loop.
        MicrophoneMonitor denied([](auto done) { done(false); },
                                 [] { return std::chrono::steady_clock::now(); });
        denied.start("microphone", 0);
        EXPECT_EQ(denied.problem(), QString("Microphone access is off. Allow it in System "
                                            "Settings \u203A Privacy & Security \u203A "
                                            "Microphone."));
        EXPECT_FALSE(denied.isRunning());
    }
    MicrophoneMonitor monitor;
    monitor.start("unplugged", 0);
    ASSERT_TRUE(spinUntil([&] { return monitor.problem().has_value(); }));
    EXPECT_EQ(monitor.problem(), QString("Couldn't open the microphone: Couldn't select the input "
                                         "device (error -5: No such entity)."));
    EXPECT_EQ(monitor.level(), -120);
    // A later successful start clears it.
    monitor.start("microphone", 0);
    ASSERT_TRUE(spinUntil([&] { return monitor.isRunning(); }));
    EXPECT_FALSE(monitor.problem());
}

} // namespace
} // namespace orvane

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    int result = RUN_ALL_TESTS();
    // Lets tasks left in the global pool finish while `application` still exists.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
