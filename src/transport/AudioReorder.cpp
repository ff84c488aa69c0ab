#include "AudioReorder.h"

#include "protocol/AudioFormat.h"

#include <algorithm>
#include <cstdlib>

namespace orvane {

AudioReorder::AudioReorder(Deliver deliver, Duration wait, Duration longest)
    : deliver_(std::move(deliver))
    , shortestWait_(wait)
    , longestWait_(std::max(wait, longest))
    , wait_(wait) {}

void AudioReorder::accept(std::uint16_t counter, ByteView pcm16, MonotonicTime now) {
    if (!started_) {
        started_ = true;
        next_ = counter;
        lastWiden_ = lastNarrow_ = now;
    }
    narrow(now);
    auto ahead = static_cast<std::uint16_t>(counter - next_);
    if (ahead >= 0x8000) {
        const auto behind = static_cast<std::uint16_t>(next_ - counter);
        const Played how = behind <= window ? played_[counter % window] : Played::unknown;
        ++(how == Played::packet ? counters_.duplicates : counters_.late);
        if (how != Played::packet)
            widen(wait_ + waitMargin, now);
        return;
    }
    if (ahead >= window) {
        restartAt(counter);
        ahead = 0;
    }
    if (ahead == 0 && extent_ == 0) {
        // The common case, in order with nothing held: straight on, with no copy.
        release(pcm16);
        advance(Played::packet);
        return;
    }
    if (ahead < extent_ && slot(ahead).arrived) {
        ++counters_.duplicates;
        return;
    }
    if (ahead < extent_) {
        // A straggler in time: how long the first packet after it has waited shows the spread.
        if (const auto due = nextDeadline())
            widen(now - (*due - wait_) + waitMargin, now);
    }
    for (std::size_t i = extent_; i <= ahead; ++i)
        slot(i) = Slot{};
    extent_ = std::max<std::size_t>(extent_, ahead + 1u);
    Slot &target = slot(ahead);
    target.arrived = true;
    target.arrival = now;
    target.pcm16.assign(pcm16.begin(), pcm16.end());
    ++held_;
    releaseArrived();
}

void AudioReorder::onTimer(MonotonicTime now) {
    for (auto due = nextDeadline(); due && *due <= now; due = nextDeadline()) {
        fillHead();
        releaseArrived();
    }
}

std::optional<MonotonicTime> AudioReorder::nextDeadline() const {
    // The head is missing whenever anything is held; it is due once the first packet that came
    // after it has waited long enough for a straggler.
    std::optional<MonotonicTime> first;
    for (std::size_t i = 1; i < extent_; ++i) {
        const Slot &held = slot(i);
        if (held.arrived && (!first || held.arrival < *first))
            first = held.arrival;
    }
    if (!first)
        return std::nullopt;
    return *first + wait_;
}

void AudioReorder::release(ByteView pcm16) {
    ++counters_.delivered;
    // A packet without a whole sample only takes its place.
    if (pcm16.empty())
        return;
    const auto samples = static_cast<std::int64_t>(pcm16.size() / 2);
    if (extra_ - samples >= extraReserveWanted() && isSilence(pcm16)) {
        // Silence left out is not missed: the reserve the path no longer needs goes here.
        extra_ -= samples;
        return;
    }
    last_.assign(pcm16.begin(), pcm16.end());
    lastWasFilled_ = false;
    if (deliver_)
        deliver_(pcm16);
}

void AudioReorder::releaseArrived() {
    while (extent_ > 0 && slot(0).arrived) {
        Slot taken = std::move(slot(0));
        slot(0) = Slot{};
        --held_;
        release(taken.pcm16);
        advance(Played::packet);
    }
}

void AudioReorder::fillHead() {
    // The first filled place of a run fades the last 10 ms heard out, so a loss is a dip rather
    // than a click; the rest of the run stays at the silence the fade reached.
    const std::size_t samples = last_.size() / 2;
    // Longer or shorter by the change of reserve the wait asks for, at most one place's length.
    const auto place = static_cast<std::int64_t>(samples);
    const auto change = std::clamp(extraReserveWanted() - extra_, -place, place);
    extra_ += change;
    fill_.assign(static_cast<std::size_t>(place + change) * 2, 0);
    if (!lastWasFilled_) {
        for (std::size_t i = 0; i < std::min(samples, fill_.size() / 2); ++i) {
            const auto value = static_cast<std::int16_t>(
                static_cast<std::uint16_t>(last_[2 * i] | (last_[2 * i + 1] << 8)));
            const auto faded = static_cast<std::int16_t>(static_cast<std::int32_t>(value) *
                                                         static_cast<std::int32_t>(samples - i) /
                                                         static_cast<std::int32_t>(samples));
            const auto bits = static_cast<std::uint16_t>(faded);
            fill_[2 * i] = static_cast<std::uint8_t>(bits & 0xFF);
            fill_[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
        }
    }
    lastWasFilled_ = true;
    ++counters_.concealed;
    advance(Played::filled);
    if (!fill_.empty() && deliver_)
        deliver_(fill_);
}

void AudioReorder::restartAt(std::uint16_t counter) {
    // Too far ahead to be the same run of packets (the radio started its count again, or a loss
    // longer than the window): what is held goes on in order, and the order starts afresh.
    while (extent_ > 0) {
        if (slot(0).arrived) {
            releaseArrived();
        } else {
            slot(0) = Slot{};
            head_ = (head_ + 1) % window;
            --extent_;
        }
    }
    ++counters_.restarts;
    next_ = counter;
    played_.fill(Played::unknown);
}

std::int64_t AudioReorder::extraReserveWanted() const {
    const auto wanted = std::min<Duration>(2 * (wait_ - shortestWait_), longestExtraReserve);
    return static_cast<std::int64_t>(audioSampleRate) * wanted.count() * Duration::period::num /
           Duration::period::den;
}

bool AudioReorder::isSilence(ByteView pcm16) {
    for (std::size_t i = 0; i + 1 < pcm16.size(); i += 2) {
        const auto value =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm16[i] | (pcm16[i + 1] << 8)));
        if (std::abs(int{value}) > silenceLevel)
            return false;
    }
    return true;
}

void AudioReorder::widen(Duration needed, MonotonicTime now) {
    // A straggler near the wait keeps it where it is, as the path is still that jittery.
    if (needed + waitMargin >= wait_)
        lastWiden_ = now;
    wait_ = std::clamp(needed, wait_, longestWait_);
}

void AudioReorder::narrow(MonotonicTime now) {
    if (now - lastWiden_ < shrinkAfter || now - lastNarrow_ < std::chrono::seconds(1))
        return;
    lastNarrow_ = now;
    wait_ = std::max(shortestWait_, wait_ - std::chrono::milliseconds(1));
}

void AudioReorder::advance(Played how) {
    played_[next_ % window] = how;
    ++next_;
    if (extent_ > 0) {
        head_ = (head_ + 1) % window;
        --extent_;
    }
}

} // namespace orvane
