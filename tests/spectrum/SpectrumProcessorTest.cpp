/*
 * Runs synthetic sweeps through the spectrum processor and checks the averaged trace and the peak
 * trace it returns. The fixture keeps one processor and a clock that next() moves forward, because
 * the peaks fall with elapsed time while the average depends only on the number of sweeps. Both
 * traces are history tied to a frequency axis: they shift when the edges move by whole bins and
 * restart when the span or bin count changes. Tests that loop over cases call reset() first, since
 * new settings alone keep the history.
 */
#include "spectrum/SpectrumProcessor.h"

#include "seeded/SeededRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = SpectrumProcessor::Clock;

// Five bins 1 kHz apart unless a test says otherwise.
constexpr std::int64_t lower = 14'000'000;
constexpr std::int64_t binWidth = 1'000;

// The edges are the frequencies of the first and last bin, so five bins 1 kHz apart span 4 kHz.
// `points` must not be empty, and its size has to be read before the vector is moved into the
// frame.
SpectrumFrame sweep(std::vector<float> points, std::int64_t lowerEdge = lower,
                    std::int64_t width = binWidth) {
    SpectrumFrame frame;
    frame.lowerEdge = lowerEdge;
    frame.upperEdge = lowerEdge + width * static_cast<std::int64_t>(points.size() - 1);
    frame.points = std::move(points);
    frame.isCentered = true;
    return frame;
}

void expectNear(const std::vector<float> &actual, const std::vector<float> &expected,
                const char *what, float tolerance = 1e-6F) {
    // A size mismatch ends this helper before the loop can index past the shorter vector, but the
    // calling test carries on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", bin " << i;
}

class SpectrumProcessorTest : public ::testing::Test {
protected:
    void configure(std::int64_t averaging, double decay = 0.25, bool peaks = true) {
        processor.setSettings({averaging, peaks, decay, 20});
    }
    /// Processes `frame` `gap` after the previous sweep.
    SpectrumFrame next(const SpectrumFrame &frame, Clock::duration gap = 100ms) {
        // The clock is not wound back by processor.reset(), so times keep rising across the cases
        // of a test. A gap also precedes the first sweep, where there is no peak yet to decay.
        now += gap;
        return processor.process(frame, now);
    }

    SpectrumProcessor processor;
    Clock::time_point now{};
};

TEST_F(SpectrumProcessorTest, FirstSweepComesBackUnchangedWithPeaksEqualToIt) {
    const auto in = sweep({0.1F, 0.7F, 0.3F, 1.0F, 0.0F});
    auto in2 = in;
    in2.isOutOfRange = true;
    const auto out = next(in2);
    EXPECT_EQ(out.points, in.points);
    ASSERT_TRUE(out.peaks);
    EXPECT_EQ(*out.peaks, in.points);
    EXPECT_EQ(out.lowerEdge, in.lowerEdge);
    EXPECT_EQ(out.upperEdge, in.upperEdge);
    EXPECT_TRUE(out.isOutOfRange);
    EXPECT_TRUE(out.isCentered);
}

// The weight of the newest sweep is 2 / (N + 1). For N = 3 that is 1/2: 0.2 + 0.4 / 2 = 0.4. For N
// = 2 it is 2/3, which gives 0.4667.
TEST_F(SpectrumProcessorTest, AveragingWeightFollowsTheNumberOfSweeps) {
    const struct {
        std::int64_t sweeps;
        float expected; // after 0.2, then 0.6
    } cases[] = {
        {3, 0.4F},               // weight 1/2
        {9, 0.28F},              // weight 1/5
        {2, 0.4667F}, {1, 0.6F}, // below 2: the latest sweep
        {0, 0.6F},    {-4, 0.6F},
    };
    for (const auto &c : cases) {
        processor.reset();
        configure(c.sweeps);
        next(sweep({0.2F, 0.2F}));
        const auto out = next(sweep({0.6F, 0.6F}));
        EXPECT_NEAR(out.points[0], c.expected, 1e-4F) << c.sweeps << " sweeps";
    }
}

