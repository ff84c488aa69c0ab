// The simulated radio's front panel in virtual time: each level and switch kept and reported,
// FA for what a model lacks, the tuner's tune, CW text keyed dot by dot, the squelch, and the
// noise blanker, noise reduction and notches heard in the audio and seen on the scope.

#include "RadioBench.h"
#include "ReceiverAudio.h"

#include "radiosim/ReceiveAudio.h"
#include "radiosim/SimulatedTransmitter.h"

#include "protocol/BCD.h"
#include "protocol/MorseText.h"
#include "protocol/RadioLevel.h"

#include <numeric>

// A namespace of its own: the tests build as one unit, beside others' helpers of these names.
namespace orvane::sim::testing::frontpanel {
namespace {

// Where the radio starts in the tests that look for a station; they expect a carrier about 6 kHz
// above it.
constexpr std::int64_t home = 14'200'000;
// 35 kHz above home, where the tests want to hear band noise and no station.
constexpr std::int64_t quietSpot = 14'235'000;

// Sets the mode first and the frequency after it. A failed ASSERT here leaves only this helper:
// the calling test is marked as failed but runs on.
void tune(RadioBench &bench, std::int64_t frequency, OperatingMode mode) {
    ASSERT_EQ(bench.ask(0x06, {code(mode), 0x01}), ok);
    ASSERT_EQ(bench.ask(0x05, bcdLittleEndian(frequency, 5)), ok);
}

// A full reply is command, sub-command and two BCD bytes, so 15 11 01 20 reads as 120. Anything
// else, such as a refusal, gives -1, which no real reading can be and which fails a check for 0 as
// well.
std::int64_t meter(RadioBench &bench, std::uint8_t sub) {
    const auto reply = bench.ask(0x15, {sub});
    return reply.size() == 4 ? decodeBCDBigEndian(ByteView(reply).subspan(2)) : -1;
}

// Compares the whole reply, so a refused read also counts as not transmitting.
bool transmitting(RadioBench &bench) {
    return bench.ask(0x1C, {0x00}) == Bytes{0x1C, 0x00, 0x01};
}

TEST(FrontPanel, EveryLevelIsKeptAndReportedWithinItsRange) {
    for (const std::uint8_t sub :
         {0x03, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x12}) {
        SCOPED_TRACE(int(sub));
        RadioBench bench;
        EXPECT_EQ(bench.ask(0x14, {sub}).size(), 4U) << "the radio has a value from the start";
        // Levels travel as BCD, so 02 00 is 200.
        EXPECT_EQ(bench.ask(0x14, {sub, 0x02, 0x00}), ok);
        EXPECT_EQ(bench.ask(0x14, {sub}), (Bytes{0x14, sub, 0x02, 0x00}));
        // One past the top level of 255. The read after it shows that a refused value leaves the
        // kept one alone.
        EXPECT_EQ(bench.ask(0x14, {sub, 0x02, 0x56}), ng) << "256";
        EXPECT_EQ(bench.ask(0x14, {sub}), (Bytes{0x14, sub, 0x02, 0x00}));
    }
}

TEST(FrontPanel, EverySwitchIsKeptUpToItsHighestChoiceAndATunerOnlyWhereThereIsOne) {
    const struct {
        std::uint8_t command;
        std::uint8_t sub;
        std::uint8_t highest;
        // Not always highest + 1: for the tuner the value between them is accepted but starts a
        // tune, so it is neither a setting to keep nor a refusal.
        std::uint8_t beyond; // the first value it refuses
    } cases[] = {{0x16, 0x22, 1, 2},
                 {0x16, 0x40, 1, 2},
                 {0x16, 0x41, 1, 2},
                 {0x16, 0x44, 1, 2},
                 {0x16, 0x46, 1, 2},
                 {0x16, 0x47, 2, 3},
                 {0x16, 0x48, 1, 2},
                 // 2 tunes (see below).
                 {0x1C, 0x01, 1, 3}};
    // Each pair of model and switch gets its own radio, so no setting carries over from the case
    // before.
    for (const auto model : allRadioModels) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(rawValue(model)) + " " + std::to_string(c.sub));
            RadioBench bench(with([&](RadioOptions &o) { o.model = model; }));
            // Without a tuner the read is refused too, not answered with "off", so a program can
            // tell a missing tuner from one that is switched off.
            if (c.command == 0x1C && !hasInternalTuner(model)) {
                EXPECT_EQ(bench.ask(c.command, {c.sub}), ng);
                EXPECT_EQ(bench.ask(c.command, {c.sub, 0x01}), ng);
                EXPECT_EQ(bench.ask(c.command, {c.sub, 0x02}), ng);
                continue;
            }
            EXPECT_EQ(bench.ask(c.command, {c.sub, c.highest}), ok);
            EXPECT_EQ(bench.ask(c.command, {c.sub}), (Bytes{c.command, c.sub, c.highest}));
            EXPECT_EQ(bench.ask(c.command, {c.sub, c.beyond}), ng);
            // Going back to 0 shows that the switch can be released; a radio that only ever stored
            // the highest value would have passed until here.
            EXPECT_EQ(bench.ask(c.command, {c.sub, 0x00}), ok);
            EXPECT_EQ(bench.ask(c.command, {c.sub}), (Bytes{c.command, c.sub, 0x00}));
        }
    }
}

