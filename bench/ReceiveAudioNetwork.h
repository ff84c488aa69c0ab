#pragma once

#include <cstdint>

namespace orvane::bench {

/// Receive audio over the network end to end: the simulator's LAN side on loopback with a tone
/// on its receive audio and faults on its link, our transport, the ring buffer and the player,
/// heard at the private PulseAudio server's speaker. Needs the server up, a QCoreApplication,
/// and runs the simulator's event loop on the calling thread.
struct NetworkPath {
    const char *name = "";
    double loss = 0;
    int delayMs = 0;
    int jitterMs = 0;
    double seconds = 10;
    int latencyEdges = 0; ///< tone edges timed from the radio to the speaker first; 0 for none
};

struct NetworkFigures {
    bool ran = false;
    int edges = 0, edgesHeard = 0;
    double latencyMedianMs = 0, latencyWorstMs = 0; ///< the radio taking a sample in -> speaker
    std::int64_t underruns = 0;
    int gaps = 0; ///< runs of >= 2 ms of silence inside the steady tone at the speaker
    double longestGapMs = 0;
    std::int64_t packets = 0, filled = 0, filledRuns = 0, late = 0, duplicates = 0;
    double levelLowestMs = 0, levelMeanMs = 0, levelHighestMs = 0;
};

NetworkFigures measureNetworkPath(const NetworkPath &path);
void printNetworkFigures(const NetworkPath &path, const NetworkFigures &figures);

} // namespace orvane::bench
