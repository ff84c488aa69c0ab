#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::bench {

/// One figure to print after the run: the subject's time per iteration as a multiple of the
/// baseline's, times `scale` (for example 1/16 to compare cost per byte of two input sizes).
/// Both are benchmark names as Google Benchmark prints them. A ratio is measured in the same run
/// as its baseline, so machine noise cancels out far better than in absolute times.
struct Ratio {
    std::string subject;
    std::string baseline;
    double scale = 1.0;
    std::optional<double> target; ///< the largest ratio we accept, printed as met or missed
};

/// Runs every registered benchmark, then prints one line per ratio. Returns the exit code.
/// Each benchmark's fastest repetition counts, the least disturbed by other work.
int runWithRatios(int argc, char **argv, const std::vector<Ratio> &ratios);

} // namespace orvane::bench
