// Damaged frames from the radio, as a serial line without a checksum delivers them: none may
// change what is shown or what a step starts from, and each shows in the link's health.

#include "ScopeSweep.h"
#include "SessionFixture.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

struct DamagedFrame {
    const char *name;
    Bytes wire;
};

/// The radio on 14.200.000 in USB with FIL2, S5, half power and the scope centred there.
class DamagedFrames : public SessionTest {
protected:
    ScriptedLink &connectToAKnownRadio() {
        auto &radio = connectAndOpen();
        radio.push(radioFrame(0x03, bcdLittleEndian(14'200'000, 5)));
        radio.push(radioFrame(0x04, {0x01, 0x02}));
        radio.push(radioFrame(0x15, {0x02, 0x00, 0x60}));
        radio.push(radioFrame(0x14, {0x0A, 0x01, 0x28}));
        radio.push(sweep(true, 14'200'000, 50'000));
        clock.advance(1s); // past the scope's refresh limit
        return radio;
    }
};

TEST_F(DamagedFrames, ChangeNothingAndAreCounted) {
    const DamagedFrame frames[] = {
        {"frequency short a byte", radioFrame(0x03, {0x00, 0x00, 0x20, 0x14})},
        {"frequency a byte long", radioFrame(0x03, {0x00, 0x00, 0x20, 0x14, 0x00, 0x00})},
        {"frequency with a bad nibble", radioFrame(0x03, {0x00, 0x00, 0x2A, 0x14, 0x00})},
        {"frequency out of coverage", radioFrame(0x03, bcdLittleEndian(74'800'001, 5))},
        {"transceive frequency out of coverage",
         radioFrame(0x00, bcdLittleEndian(144'200'000, 5), 0x94, 0x00)},
        {"the end byte lost between two replies",
         Bytes{0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00, 0x00, 0x20, 0x14, 0x00, 0xFE, 0xFE, 0xE0, 0x94,
               0x04, 0x01, 0x02, 0xFD}},
        {"mode code no radio has", radioFrame(0x04, {0x0C, 0x02})},
        {"DV on an IC-7300", radioFrame(0x01, {0x17, 0x01}, 0x94, 0x00)},
        {"mode without its filter", radioFrame(0x04, {0x02})},
        {"filter 4", radioFrame(0x04, {0x02, 0x04})},
        {"S-meter with a bad nibble", radioFrame(0x15, {0x02, 0x01, 0xA0})},
        {"S-meter above 255", radioFrame(0x15, {0x02, 0x02, 0x60})},
        {"power level short", radioFrame(0x14, {0x0A, 0x28})},
        {"scope header with a bad nibble",
         [] {
             Bytes wire = sweep(true, 14'250'000, 50'000);
             wire[12] = 0xB2; // the centre's third byte
             return wire;
         }()},
        {"scope centre out of coverage", sweep(true, 144'200'000, 50'000)},
        {"scope division 0", radioFrame(0x27, {0x00, 0x00, 0x00, 0x01, 0x50})},
    };
    for (const auto &frame : frames) {
        SCOPED_TRACE(frame.name);
        auto &radio = connectToAKnownRadio();
        const auto before = controller.state();
        const auto spectrum = controller.spectrum();
        ASSERT_TRUE(spectrum);
        QSignalSpy stateChanges(&controller, &RadioController::stateChanged);
        QSignalSpy spectrumChanges(&controller, &RadioController::spectrumChanged);

        radio.push(frame.wire);
        EXPECT_EQ(controller.state(), before);
        EXPECT_EQ(stateChanges.count(), 0);
        EXPECT_EQ(spectrumChanges.count(), 0);
        EXPECT_EQ(controller.spectrum(), spectrum);
        EXPECT_EQ(controller.damagedFrames(), 1);

        // The next step starts from the radio's frequency, not the damaged one.
        const auto from = sentSoFar();
        controller.setFrequency(RadioController::steppedFrequency(*before.frequency, true, 100));
        EXPECT_EQ(frequenciesSent(from), std::vector<std::int64_t>{14'200'100});
        controller.disconnect();
    }
}

TEST_F(DamagedFrames, TheHealthReportCountsThemForTheConnection) {
    auto &radio = connectToAKnownRadio();
    radio.push(radioFrame(0x03, {0x00, 0x00, 0x2A, 0x14, 0x00}));
    radio.push(radioFrame(0x15, {0x02, 0x0F}));
    radio.push(radioFrame(0x27, {0x00, 0x00, 0x0A, 0x01}));
    // A reply that is simply not about the state is no damage.
    radio.push(radioFrame(0xFB, {}));
    radio.push(radioFrame(0x14, {0x03, 0x01, 0x28}));
    clock.advance(1s);
    const auto &report = controller.linkHealth().report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->damagedFrames, 3);

    // A new connection counts afresh.
    controller.disconnect();
    connectAndOpen();
    keepAlive();
    clock.advance(1s);
    ASSERT_TRUE(controller.linkHealth().report());
    EXPECT_EQ(controller.linkHealth().report()->damagedFrames, 0);
}

} // namespace
} // namespace orvane::testing