// A tune keys a carrier: the SWR starts high and settles while the tuner reads tuning; then the
// radio is back in receive with the tuner on.
TEST(FrontPanel, ATuneRaisesTheSWRThenSettlesWithTheTunerOn) {
    // The model has to be one with an internal tuner, or the command would be refused outright.
    RadioBench bench(with([&](RadioOptions &o) { o.model = RadioModel::ic7300; }));
    tune(bench, home, OperatingMode::usb);
    ASSERT_EQ(bench.ask(0x1C, {0x01, 0x02}), ok);
    EXPECT_EQ(bench.ask(0x1C, {0x01}), (Bytes{0x1C, 0x01, 0x02}));
    EXPECT_TRUE(transmitting(bench));
    // Sub-command 0x12 reads the SWR meter and 0x11 the power meter.
    const auto start = meter(bench, 0x12);
    EXPECT_GE(start, 100) << "about 3:1";
    EXPECT_GT(meter(bench, 0x11), 0) << "a carrier";
    bench.run(1s);
    const auto halfway = meter(bench, 0x12);
    EXPECT_LT(halfway, start);
    EXPECT_GT(halfway, 19);
    // With the second already run, this adds up to one tuneLength, so the tune has to be over by
    // then and not some time later.
    bench.run(SimulatedTransmitter::tuneLength - 1s);
    EXPECT_EQ(bench.ask(0x1C, {0x01}), (Bytes{0x1C, 0x01, 0x01}));
    EXPECT_FALSE(transmitting(bench));
    // The SWR meter reads 0 once the carrier is gone, not the last value of the tune.
    EXPECT_EQ(meter(bench, 0x12), 0);

    // An unkey during a tune ends it unmatched.
    ASSERT_EQ(bench.ask(0x1C, {0x01, 0x02}), ok);
    // Well inside the tune, so the unkey that follows interrupts it.
    bench.run(500ms);
    ASSERT_EQ(bench.ask(0x1C, {0x00, 0x00}), ok);
    EXPECT_EQ(bench.ask(0x1C, {0x01}), (Bytes{0x1C, 0x01, 0x00}));
    // Runs a whole tune length further: the cancelled tune must not complete later and switch the
    // tuner on after all.
    bench.run(SimulatedTransmitter::tuneLength);
    EXPECT_EQ(bench.ask(0x1C, {0x01}), (Bytes{0x1C, 0x01, 0x00}));
    EXPECT_FALSE(transmitting(bench));

    tune(bench, 15'000'000, OperatingMode::usb);
    EXPECT_EQ(bench.ask(0x1C, {0x01, 0x02}), ng) << "outside the transmit bands";
    EXPECT_FALSE(transmitting(bench));
}

