#pragma once

#include "CommandReply.h"
#include "Link.h"

#include "protocol/Bytes.h"
#include "protocol/Clock.h"
#include "protocol/FrequencyRange.h"
#include "protocol/RadioModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::sim {

/// The frequencies one sweep covers and how its header describes them.
struct ScopeWindow {
    std::int64_t lower = 0; ///< Hz, first bin
    std::int64_t upper = 0; ///< Hz, last bin
    bool centred = true;
    std::int64_t halfSpan = 0; ///< Hz, centre mode only
    /// Part of the window lies outside what the model can receive.
    bool outOfRange = false;
};

/// The radio's spectrum scope: on or off, its data output per link, centre or fixed-edge mode,
/// the span, and the pace of its sweeps; it builds the CI-V frames of a sweep for each link.
///
/// Centre mode shows the tuned frequency +/- the half-span. Fixed-edge mode keeps the edges it
/// had when it was selected while the receiver tunes inside them; tuning beyond an edge moves
/// the window, keeping its width, so that the tuned frequency is in its middle again.
class SimulatedScope {
public:
    /// Standard half-spans, Hz; the only ones the radio accepts.
    static constexpr std::array<std::int64_t, 8> halfSpans = {2'500,  5'000,   10'000,  25'000,
                                                              50'000, 100'000, 250'000, 500'000};

    SimulatedScope(RadioModel model, double sweepsPerSecond);

    /// Bins per sweep: 475, or 689 on the IC-7760.
    std::size_t points() const { return points_; }

    /// One command 0x27 from `link` (`payload` after the command byte) while the receiver is
    /// tuned to `frequency`. `requester` is who gets the sweeps on that link.
    CommandReply command(Link link, std::uint8_t requester, ByteView payload,
                         std::int64_t frequency, MonotonicTime now);
    /// The scope switched on or off on the front panel; the data output settings stay.
    void setOn(bool on, MonotonicTime now);
    /// The scope broke down: it never sends again, whatever it is asked.
    void stopForGood() { broken_ = true; }

    bool isSending(Link link) const;
    /// When the next sweep is due; none while no link takes sweeps.
    std::optional<MonotonicTime> nextSweep() const;
    /// Call after sending the sweep that was due by `now`: the next one is one period later,
    /// or one period after `now` if the radio fell more than a period behind.
    void sweepSent(MonotonicTime now);

    /// The window of a sweep with the receiver on `frequency`; may move the fixed window.
    ScopeWindow window(std::int64_t frequency);

    /// The frames of one sweep for `link`, sent by the radio at `from`: a header division and
    /// ten amplitude divisions on the serial link, one division with everything on the network.
    /// Amplitudes are 0...160 (full scale) so that no byte can be taken for a frame's end.
    std::vector<Bytes> frames(Link link, std::uint8_t from, const ScopeWindow &window,
                              ByteView amplitudes) const;

    /// Scope units for a level at the antenna: 0 at -140 dBm, 1.6 per dB, full scale 160.
    static std::uint8_t amplitude(double dbm);

private:
    void schedule(MonotonicTime now);

    RadioModel model_;
    std::size_t points_;
    std::optional<Duration> period_;
    bool on_ = true;
    bool broken_ = false;
    std::array<bool, linkCount> output_{};
    std::array<std::uint8_t, linkCount> requester_{};
    bool centred_ = true;
    std::int64_t halfSpan_ = 25'000;
    std::optional<FrequencyRange> fixed_;
    std::optional<MonotonicTime> next_;
};

} // namespace orvane::sim