// Exponential averaging with weight a reduces the variance of white noise by a / (2 - a),
// which for a = 2 / (N + 1) is exactly 1 / N, and leaves its mean alone.
TEST_F(SpectrumProcessorTest, AveragingNSweepsDividesNoiseVarianceByN) {
    constexpr std::size_t bins = 256;
    constexpr float mean = 0.5F;
    constexpr float halfWidth = 0.3F; // uniform noise: variance halfWidth^2 / 3
    // The fixed seed makes the noise the same on each run, so the tolerances below cannot fail by
    // chance. The points stay between 0.2 and 0.8, well inside the scale.
    sim::SeededRandom random(7);
    for (const std::int64_t n : {4, 9, 16}) {
        processor.reset();
        configure(n);
        double sum = 0.0;
        double sumOfSquares = 0.0;
        std::size_t count = 0;
        for (int s = 0; s < 400; ++s) {
            std::vector<float> points(bins);
            for (auto &p : points)
                p = static_cast<float>(random.between(mean - halfWidth, mean + halfWidth));
            const auto out = next(sweep(std::move(points)));
            // The average starts at the first sweep itself, not at the mean. With N = 16 each
            // sweep keeps 15/17 of the old value, so after 100 sweeps only a few millionths of
            // that start remain.
            if (s < 100)
                continue; // let the average settle
            for (const float v : out.points) {
                sum += v;
                sumOfSquares += static_cast<double>(v) * v;
                ++count;
            }
        }
        const double measuredMean = sum / static_cast<double>(count);
        const double variance =
            sumOfSquares / static_cast<double>(count) - measuredMean * measuredMean;
        // 0.3 x 0.3 / 3 = 0.03, so with N = 4 the output variance should be near 0.0075. The check
        // is on the ratio, which gives all three N the same 10 % margin.
        const double inputVariance = halfWidth * halfWidth / 3.0;
        EXPECT_NEAR(measuredMean, mean, 0.01) << n << " sweeps";
        EXPECT_NEAR(variance / (inputVariance / static_cast<double>(n)), 1.0, 0.1)
            << n << " sweeps";
    }
}

// At a decay of 0.25 per second, 0.1 s takes 0.025 off the peak: 0.8 becomes 0.775. A 5 s gap is
// cut to 1 s and gives 0.55, not zero. The current point is the floor.
TEST_F(SpectrumProcessorTest, PeakFallsAtTheDecayRateWithLongPausesCountingAsOneSecond) {
    const struct {
        const char *name;
        Clock::duration gap;
        float point;
        float expected; // after a peak of 0.8
    } cases[] = {
        {"0.1 s later", 100ms, 0.0F, 0.775F},
        {"0.5 s later", 500ms, 0.0F, 0.675F},
        {"a 5 s pause counts as 1 s", 5s, 0.0F, 0.55F},
        {"never below the current point", 5s, 0.7F, 0.7F},
        {"a higher point is the new peak", 100ms, 0.9F, 0.9F},
    };
    for (const auto &c : cases) {
        processor.reset();
        configure(1); // the average is the latest sweep and cannot hold the peak up
        // (two bins: a single bin has no frequency axis to keep, so it always restarts)
        next(sweep({0.8F, 0.8F}));
        const auto out = next(sweep({c.point, c.point}), c.gap);
        ASSERT_TRUE(out.peaks) << c.name;
        EXPECT_NEAR(out.peaks->front(), c.expected, 1e-6F) << c.name;
    }
}

TEST_F(SpectrumProcessorTest, PeakOfARemovedSignalFallsAQuarterOfFullScalePerSecond) {
    configure(1, 0.25);
    next(sweep({1.0F, 0.0F}));
    SpectrumFrame out;
    for (int i = 0; i < 20; ++i) // 2 s of sweeps 0.1 s apart
        out = next(sweep({0.0F, 0.0F}));
    ASSERT_TRUE(out.peaks);
    // Twenty steps of 0.1 s at 0.25 per second take off 0.5 in total. The empty bin beside it
    // stays at 0 because a peak does not fall below its point.
    EXPECT_NEAR(out.peaks->at(0), 0.5F, 1e-5F);
    EXPECT_FLOAT_EQ(out.peaks->at(1), 0.0F);
}

// The radio's bins move with the edges: a carrier at a fixed frequency shows in bin
// (carrier - lowerEdge) / binWidth. Aligned history keeps it in one bin instead of smearing
// it over the old and new positions.
TEST_F(SpectrumProcessorTest, HistoryFollowsACarrierWhenTheEdgesMoveByWholeBins) {
    constexpr std::int64_t carrier = lower + 3 * binWidth;
    const auto carrierSweep = [](std::int64_t lowerEdge) {
        std::vector<float> points(5, 0.1F);
        const double bin = static_cast<double>(carrier - lowerEdge) / binWidth;
        // The index is signed because the carrier can lie below the lower edge. After a move of
        // five bins it would be -2, so the sweep shows no carrier; after a 400 Hz move, 2.6 rounds
        // back to bin 3.
        const auto index = static_cast<std::ptrdiff_t>(std::lround(bin));
        if (index >= 0 && index < 5)
            points[static_cast<std::size_t>(index)] = 0.9F;
        return sweep(points, lowerEdge);
    };
    const struct {
        const char *name;
        std::int64_t move;
    } cases[] = {
        {"two bins up", 2 * binWidth},
        {"one bin down", -binWidth},
        {"three bins up", 3 * binWidth},
        {"less than half a bin", 400},
        {"a whole sweep width up (restart)", 5 * binWidth},
    };
    for (const auto &c : cases) {
        processor.reset();
        configure(3);
        for (int i = 0; i < 5; ++i)
            next(carrierSweep(lower));
        const auto moved = carrierSweep(lower + c.move);
        const auto out = next(moved);
        // Every bin that has history agrees with the new sweep, so the average equals it.
        expectNear(out.points, moved.points, c.name);
        // The tolerance allows for one sweep's decay, 0.25 x 0.1 s = 0.025. A peak left behind in
        // the carrier's old bin would stand at 0.875 against 0.1 and fail clearly.
        expectNear(*out.peaks, moved.points, c.name, 0.03F);
    }
}

