/*
 * Keeps the state of the simulated scope and turns a sweep's amplitudes into CI-V frames. Commands
 * set the on/off switch, each link's data output, the mode and the half-span; the first two also
 * start or clear the deadline of the next sweep. When it falls due, the caller takes the window,
 * fills in the amplitudes, fetches the frames for each sending link and then reports the sweep as
 * sent, which sets the next deadline.
 */
#include "SimulatedScope.h"

#include "RadioFrame.h"

#include "protocol/BCD.h"
#include "protocol/CIVFrame.h"

#include <algorithm>
#include <cmath>

namespace orvane::sim {

namespace {

constexpr std::uint8_t scopeCommand = 0x27;
constexpr std::uint8_t waveform = 0x00;
constexpr std::uint8_t mainScope = 0x00;
constexpr int serialAmplitudeDivisions = 10;

bool isBCD(ByteView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](std::uint8_t b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; });
}

std::uint8_t bcdByte(int value) {
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

// `payload` starts with a placeholder byte that becomes the command.
Bytes frame(std::uint8_t to, std::uint8_t from, Bytes &payload) {
    payload[0] = scopeCommand;
    return radioFrame(to, from, payload);
}

// Callers use this to check validity: `!onOff(x)` asks whether the optional is empty, so 0 passes
// as a valid "off" and 2 is refused.
std::optional<bool> onOff(std::uint8_t value) {
    if (value > 1)
        return std::nullopt;
    return value == 1;
}

} // namespace

SimulatedScope::SimulatedScope(RadioModel model, double sweepsPerSecond)
    : model_(model)
    , points_(model == RadioModel::ic7760 ? 689 : 475) {
    // 20 sweeps per second make a period of 50 ms. A rate of zero leaves the period empty, and
    // isSending then stays false whatever is switched on.
    if (sweepsPerSecond > 0.0)
        period_ = std::chrono::duration_cast<Duration>(
            std::chrono::duration<double>(1.0 / sweepsPerSecond));
    requester_.fill(controllerAddress);
}

// A sub-command without a value reads and one with a value sets. Other lengths and values are
// refused before any state changes.
CommandReply SimulatedScope::command(Link link, std::uint8_t requester, ByteView payload,
                                     std::int64_t frequency, MonotonicTime now) {
    if (payload.empty())
        return CommandReply::ng();
    const std::uint8_t sub = payload[0];
    const auto rest = payload.subspan(1);
    switch (sub) {
    case 0x10: // scope on / off
        if (rest.empty())
            return CommandReply::data(scopeCommand, {sub, static_cast<std::uint8_t>(on_)});
        if (rest.size() != 1 || !onOff(rest[0]))
            return CommandReply::ng();
        setOn(rest[0] == 1, now);
        return CommandReply::ok();
    case 0x11: { // data output on / off, for the link it was asked on
        auto &output = output_[static_cast<std::size_t>(index(link))];
        if (rest.empty())
            return CommandReply::data(scopeCommand, {sub, static_cast<std::uint8_t>(output)});
        if (rest.size() != 1 || !onOff(rest[0]))
            return CommandReply::ng();
        // Stored before schedule runs, because schedule reads it through isSending to decide
        // whether a sweep is due.
        output = rest[0] == 1;
        requester_[static_cast<std::size_t>(index(link))] = requester;
        schedule(now);
        return CommandReply::ok();
    }
    case 0x14: // centre or fixed-edge mode
        if (rest.empty() || rest[0] != mainScope)
            return CommandReply::ng();
        if (rest.size() == 1)
            return CommandReply::data(scopeCommand,
                                      {sub, mainScope, static_cast<std::uint8_t>(!centred_)});
        if (rest.size() != 2 || !onOff(rest[1]))
            return CommandReply::ng();
        // The edges are taken only on the change from centre mode, so selecting fixed mode twice
        // does not move them. At 14,200,000 Hz with a 25 kHz half-span they become 14,175,000 and
        // 14,225,000.
        if (rest[1] == 1 && centred_)
            fixed_ = FrequencyRange{frequency - halfSpan_, frequency + halfSpan_};
        centred_ = rest[1] == 0;
        return CommandReply::ok();
    case 0x15: { // centre-mode half-span
        if (rest.empty() || rest[0] != mainScope)
            return CommandReply::ng();
        if (rest.size() == 1) {
            const auto span = bcdLittleEndian(halfSpan_, 5);
            Bytes reply(2 + span.size());
            reply[0] = sub;
            reply[1] = mainScope;
            std::copy(span.begin(), span.end(), reply.begin() + 2);
            return CommandReply::data(scopeCommand, reply);
        }
        const auto digits = rest.subspan(1);
        if (digits.size() != 5 || !isBCD(digits))
            return CommandReply::ng();
        const auto span = decodeBCDLittleEndian(digits);
        if (std::find(halfSpans.begin(), halfSpans.end(), span) == halfSpans.end())
            return CommandReply::ng();
        // In fixed mode the current window keeps its width; the new span takes effect in centre
        // mode, or when fixed mode is next entered from it.
        halfSpan_ = span;
        return CommandReply::ok();
    }
    default:
        return CommandReply::ng();
    }
}

