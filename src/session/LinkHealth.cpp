/*
 * Turns running totals into a periodic health report. Over USB a tick builds the report at once
 * from the poll reply time; on the network it asks the transport for figures, and the report is
 * built when they come back. Recent loss and underruns are differences between the newest totals
 * and an older sample kept in a queue. The connection's token ties each answer to the start that
 * asked for it.
 */
#include "LinkHealth.h"

#include "audio/AudioRingBuffer.h"
#include "transport/RadioTransport.h"

#include <QPointer>

namespace orvane {

LinkHealth::LinkHealth(Clock &clock, Sources sources, QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , sources_(std::move(sources))
    , timer_(clock_.makeTimer([this] { tick(); })) {}

LinkHealth::~LinkHealth() = default;

void LinkHealth::start(LinkHealthReport::Medium medium,
                       std::shared_ptr<const AudioRingBuffer> networkAudio) {
    medium_ = medium;
    networkAudio_ = std::move(networkAudio);
    token_ = sources_.token();
    samples_.clear();
    // The buffer's count need not be zero here, so the report's total is taken relative to this
    // value.
    underrunsAtStart_ = networkAudio_ ? networkAudio_->underruns() : 0;
    // Counts start with the connection: the first windows measure from here.
    samples_.push_back({clock_.now(), 0, 0, underrunsAtStart_});
    nextTick_ = clock_.now() + updateInterval;
    timer_->start(nextTick_);
}

void LinkHealth::stop() {
    timer_->cancel();
    // Figures requested before the stop no longer match the token and are dropped when they
    // arrive.
    token_ = 0;
    networkAudio_.reset();
    samples_.clear();
    publish(std::nullopt);
}

void LinkHealth::tick() {
    // Stepped from the planned time, not from now, so a late tick does not push back those after
    // it.
    nextTick_ += updateInterval;
    timer_->start(nextTick_);
    if (medium_ == LinkHealthReport::Medium::usb) {
        LinkHealthReport report;
        report.medium = medium_;
        report.latency = sources_.replyTime(clock_.now(), LinkHealthReport::window);
        report.damagedFrames = damagedFrames();
        publish(report);
        return;
    }
    RadioTransport *transport = sources_.transport();
    if (transport == nullptr || sources_.token() != token_)
        return;
    QPointer<LinkHealth> self(this);
    const auto token = token_;
    transport->readStatistics([self, token](const LinkStatistics &figures) {
        // Figures of an ended connection, or of one before a restart, are no one's.
        if (self && self->token_ == token)
            self->take(figures);
    });
}

void LinkHealth::take(const LinkStatistics &figures) {
    const auto now = clock_.now();
    const Sample sample{now, figures.packetsReceived, figures.packetsLost,
                        networkAudio_ ? networkAudio_->underruns() : 0};
    // The window reaches back to the newest sample at least `window` old.
    while (samples_.size() > 1 && now - samples_[1].at >= LinkHealthReport::window)
        samples_.pop_front();
    // One sample always stays in the queue; on a young connection it is the one from start, so the
    // window covers the time so far.
    const Sample &since = samples_.front();
    const auto lost = sample.lost - since.lost;
    const auto arrived = sample.received - since.received;

    LinkHealthReport report;
    report.medium = medium_;
    report.latency = figures.roundTrip;
    report.packetsLost = figures.packetsLost;
    report.packetsRecovered = figures.packetsRecovered;
    report.audioConcealed = figures.audioConcealed;
    report.audioLate = figures.audioLate;
    report.underruns = sample.underruns - underrunsAtStart_;
    // Loss is a share of lost and arrived packets together: 2 lost and 98 arrived give 2.0. With
    // neither, it is 0 rather than a division by zero.
    report.recentLossPercent =
        lost + arrived > 0 ? 100.0 * static_cast<double>(lost) / static_cast<double>(lost + arrived)
                           : 0.0;
    report.recentUnderruns = sample.underruns - since.underruns;
    report.damagedFrames = damagedFrames();
    samples_.push_back(sample);
    publish(report);
}

std::int64_t LinkHealth::damagedFrames() const {
    return sources_.damagedFrames ? sources_.damagedFrames() : 0;
}

void LinkHealth::publish(std::optional<LinkHealthReport> report) {
    // An unchanged report emits no signal, so a repeated stop is silent.
    if (report_ == report)
        return;
    report_ = std::move(report);
    emit reportChanged();
}

} // namespace orvane
