/*
 * Shows a link's health as a coloured light beside a short latency figure, with the details in a
 * tooltip. Each change signal fetches the current report and passes it to one update method, which
 * hides the widget if there is none. Otherwise that method derives the label, colour, tooltip and
 * spoken rating from the report and stores the label and colour for painting. The size hint reads
 * the stored label too, so a change in its length also triggers a new layout.
 */
#include "LinkHealthIndicator.h"

#include "session/LinkHealth.h"

#include <QPainter>

#include <chrono>

namespace orvane {

namespace {

using Report = LinkHealthReport;
using Level = Report::Level;

constexpr int lightGap = 5;

// The cast truncates towards zero, so 1.9 ms is shown as 1.
qint64 milliseconds(Duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// These helpers are not members, so they call the widget class's tr() to keep its translation
// context.
QString levelName(Level level) {
    switch (level) {
    case Level::good:
        return LinkHealthIndicator::tr("good");
    case Level::fair:
        return LinkHealthIndicator::tr("fair");
    case Level::poor:
        return LinkHealthIndicator::tr("poor");
    }
    // Reached only by a value outside the three levels.
    return {};
}

QString latencyText(const Report &report) {
    return report.latency ? LinkHealthIndicator::tr("%1 ms").arg(milliseconds(*report.latency))
                          : LinkHealthIndicator::tr("no answer yet");
}

} // namespace

LinkHealthIndicator::LinkHealthIndicator(const LinkHealth &health, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("linkHealth"));
    setAccessibleName(tr("Link health"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&health, &LinkHealth::reportChanged, this, [this, &health] { show(health.report()); });
    // The signal reports changes only, so the present state has to be read once here.
    show(health.report());
}

QColor LinkHealthIndicator::colour(Level level) {
    switch (level) {
    case Level::good:
        return QColor(0x34, 0xA8, 0x53);
    case Level::fair:
        return QColor(0xFF, 0xA5, 0x00);
    case Level::poor:
        return QColor(0xE5, 0x39, 0x35);
    }
    return {};
}

// A latency of 42 ms gives "USB 42 ms" over USB and "42 ms" otherwise. With no latency yet, a dash
// takes the place of the figure and its unit.
QString LinkHealthIndicator::label(const Report &report) {
    const QString latency =
        report.latency ? tr("%1 ms").arg(milliseconds(*report.latency)) : QStringLiteral("\u2013");
    return report.medium == Report::Medium::usb ? tr("USB %1").arg(latency) : latency;
}

QString LinkHealthIndicator::toolTipFor(const Report &report) {
    QStringList lines;
    lines << tr("Link health: %1").arg(levelName(report.level()));
    // The USB tooltip ends early: it has no packet loss or receive-audio lines, and its limits are
    // for reply time alone.
    if (report.medium == Report::Medium::usb) {
        lines << tr("Poll reply time (median of the last 10 s): %1").arg(latencyText(report));
        lines << tr("Damaged frames dropped: %1").arg(report.damagedFrames);
        lines << tr("Amber above %1 ms, red above %2 ms.")
                     .arg(milliseconds(Report::replyTimeFair))
                     .arg(milliseconds(Report::replyTimePoor));
        return lines.join(QLatin1Char('\n'));
    }
    lines << tr("Ping round trip (median of the last 10 s): %1").arg(latencyText(report));
    // The loss is printed with one decimal. The last percent sign has no digit after it, so it is
    // no placeholder and stays in the text.
    lines << tr("Packets lost: %1, recovered: %2; lost in the last 10 s: %3 %")
                 .arg(report.packetsLost)
                 .arg(report.packetsRecovered)
                 .arg(report.recentLossPercent, 0, 'f', 1);
    lines << tr("Receive-audio packets filled in: %1, arrived too late: %2")
                 .arg(report.audioConcealed)
                 .arg(report.audioLate);
    lines << tr("Receive-audio underruns: %1; in the last 10 s: %2")
                 .arg(report.underruns)
                 .arg(report.recentUnderruns);
    lines << tr("Damaged frames dropped: %1").arg(report.damagedFrames);
    // Each arg() fills the lowest-numbered marker left, so the calls must follow the numbering:
    // fair latency, fair loss, poor latency, poor loss, underruns.
    lines << tr("Amber above %1 ms, %2 % loss or any underrun; red above %3 ms, %4 % loss or "
                "%5 underruns in 10 s.")
                 .arg(milliseconds(Report::roundTripFair))
                 .arg(Report::lossPercentFair)
                 .arg(milliseconds(Report::roundTripPoor))
                 .arg(Report::lossPercentPoor)
                 .arg(Report::underrunsPoor);
    return lines.join(QLatin1Char('\n'));
}

void LinkHealthIndicator::show(const std::optional<Report> &report) {
    // Without a report only the visibility changes; the old label and colour stay stored until the
    // next report replaces them.
    if (!report) {
        setVisible(false);
        return;
    }
    const QString text = label(*report);
    // Compared before the old label is overwritten. Going from "99 ms" to "100 ms" changes the
    // length and so asks for a new layout.
    const bool resized = text.size() != text_.size();
    text_ = text;
    light_ = colour(report->level());
    setToolTip(toolTipFor(*report));
    // The figures move every second; a screen reader hears of the light only when its rating
    // does, and the figures stay in the tooltip for whoever asks.
    const QString rating = tr("Link health: %1").arg(levelName(report->level()));
    if (rating != accessibleDescription())
        setAccessibleDescription(rating);
    if (resized)
        updateGeometry();
    setVisible(true);
    update();
}

QSize LinkHealthIndicator::sizeHint() const {
    const QFontMetrics metrics(font());
    // Room for the widest figure the label takes, so the status bar does not shift each second.
    const int textWidth =
        std::max(metrics.horizontalAdvance(text_), metrics.horizontalAdvance(tr("USB 0000 ms")));
    // The fixed size policy makes this hint the widget's size in a layout: light, gap and text
    // across, and the taller of light and text down.
    return {lightSize + lightGap + textWidth, std::max(lightSize, metrics.height())};
}

void LinkHealthIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen straddles the outline, so the circle is inset by half a pixel and made one
    // pixel smaller to keep its edge inside the light's square. In a height of 20, a light of 10
    // starts at 5.5 and its edge covers 5 to 15.
    const QRectF light(0.5, (height() - lightSize) / 2.0 + 0.5, lightSize - 1, lightSize - 1);
    painter.setPen(QPen(light_.darker(140), 1));
    painter.setBrush(light_);
    painter.drawEllipse(light);
    painter.setPen(palette().color(QPalette::WindowText));
    // The text starts after the light and the gap, the same offset the size hint allows for.
    painter.drawText(rect().adjusted(lightSize + lightGap, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text_);
}

} // namespace orvane