void SimulatedScope::setOn(bool on, MonotonicTime now) {
    on_ = on;
    schedule(now);
}

bool SimulatedScope::isSending(Link link) const {
    return on_ && !broken_ && period_ && output_[static_cast<std::size_t>(index(link))];
}

std::optional<MonotonicTime> SimulatedScope::nextSweep() const {
    return next_;
}

void SimulatedScope::sweepSent(MonotonicTime now) {
    if (!next_ || !period_)
        return;
    // With a 50 ms period and a sweep due at 100 ms, sending at 130 ms sets the next to 150 ms and
    // sending at 170 ms sets it to 220 ms.
    next_ = now - *next_ < *period_ ? *next_ + *period_ : now + *period_;
    // stopForGood only marks the scope as broken, so a deadline left from before is cleared here.
    if (!isSending(Link::serial) && !isSending(Link::network))
        next_.reset();
}

// A deadline already set is kept, so a second link that starts taking sweeps joins the running
// rhythm. The first one gets a sweep at once.
void SimulatedScope::schedule(MonotonicTime now) {
    const bool sending = isSending(Link::serial) || isSending(Link::network);
    if (!sending)
        next_.reset();
    else if (!next_)
        next_ = now;
}

ScopeWindow SimulatedScope::window(std::int64_t frequency) {
    ScopeWindow window;
    window.centred = centred_;
    window.halfSpan = halfSpan_;
    if (centred_) {
        window.lower = frequency - halfSpan_;
        window.upper = frequency + halfSpan_;
    } else {
        if (!fixed_)
            fixed_ = FrequencyRange{frequency - halfSpan_, frequency + halfSpan_};
        if (!fixed_->contains(frequency)) {
            // Edges of 14,175,000 and 14,225,000 with the receiver moved to 14,230,000 become
            // 14,205,000 and 14,255,000.
            const auto half = (fixed_->upper - fixed_->lower) / 2;
            fixed_ = FrequencyRange{frequency - half, frequency + half};
        }
        window.lower = fixed_->lower;
        window.upper = fixed_->upper;
    }
    window.outOfRange = window.lower < minimumFrequency || window.upper > maximumFrequency(model_);
    return window;
}

std::vector<Bytes> SimulatedScope::frames(Link link, std::uint8_t from, const ScopeWindow &window,
                                          ByteView amplitudes) const {
    const auto to = requester_[static_cast<std::size_t>(index(link))];
    const bool serial = link == Link::serial;
    const int divisions = serial ? serialAmplitudeDivisions + 1 : 1;

    // Division 1: the header. The first frequency is the centre or the lower edge, the second
    // the half-span or the upper edge; edges below 0 Hz cannot be written and go out as 0.
    Bytes header = {
        0,    waveform,           mainScope,
        0x01, bcdByte(divisions), static_cast<std::uint8_t>(window.centred ? 0x00 : 0x01)};
    append(header,
           bcdLittleEndian(window.centred ? (window.lower + window.upper) / 2 : window.lower, 5));
    append(header, bcdLittleEndian(window.centred ? window.halfSpan : window.upper, 5));
    header.push_back(window.outOfRange ? 0x01 : 0x00);

    std::vector<Bytes> result;
    if (!serial) {
        append(header, amplitudes);
        result.push_back(frame(to, from, header));
        return result;
    }
    result.push_back(frame(to, from, header));
    // Rounded up so that ten divisions hold all bins: 475 make nine of 48 and a last one of 43.
    const std::size_t chunk =
        (amplitudes.size() + serialAmplitudeDivisions - 1) / serialAmplitudeDivisions;
    for (int division = 2; division <= divisions; ++division) {
        // Both ends are held to the size, so a short sweep gives empty last divisions instead of
        // reading past its end: 12 amplitudes fill six divisions of two.
        const std::size_t begin =
            std::min(amplitudes.size(), chunk * static_cast<std::size_t>(division - 2));
        const std::size_t end = std::min(amplitudes.size(), begin + chunk);
        Bytes payload = {0, waveform, mainScope, bcdByte(division), bcdByte(divisions)};
        append(payload, amplitudes.subspan(begin, end - begin));
        result.push_back(frame(to, from, payload));
    }
    return result;
}

std::uint8_t SimulatedScope::amplitude(double dbm) {
    const double units = (dbm + 140.0) * 1.6;
    // Written as a negated test so that NaN also gives 0. For ordinary levels, -100 dBm gives 40 *
    // 1.6 = 64, and -40 dBm and above give 160.
    if (!(units > 0.0))
        return 0;
    return static_cast<std::uint8_t>(std::lround(std::min(units, 160.0)));
}

} // namespace orvane::sim