// With break-in the keyer keys the transmitter: the output follows the dots and dashes at the
// key speed, and the radio is back in receive when the message ends.
TEST(FrontPanel, CWTextKeysTheTransmitterDotByDot) {
    RadioBench bench;
    tune(bench, 14'050'000, OperatingMode::cw);
    // At 20 words per minute a dot lasts 1200 / 20 = 60 ms, the step the sampling below relies on.
    ASSERT_EQ(bench.ask(0x14, {0x0C, 0x00, 0x85}), ok); // 20 wpm: 60 ms dots
    const std::string message = "CQ DE K";
    ASSERT_EQ(bench.ask(0x17, Bytes(message.begin(), message.end())), ok);
    EXPECT_TRUE(transmitting(bench));
    // One entry per dot length: 1 with the key down, 0 with it up.
    const auto keying = morseKeying(message);
    std::vector<std::uint8_t> seen;
    // Half a dot, so each sample falls in the middle of its dot, at 30, 90, 150 ms and so on, away
    // from the edges where the keying changes.
    bench.run(30ms);
    for (std::size_t dot = 0; dot < keying.size(); ++dot) {
        seen.push_back(meter(bench, 0x11) > 100 ? 1 : 0);
        bench.run(60ms);
    }
    EXPECT_EQ(seen, keying);
    // The last run ended half a dot after the message, so the transmitter has to drop out at once.
    EXPECT_FALSE(transmitting(bench));
    EXPECT_EQ(meter(bench, 0x11), 0);
}

TEST(FrontPanel, StopEndsTheTextAndBreakInOffSendsOnlyTheSidetone) {
    RadioBench bench;
    tune(bench, 14'050'000, OperatingMode::cwR);
    ASSERT_EQ(bench.ask(0x17, {'T', 'E', 'S', 'T'}), ok);
    bench.run(100ms);
    ASSERT_TRUE(transmitting(bench));
    // 0xFF in place of text is the stop code. The radio has to be back in receive by the next
    // read, without finishing the character.
    ASSERT_EQ(bench.ask(0x17, {0xFF}), ok);
    EXPECT_FALSE(transmitting(bench));
    bench.run(100ms);
    EXPECT_EQ(meter(bench, 0x11), 0);

    // 0 turns break-in off. The text is still accepted, but the transmitter stays unkeyed.
    ASSERT_EQ(bench.ask(0x16, {0x47, 0x00}), ok);
    const double keyedBefore = bench.radio.counters().transmitSeconds;
    ASSERT_EQ(bench.ask(0x17, {'T', 'E', 'S', 'T'}), ok);
    EXPECT_FALSE(transmitting(bench));
    bench.run(2s);
    // Exact equality of doubles is meant: nothing may have been added to the counter, however
    // little.
    EXPECT_EQ(bench.radio.counters().transmitSeconds, keyedBefore) << "never on the air";
}

