/*
 * Paints a ring of spokes and an elided line of text, and presents both to assistive tools as one
 * busy static text. Showing the widget starts a timer that advances the phase and repaints the
 * ring, and hiding it stops the timer. A changed text asks for a new layout, a full repaint and,
 * while accessibility is in use, a name change event.
 */
#include "BannerProgress.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

// One turn a second, as desktop spinners go.
constexpr int stepMilliseconds = 1000 / BannerProgress::spokes;

class BannerProgressAccessible final : public QAccessibleWidget {
public:
    explicit BannerProgressAccessible(BannerProgress *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        // The name is read from the widget on each query, so it needs no copy here that setText
        // would have to keep in step.
        if (kind == QAccessible::Name)
            return progress()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        auto state = QAccessibleWidget::state();
        state.busy = true;
        return state;
    }

private:
    BannerProgress *progress() const { return static_cast<BannerProgress *>(widget()); }
};

QAccessibleInterface *accessibleFor(const QString &, QObject *object) {
    if (auto *progress = qobject_cast<BannerProgress *>(object))
        return new BannerProgressAccessible(progress);
    return nullptr;
}

} // namespace

BannerProgress::BannerProgress(QWidget *parent)
    : QWidget(parent)
    , timer_(new QTimer(this)) {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    timer_->setInterval(stepMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % spokes;
        // Just the strip holding the ring is repainted, since a step leaves the text as it was.
        update(0, 0, indicatorSize, height());
    });
}

void BannerProgress::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    // The size hint depends on the text's width, so the layout has to ask for it again.
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

bool BannerProgress::isSpinning() const {
    return timer_->isActive();
}

QSize BannerProgress::sizeHint() const {
    const auto metrics = fontMetrics();
    return {indicatorSize + gap + metrics.horizontalAdvance(text_),
            std::max(indicatorSize, metrics.height())};
}

QSize BannerProgress::minimumSizeHint() const {
    // Leaves the text out, so a layout may squeeze it away entirely; painting elides what does not
    // fit.
    return {indicatorSize, std::max(indicatorSize, fontMetrics().height())};
}

void BannerProgress::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Spokes from the inner to the outer radius; the brightest one leads and the rest fade
    // behind it, as the familiar desktop spinner does.
    const QPointF centre(indicatorSize / 2.0, height() / 2.0);
    const double outer = indicatorSize / 2.0 - 1.0;
    const double inner = outer * 0.45;
    QColor ink = palette().color(QPalette::WindowText);
    QPen pen;
    pen.setWidthF(std::max(1.5, indicatorSize / 9.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // Steps this spoke lags the leading one; adding spokes keeps the left side of the
        // remainder from going negative. With phase 2, spoke 5 gives (2 - 5 + 12) % 12 = 9.
        const int behind = (phase_ - spoke + spokes) % spokes;
        // Opacity falls evenly from 1.0 at the leader to 0.25 at the spoke 11 steps behind.
        ink.setAlphaF(static_cast<float>(1.0 - 0.75 * behind / (spokes - 1)));
        pen.setColor(ink);
        painter.setPen(pen);
        const double angle = 2 * std::numbers::pi * spoke / spokes;
        // Spoke 0 points straight up, and because y grows downwards, higher spokes follow
        // clockwise.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }

    const QRect textArea(indicatorSize + gap, 0, width() - indicatorSize - gap, height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text_, Qt::ElideRight, textArea.width()));
}

void BannerProgress::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The phase is not reset, so the ring goes on from where it last stopped.
    timer_->start();
}

void BannerProgress::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

} // namespace orvane
