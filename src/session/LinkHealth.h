#pragma once

#include "LinkHealthReport.h"
#include "protocol/Clock.h"
#include "transport/LinkStatistics.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class AudioRingBuffer;
class RadioTransport;

/// The connection's health, read once every `updateInterval` while connected: from the network
/// transport's own figures (on its thread, handed back) and the receive-audio buffer, or from
/// the poll loop's reply times over USB. Nothing is read between updates, so whoever shows the
/// report costs the GUI thread no more than one update a second.
class LinkHealth : public QObject {
    Q_OBJECT

public:
    static constexpr Duration updateInterval = std::chrono::seconds(1);

    struct Sources {
        /// The current connection's transport (null without one) and its token.
        std::function<RadioTransport *()> transport;
        std::function<std::uint64_t()> token;
        /// The serial line's poll reply time over a window before a time.
        std::function<std::optional<Duration>(MonotonicTime now, Duration window)> replyTime;
        /// Frames from the radio dropped as damaged since the connection started.
        std::function<std::int64_t()> damagedFrames;
    };

    LinkHealth(Clock &clock, Sources sources, QObject *parent = nullptr);
    ~LinkHealth() override;

    /// Starts reading for a connection just opened; `networkAudio` is its receive-audio buffer
    /// (none over USB).
    void start(LinkHealthReport::Medium medium,
               std::shared_ptr<const AudioRingBuffer> networkAudio);
    /// No report from now on, until the next start.
    void stop();

    /// None before the first update of a connection, and without one.
    const std::optional<LinkHealthReport> &report() const { return report_; }

signals:
    void reportChanged();

private:
    struct Sample {
        MonotonicTime at;
        std::int64_t received = 0;
        std::int64_t lost = 0;
        std::int64_t underruns = 0;
    };

    void tick();
    void take(const LinkStatistics &figures);
    void publish(std::optional<LinkHealthReport> report);
    std::int64_t damagedFrames() const;

    Clock &clock_;
    Sources sources_;
    std::unique_ptr<Timer> timer_;
    MonotonicTime nextTick_{};
    LinkHealthReport::Medium medium_ = LinkHealthReport::Medium::network;
    std::shared_ptr<const AudioRingBuffer> networkAudio_;
    std::uint64_t token_ = 0; ///< the connection being read; 0 while stopped
    std::int64_t underrunsAtStart_ = 0;
    std::deque<Sample> samples_;
    std::optional<LinkHealthReport> report_;
};

} // namespace orvane