TEST(FrontPanel, CWTextIsRefusedWhereTheKeyerCannotSendIt) {
    // Each case breaks one condition and keeps the others, so the refusal can be traced to it: 31
    // letters are one over the limit, and 15 MHz is tried in CW with good text.
    const struct {
        const char *name;
        OperatingMode mode;
        std::int64_t frequency;
        std::string text;
    } cases[] = {
        {"in USB", OperatingMode::usb, 14'250'000, "CQ"},
        {"outside the bands", OperatingMode::cw, 15'000'000, "CQ"},
        {"a character the keyer lacks", OperatingMode::cw, 14'050'000, "CQ @"},
        {"longer than thirty", OperatingMode::cw, 14'050'000, std::string(31, 'E')},
        {"nothing", OperatingMode::cw, 14'050'000, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RadioBench bench;
        tune(bench, c.frequency, c.mode);
        EXPECT_EQ(bench.ask(0x17, Bytes(c.text.begin(), c.text.end())), ng);
        EXPECT_FALSE(transmitting(bench));
    }
}

TEST(FrontPanel, TheSquelchClosesOnTheBandNoiseAndOpensForASignal) {
    RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = home; }));
    tune(bench, quietSpot, OperatingMode::usb);
    EXPECT_EQ(bench.ask(0x15, {0x01}), (Bytes{0x15, 0x01, 0x01})) << "open at level 0";
    // 01 00 is level 100, high enough to close on the noise at the quiet spot.
    ASSERT_EQ(bench.ask(0x14, {0x03, 0x01, 0x00}), ok);
    EXPECT_EQ(bench.ask(0x15, {0x01}), (Bytes{0x15, 0x01, 0x00})) << "closed on noise";
    const auto &stations = bench.radio.stations();
    // Takes the carrier's exact frequency from the radio's own station list, since it may lie
    // anywhere less than 3 kHz to either side of home + 6 kHz.
    const auto carrier = std::find_if(stations.begin(), stations.end(), [](const Station &s) {
        return s.kind == StationKind::carrier && std::abs(s.frequency - (home + 6'000)) < 3'000;
    });
    ASSERT_NE(carrier, stations.end());
    // In USB the tone is the carrier minus the dial, so tuning 1 kHz below puts it at 1 kHz,
    // within the audio passband.
    tune(bench, carrier->frequency - 1'000, OperatingMode::usb);
    EXPECT_EQ(bench.ask(0x15, {0x01}), (Bytes{0x15, 0x01, 0x01})) << "open for the carrier";
}

// The first stretch of audio is thrown away, so what is measured begins after the change the
// caller just made.
double noiseDb(RadioBench &bench) {
    listen(bench);
    return 20.0 * std::log10(rms(listen(bench)));
}

// The mean scope amplitude over a quiet stretch of band.
double scopeFloor(RadioBench &bench) {
    // Drops what came before the change, so only scope frames of the next 50 ms enter the mean.
    bench.frames(Link::network).clear();
    bench.run(50ms);
    double sum = 0;
    std::size_t count = 0;
    // Of the 0x27 frames only waveforms count, those with sub-command 0x00. The amplitudes begin
    // at byte 16: 1 for the sub-command, 1 for the scope, 2 for the division numbers and 12 of
    // header.
    for (const auto &frame : bench.frames(Link::network)) {
        if (frame.command != 0x27 || frame.payload.size() < 20 || frame.payload[0] != 0x00)
            continue;
        // After the sub-command, scope, division numbers and the 12-byte header.
        for (std::size_t i = 16; i < frame.payload.size(); ++i, ++count)
            sum += frame.payload[i];
    }
    // 0 stands for no waveform seen. If that happens before the change, the test fails, since no
    // mean can lie below -1.
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

TEST(FrontPanel, NoiseBlankerAndReductionLowerTheNoiseHeardAndSeen) {
    const struct {
        const char *name;
        Bytes on;
        double leastDb;
    } cases[] = {
        {"noise blanker", {0x16, 0x22, 0x01}, 3.0},
        {"noise reduction", {0x16, 0x40, 0x01}, 4.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = home; }));
        // scopeFloor reads the network link's frames, so the scope output has to be switched on
        // over that link.
        ASSERT_EQ(bench.ask(0x27, {0x11, 0x01}, Link::network), ok);
        tune(bench, quietSpot, OperatingMode::usb);
        const double before = noiseDb(bench);
        const double floorBefore = scopeFloor(bench);
        // The first byte is the command and the rest its data, as ask() takes them apart.
        ASSERT_EQ(bench.ask(c.on[0], Bytes(c.on.begin() + 1, c.on.end())), ok);
        EXPECT_GE(before - noiseDb(bench), c.leastDb);
        EXPECT_LT(scopeFloor(bench), floorBefore - 1.0);
    }
}

// A carrier 1 kHz above the dial is a 1 kHz tone in USB; the auto notch takes it out, and so
// does the manual notch set onto it, but not one set elsewhere.
TEST(FrontPanel, ANotchTakesTheCarriersToneOut) {
    const struct {
        const char *name;
        // The manual notch is placed before it is switched on. Its positions are BCD levels: 00 66
        // is level 66, at 1 kHz, and 01 98 is level 198, at 2.4 kHz.
        std::vector<Bytes> commands;
        bool removed;
    } cases[] = {
        {"auto notch", {{0x16, 0x41, 0x01}}, true},
        {"manual notch on 1 kHz", {{0x14, 0x0D, 0x00, 0x66}, {0x16, 0x48, 0x01}}, true},
        {"manual notch on 2.4 kHz", {{0x14, 0x0D, 0x01, 0x98}, {0x16, 0x48, 0x01}}, false},
    };
    // The table's level 66 rests on this mapping; if it changed, this line fails first and says
    // why the notch misses the tone.
    EXPECT_NEAR(manualNotchHz(66), 1'000.0, 5.0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = home; }));
        const auto &stations = bench.radio.stations();
        const auto carrier = std::find_if(stations.begin(), stations.end(), [](const Station &s) {
            return s.kind == StationKind::carrier && std::abs(s.frequency - (home + 6'000)) < 3'000;
        });
        ASSERT_NE(carrier, stations.end());
        tune(bench, carrier->frequency - 1'000, OperatingMode::usb);
        listen(bench);
        const double before = toneLevel(listen(bench), 1'000.0);
        for (const auto &command : c.commands)
            ASSERT_EQ(bench.ask(command[0], Bytes(command.begin() + 1, command.end())), ok);
        // Lets the notch take hold before the tone is measured again.
        listen(bench);
        // toneLevel is a power, so a hundredth of it is 20 dB down. A notch set elsewhere may cost
        // the tone at most half its power, 3 dB.
        const double after = toneLevel(listen(bench), 1'000.0);
        if (c.removed)
            EXPECT_LT(after, before / 100.0) << "20 dB down at least";
        else
            EXPECT_GT(after, before / 2.0);
    }
}

// In CW a carrier on the dial sounds at the pitch.
TEST(FrontPanel, TheCWPitchIsTheToneOfASignalOnTheDial) {
    RadioBench bench(with([&](RadioOptions &o) { o.initialFrequency = home; }));
    const auto &stations = bench.radio.stations();
    const auto carrier = std::find_if(stations.begin(), stations.end(), [](const Station &s) {
        return s.kind == StationKind::carrier && std::abs(s.frequency - (home + 6'000)) < 3'000;
    });
    ASSERT_NE(carrier, stations.end());
    tune(bench, carrier->frequency, OperatingMode::cw);
    for (const std::int64_t hertz : {400, 800}) {
        SCOPED_TRACE(hertz);
        const auto level = cwPitchLevel(hertz);
        // Packs the level into two BCD bytes. A level of 128 gives 1 for the hundreds, then 2 * 16
        // + 8 = 0x28, so 01 28 is sent.
        ASSERT_EQ(bench.ask(0x14, {0x09, std::uint8_t(level / 100),
                                   std::uint8_t(level % 100 / 10 * 16 + level % 10)}),
                  ok);
        listen(bench);
        const auto samples = listen(bench);
        // Levels are whole steps, so the pitch the radio uses can differ a little from the one
        // asked for; the tone is looked for where the level really puts it.
        const auto tone = static_cast<double>(cwPitchHz(level));
        // Comparing with a spot 200 Hz higher shows a single tone at the pitch, which loud noise
        // alone would not pass.
        EXPECT_GT(toneLevel(samples, tone), 100.0 * toneLevel(samples, tone + 200.0));
    }
}

TEST(FrontPanel, TheOperatorsChangesAtTheRadioShowOnTheNextRead) {
    // A model with a tuner, so the refusal of tuner value 2 below is about the value and not about
    // a missing tuner.
    RadioBench bench(with([&](RadioOptions &o) { o.model = RadioModel::ic7300; }));
    // frontPanel changes the setting without any CI-V command and returns whether it was taken;
    // the reads at the end have to see the same state that commands set.
    EXPECT_TRUE(bench.radio.frontPanel({RadioStateField::noiseReduction, 1}, bench.now));
    EXPECT_TRUE(bench.radio.frontPanel({RadioStateField::keySpeed, 200}, bench.now));
    EXPECT_TRUE(bench.radio.frontPanel({RadioStateField::squelch, 40}, bench.now));
    EXPECT_FALSE(bench.radio.frontPanel({RadioStateField::tuner, 2}, bench.now))
        << "a tune is no setting";
    // Break-in has the choices 0 to 2, so 3 is refused at the panel as it is over CI-V.
    EXPECT_FALSE(bench.radio.frontPanel({RadioStateField::breakIn, 3}, bench.now));
    EXPECT_EQ(bench.ask(0x16, {0x40}), (Bytes{0x16, 0x40, 0x01}));
    EXPECT_EQ(bench.ask(0x14, {0x0C}), (Bytes{0x14, 0x0C, 0x02, 0x00}));
    EXPECT_EQ(bench.ask(0x14, {0x03}), (Bytes{0x14, 0x03, 0x00, 0x40}));
}

} // namespace
} // namespace orvane::sim::testing::frontpanel
