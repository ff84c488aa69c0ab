/*
 * Grades a connection by comparing its latency with the limits for its medium and, on the network,
 * also its recent loss and underruns; a missing latency does not lower the grade.
 */
#include "LinkHealthReport.h"

#include <algorithm>

namespace orvane {

namespace {

using Level = LinkHealthReport::Level;

// Both comparisons are strict, so a value equal to a limit keeps the better level.
template <typename Value> Level levelOf(Value value, Value fair, Value poor) {
    if (value > poor)
        return Level::poor;
    if (value > fair)
        return Level::fair;
    return Level::good;
}

} // namespace

LinkHealthReport::Level LinkHealthReport::level() const {
    // The worst figure decides: one bad sign is enough for the operator to look.
    Level level = Level::good;
    if (latency) {
        level = medium == Medium::network ? levelOf(*latency, roundTripFair, roundTripPoor)
                                          : levelOf(*latency, replyTimeFair, replyTimePoor);
    }
    if (medium == Medium::network) {
        // Taking the maximum as the worst relies on Level being ordered from good to poor.
        level = std::max(level, levelOf(recentLossPercent, lossPercentFair, lossPercentPoor));
        level = std::max(level, levelOf(recentUnderruns, underrunsFair, underrunsPoor));
    }
    return level;
}

} // namespace orvane
