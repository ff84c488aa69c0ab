/*
 * Runs the registered benchmarks through a console reporter that also keeps the shortest time per
 * iteration under each name, then divides those times pairwise. The ratios can only be printed
 * after the run, once the reporter has seen both sides.
 */
#include "RatioReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <map>

namespace orvane::bench {

namespace {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const auto &run : runs) {
            // Aggregates such as a mean are not single repetitions, and zero iterations would
            // divide by zero below.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            // Repetitions share one run name, so a later one replaces the stored time only if it
            // is faster.
            auto [it, inserted] = fastest.try_emplace(run.run_name.str(), seconds);
            if (!inserted && seconds < it->second)
                it->second = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> fastest;
};

} // namespace

int runWithRatios(int argc, char **argv, const std::vector<Ratio> &ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nCost as a multiple of the baseline measured in the same run:\n");
    for (const auto &ratio : ratios) {
        const auto subject = reporter.fastest.find(ratio.subject);
        const auto baseline = reporter.fastest.find(ratio.baseline);
        if (subject == reporter.fastest.end() || baseline == reporter.fastest.end()) {
            std::printf("  %s / %s: not run\n", ratio.subject.c_str(), ratio.baseline.c_str());
            continue;
        }
        // With a scale of 1/16, 1600 us against 50 us is 32 times 1/16, printed as 2.00x.
        const double value = subject->second / baseline->second * ratio.scale;
        std::printf("  %-44s / %-32s = %8.2fx", ratio.subject.c_str(), ratio.baseline.c_str(),
                    value);
        if (ratio.target)
            std::printf("  (target <= %.2fx: %s)", *ratio.target,
                        value <= *ratio.target ? "met" : "MISSED");
        std::printf("\n");
    }
    // A missed target or a ratio not run still returns 0; only unrecognised arguments give 1.
    return 0;
}

} // namespace orvane::bench
