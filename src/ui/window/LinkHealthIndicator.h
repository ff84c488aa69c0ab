#pragma once

#include "session/LinkHealthReport.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace orvane {

class LinkHealth;

/// A small light and figure in the status bar saying how the connection fares: green, amber or
/// red, with the latency beside it and every figure and threshold in its tooltip. Everything
/// it shows is worked out when a report arrives (once a second), so hovering and painting only
/// show what is ready. Hidden while there is no report.
class LinkHealthIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int lightSize = 10;

    explicit LinkHealthIndicator(const LinkHealth &health, QWidget *parent = nullptr);

    /// Shows `report`, or hides the indicator without one.
    void show(const std::optional<LinkHealthReport> &report);

    static QColor colour(LinkHealthReport::Level level);
    /// What the indicator reads: "42 ms", "USB 12 ms", or a dash before the first answer.
    static QString label(const LinkHealthReport &report);
    static QString toolTipFor(const LinkHealthReport &report);

    const QString &text() const { return text_; }
    QColor lightColour() const { return light_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QColor light_;
};

} // namespace orvane
