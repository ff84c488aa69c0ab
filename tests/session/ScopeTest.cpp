// The scope: switching it on, keeping the stream alive, span and mode, zoom, and the path of
// sweeps into the waterfall and the published spectrum.

#include "ScopeSweep.h"
#include "SessionFixture.h"

#include "protocol/BCD.h"
#include "support/CaseName.h"

#include <QSignalSpy>

namespace orvane::testing {
namespace {

/// Whether a row of RGBX pixels is all black.
bool isBlack(std::span<const std::uint8_t> row) {
    // Steps over whole pixels of four bytes and ignores the fourth, which holds no colour. The
    // bound leaves out an incomplete pixel at the end. An empty row counts as black, so a caller
    // has to check separately that there is a row.
    for (std::size_t i = 0; i + 3 < row.size(); i += 4) {
        if (row[i] != 0 || row[i + 1] != 0 || row[i + 2] != 0)
            return false;
    }
    return true;
}

TEST_F(SessionTest, AStalledScopeIsSwitchedOnAgainEveryThreeSecondsAndNoMoreOften) {
    const auto openedAt = clock.now();
    auto &radio = connectAndOpen();
    // Ten seconds with signs of life but no sweeps: the connection stays up while the scope stays
    // silent. Three seconds is 12.5 cycles of 240 ms, so the repeat falls on the 13th, at 3120 ms;
    // a fourth repeat would come at 12480 ms, after the end.
    for (int second = 1; second <= 10; ++second) {
        clock.advanceTo(openedAt + std::chrono::seconds(second));
        keepAlive();
    }
    std::vector<Duration> times;
    for (const auto &item : radio.sentWith(0x27, 0x10))
        times.push_back(item.at - openedAt);
    // Checked at the end of each 240 ms cycle: the first cycle end more than 3 s after the last.
    EXPECT_EQ(times, (std::vector<Duration>{0ms, 3120ms, 6240ms, 9360ms}));
    EXPECT_EQ(radio.sentWith(0x27, 0x11).size(), 4U); // data output on with each
}

TEST_F(SessionTest, FlowingScopeDataNeedsNoRepeat) {
    const auto openedAt = clock.now();
    auto &radio = connectAndOpen();
    // A sweep every 100 ms for 10 s, more than three times the stall limit. The one command
    // expected is the one sent on opening.
    for (int tenth = 1; tenth <= 100; ++tenth) {
        clock.advanceTo(openedAt + tenth * 100ms);
        radio.push(sweep(true, 14'074'000, 25'000));
    }
    EXPECT_EQ(radio.sentWith(0x27, 0x10).size(), 1U);
}

TEST_F(SessionTest, ScopeSettingsAreSentAtOnce) {
    auto &radio = connectAndOpen();
    const auto before = radio.sent.size();
    controller.setScopeSpan(25'000);
    controller.setScopeCentered(true);
    controller.setScopeCentered(false);
    // The clock has not moved since the calls, so all three commands must have gone out directly
    // and in the order of the calls.
    ASSERT_EQ(radio.sent.size(), before + 3);
    // The span travels as ten BCD digits with the lowest pair first: 25,000 is 00 00 02 50 00,
    // sent as 00 50 02 00 00. In the two commands after it the last byte is 0 for centre mode and
    // 1 for fixed edges.
    EXPECT_EQ(radio.sent[before].bytes, (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x27, 0x15, 0x00, 0x00, 0x50,
                                               0x02, 0x00, 0x00, 0xFD}));
    EXPECT_EQ(radio.sent[before + 1].frame.payload, (Bytes{0x14, 0x00, 0x00}));
    EXPECT_EQ(radio.sent[before + 2].frame.payload, (Bytes{0x14, 0x00, 0x01}));
}

// `width` is the whole width on screen while `halfSpan` is the distance from the centre to an
// edge, so the two differ by a factor of two. No value means that there is no further step in that
// direction.
struct ZoomCase {
    std::int64_t width;
    bool in;
    std::optional<std::int64_t> halfSpan;
};

class ZoomTable : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTable, PicksTheNextStandardSpan) {
    EXPECT_EQ(RadioController::zoomedHalfSpan(GetParam().width, GetParam().in),
              GetParam().halfSpan);
}

// The width is halved and rounded down, then the nearest standard half-span strictly below it (in)
// or above it (out) is taken. Zooming in from 1,000,001 gives 500,000, which is not below itself,
// so 250,000 is chosen; from 1,000,002 it is 500,001 and 500,000 still fits. The cases sit on both
// sides of such limits.
INSTANTIATE_TEST_SUITE_P(
    SessionTest, ZoomTable,
    ::testing::Values(ZoomCase{1'000'002, true, 500'000}, ZoomCase{1'000'001, true, 250'000},
                      ZoomCase{1'000'000, true, 250'000}, ZoomCase{500'002, true, 250'000},
                      ZoomCase{500'001, true, 100'000}, ZoomCase{200'001, true, 50'000},
                      ZoomCase{100'001, true, 25'000}, ZoomCase{50'000, true, 10'000},
                      ZoomCase{20'001, true, 5'000}, ZoomCase{10'001, true, 2'500},
                      ZoomCase{5'002, true, 2'500}, ZoomCase{5'001, true, std::nullopt},
                      ZoomCase{4'999, false, 2'500}, ZoomCase{5'000, false, 5'000},
                      ZoomCase{9'999, false, 5'000}, ZoomCase{10'000, false, 10'000},
                      ZoomCase{19'999, false, 10'000}, ZoomCase{50'000, false, 50'000},
                      ZoomCase{199'999, false, 100'000}, ZoomCase{200'000, false, 250'000},
                      ZoomCase{999'999, false, 500'000}, ZoomCase{1'000'000, false, std::nullopt}),
    [](const auto &info) {
        return testing::caseName(info.param.in ? "in" : "out", "from",
                                 std::to_string(info.param.width));
    });

TEST_F(SessionTest, ZoomNeedsAPublishedSpectrumInCentreMode) {
    auto &radio = connectAndOpen();
    controller.zoom(true); // nothing published
    radio.push(sweep(false, 14'000'000, 14'350'000));
    ASSERT_TRUE(controller.spectrum().has_value());
    controller.zoom(true); // fixed-edge
    EXPECT_TRUE(radio.sentWith(0x27, 0x15).empty());

    // Lets the pause between two publications pass. Without it the centred sweep would not be
    // published, and zoom would still see the fixed-edge one.
    clock.advance(100ms);
    radio.push(sweep(true, 14'074'000, 500'000)); // width 1,000,000
    controller.zoom(true);
    // The published width is still 1,000,000, the widest there is, so zooming out sends nothing.
    // The single command expected below is the zoom in, to a half-span of 250,000.
    controller.zoom(false);
    EXPECT_EQ(payloads(radio.sentWith(0x27, 0x15)),
              (std::vector<Bytes>{{0x15, 0x00, 0x00, 0x00, 0x25, 0x00, 0x00}}));
}

TEST_F(SessionTest, At20PerSecondTheFirstOfTwoSweeps30msApartIsPublishedAndBothReachTheWaterfall) {
    auto &radio = connectAndOpen();
    QSignalSpy published(&controller, &RadioController::spectrumChanged);
    QSignalSpy rows(&controller.waterfall(), &Waterfall::imageChanged);
    radio.push(sweep(true, 14'074'000, 25'000, 0x50));
    clock.advance(30ms);
    radio.push(sweep(true, 14'074'000, 25'000, 0xA0));
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(rows.count(), 2);
    ASSERT_TRUE(controller.spectrum().has_value());
    // The first sweep's level 0x50 is 80 and gives 0.5, so the spectrum on show is that of the
    // first sweep and not of the second, which had 0xA0. The edges are the centre less and plus
    // the half-span of 25,000.
    EXPECT_FLOAT_EQ(controller.spectrum()->points[0], 0.5F);
    EXPECT_EQ(controller.spectrum()->lowerEdge, 14'049'000);
    EXPECT_EQ(controller.spectrum()->upperEdge, 14'099'000);

    // The pause counts from the last publication and not from the sweep left out, which is just 20
    // ms old here. At 20 per second it is 50 ms, so this sweep is published on the limit itself.
    clock.advance(20ms); // 50 ms after the last publication
    radio.push(sweep(true, 14'074'000, 25'000, 0xA0));
    EXPECT_EQ(published.count(), 2);
}

TEST_F(SessionTest, AtRefreshRateZeroEverySweepIsPublished) {
    auto display = controller.spectrumDisplaySettings();
    // Zero stands for no limit. The two sweeps below arrive at the same instant of the test clock
    // and both are published.
    display.refreshRate = 0;
    controller.setSpectrumDisplaySettings(display);
    auto &radio = connectAndOpen();
    QSignalSpy published(&controller, &RadioController::spectrumChanged);
    radio.push(sweep(true, 14'074'000, 25'000, 0x50));
    radio.push(sweep(true, 14'074'000, 25'000, 0xA0));
    EXPECT_EQ(published.count(), 2);
}

TEST_F(SessionTest, ASweepOfAnotherWidthStartsTheWaterfallAfresh) {
    auto &radio = connectAndOpen();
    radio.push(sweep(true, 14'074'000, 25'000, 0xA0));
    clock.advance(100ms);
    // New sweeps enter at row 0 and push older ones down, so two are needed before row 1 holds
    // one.
    radio.push(sweep(true, 14'074'000, 25'000, 0xA0));
    EXPECT_FALSE(isBlack(controller.waterfall().row(1)));

    clock.advance(100ms);
    radio.push(sweep(true, 14'074'000, 10'000, 0xA0));
    // The half-span of 10,000 makes a width of 20,000. Row 1 must now be black again: a row of the
    // old width kept there would show its signals at the wrong frequencies.
    EXPECT_EQ(controller.waterfall().span(), 20'000);
    ASSERT_FALSE(controller.waterfall().row(1).empty());
    EXPECT_TRUE(isBlack(controller.waterfall().row(1)));
}

TEST_F(SessionTest, OtherScopeRepliesCountOnlyAsSignsOfLife) {
    const auto openedAt = clock.now();
    auto &radio = connectAndOpen();
    clock.advanceTo(openedAt + 4900ms);
    // The radio's reply about the span, not a sweep. It is the one frame the test pushes after
    // opening, so being still connected at 5120 ms rests on it, while the scope command is
    // repeated at 3120 ms as if nothing had come.
    radio.push(radioFrame(0x27, {0x15, 0x00, 0x00, 0x50, 0x02, 0x00, 0x00}));
    EXPECT_EQ(controller.spectrum(), std::nullopt);
    clock.advanceTo(openedAt + 5120ms);
    EXPECT_TRUE(controller.status().isConnected());
    // Not a scope frame: the stream still counts as stalled.
    EXPECT_EQ(radio.sentWith(0x27, 0x10).size(), 2U);
}

TEST_F(SessionTest, MalformedSweepsPublishNothingButKeepTheStreamAlive) {
    const auto openedAt = clock.now();
    auto &radio = connectAndOpen();
    QSignalSpy rows(&controller.waterfall(), &Waterfall::imageChanged);
    for (int tenth = 1; tenth <= 40; ++tenth) {
        clock.advanceTo(openedAt + tenth * 100ms);
        // A second division with no first, and a sweep whose edges are the wrong way round.
        radio.push(radioFrame(0x27, {0x00, 0x00, 0x02, 0x02, 0x50, 0x50}));
        // Forty rounds last 4 s, beyond the 3120 ms at which a silent scope would be switched on
        // again. The single command at the end shows that even unusable scope data counts as a
        // running stream.
        radio.push(sweep(false, 14'350'000, 14'000'000));
    }
    EXPECT_EQ(controller.spectrum(), std::nullopt);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(radio.sentWith(0x27, 0x10).size(), 1U);
}

TEST_F(SessionTest, ANewConnectionClearsTheSpectrumAndWaterfall) {
    auto &radio = connectAndOpen();
    radio.push(sweep(true, 14'074'000, 25'000));
    controller.disconnect();
    EXPECT_TRUE(controller.spectrum().has_value()); // stays on screen
    EXPECT_FALSE(controller.waterfall().image().isNull());
    // The clearing belongs to the new connection, not to the end of the old one: the last picture
    // stays until this call and is gone as soon as it returns, before a new sweep arrives.
    controller.connect(settings);
    EXPECT_EQ(controller.spectrum(), std::nullopt);
    EXPECT_TRUE(controller.waterfall().image().isNull());
}

} // namespace
} // namespace orvane::testing