TEST_F(SpectrumProcessorTest, ShiftedInBinsTakeTheNewSweepAndKeptBinsKeepTheirHistory) {
    configure(3);
    next(sweep({0.1F, 0.2F, 0.3F, 0.4F, 0.5F}));
    // Moving up two bins brings the old 0.3, 0.4 and 0.5 to bins 0 to 2, where each is averaged
    // with 0.9. Bins 3 and 4 have no history and take 0.9 whole.
    const auto up = next(sweep({0.9F, 0.9F, 0.9F, 0.9F, 0.9F}, lower + 2 * binWidth));
    expectNear(up.points, {0.6F, 0.65F, 0.7F, 0.9F, 0.9F}, "two bins up");

    // The move is measured from the previous sweep's edge, so this is one bin down. The averages
    // 0.6, 0.65, 0.7 and 0.9 move to bins 1 to 4 and are halved towards 0.1.
    const auto down = next(sweep({0.1F, 0.1F, 0.1F, 0.1F, 0.1F}, lower + binWidth));
    expectNear(down.points, {0.1F, 0.35F, 0.375F, 0.4F, 0.5F}, "one bin down");
}

TEST_F(SpectrumProcessorTest, SubBinMovesNeverShiftBecauseTheStoredEdgeFollowsTheSweep) {
    configure(3);
    next(sweep({0.0F, 1.0F, 0.0F}));
    next(sweep({0.0F, 1.0F, 0.0F}, lower + 400));
    // Each move of 400 Hz rounds to no bins. Measured from the first sweep, 800 Hz would round to
    // one bin, and the shifted history would give 0.5, 0.5, 0.
    const auto out = next(sweep({0.0F, 1.0F, 0.0F}, lower + 800));
    expectNear(out.points, {0.0F, 1.0F, 0.0F}, "three sweeps 400 Hz apart");
}

TEST_F(SpectrumProcessorTest, ChangedSpanOrBinCountRestartsBothTraces) {
    const struct {
        const char *name;
        SpectrumFrame second;
    } cases[] = {
        {"wider span", sweep({0.0F, 0.0F, 0.0F, 0.0F, 0.0F}, lower, 2 * binWidth)},
        {"more bins", sweep({0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F})},
        {"fewer bins", sweep({0.0F, 0.0F, 0.0F})},
        {"one bin", sweep({0.0F}, lower)},
    };
    for (const auto &c : cases) {
        processor.reset();
        configure(3);
        next(sweep({1.0F, 1.0F, 1.0F, 1.0F, 1.0F}));
        // Had the history of ones survived, the average would be 0.5 and the peaks 0.975, so the
        // zeros show that both traces restarted.
        const auto out = next(c.second);
        EXPECT_EQ(out.points, c.second.points) << c.name;
        EXPECT_EQ(*out.peaks, c.second.points) << c.name;
    }
}

TEST_F(SpectrumProcessorTest, HiddenPeaksAreKeptCurrent) {
    configure(1, 0.25, false);
    const auto hidden = next(sweep({0.8F, 0.8F}));
    EXPECT_FALSE(hidden.peaks);
    // Peaks are still hidden here, yet this sweep lowers them from 0.8 to 0.775. The next one
    // takes them to 0.75, the value expected once they are shown.
    next(sweep({0.0F, 0.0F}));
    configure(1, 0.25, true);
    const auto shown = next(sweep({0.0F, 0.0F}));
    ASSERT_TRUE(shown.peaks);
    EXPECT_NEAR(shown.peaks->front(), 0.75F, 1e-6F);
}

TEST_F(SpectrumProcessorTest, NewSettingsApplyToTheNextSweepWithoutRestarting) {
    configure(1);
    next(sweep({0.2F, 0.2F}));
    configure(3);
    // With three sweeps the result lies halfway between 0.2 and 0.6. A restart on the new settings
    // would return 0.6.
    const auto out = next(sweep({0.6F, 0.6F}));
    EXPECT_NEAR(out.points.front(), 0.4F, 1e-6F);
}

TEST_F(SpectrumProcessorTest, ResetForgetsTheHistory) {
    configure(3);
    next(sweep({1.0F, 1.0F}));
    processor.reset();
    const auto out = next(sweep({0.3F, 0.2F}));
    EXPECT_EQ(out.points, (std::vector<float>{0.3F, 0.2F}));
    EXPECT_EQ(*out.peaks, out.points);
    const auto later = next(sweep({0.0F, 0.0F}));
    // The settings outlive the reset: the weight is still 1/2, so 0.3 and 0.2 are halved.
    expectNear(later.points, {0.15F, 0.1F}, "averaged from the sweep after the reset");
}

} // namespace
} // namespace orvane
