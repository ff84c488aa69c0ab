/*
 * Draws a level bar with a peak marker and a text column, and reports the same values to
 * accessibility tools. A new level is stored as the target at once, while the value the bar is
 * drawn from slides there by animation; the text and the spoken value use the target. Each
 * animation tick passes through a frame filter before it asks for a repaint, and painting tells
 * the filter what was drawn. Bar and text have separate rectangles, so either can be repainted
 * without the other.
 */
#include "AudioLevelMeter.h"

#include "ui/widgets/PanelStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvane {

namespace {

// Lower than floorDB on purpose of the two readouts: at -80 the bar is empty, yet the text still
// says "-80 dBFS".
constexpr float silentDB = -100;

class AccessibleLevelMeter : public QAccessibleWidget {
public:
    explicit AccessibleLevelMeter(AudioLevelMeter *meter)
        : QAccessibleWidget(meter, QAccessible::Indicator, name()) {}

    static QString name() { return AudioLevelMeter::tr("Microphone level"); }

    QString text(QAccessible::Text type) const override {
        const auto *meter = static_cast<const AudioLevelMeter *>(widget());
        if (type == QAccessible::Value)
            return AudioLevelMeter::accessibleValue(meter->level(), meter->peak());
        if (type == QAccessible::Name)
            return name();
        return QAccessibleWidget::text(type);
    }
};

// Qt asks the installed factories in turn; a null result leaves the object to the others. The
// interface returned belongs to Qt.
QAccessibleInterface *accessibleMeter(const QString &className, QObject *object) {
    if (className == QLatin1StringView(AudioLevelMeter::staticMetaObject.className()))
        if (auto *meter = qobject_cast<AudioLevelMeter *>(object))
            return new AccessibleLevelMeter(meter);
    return nullptr;
}

} // namespace

AudioLevelMeter::AudioLevelMeter(QWidget *parent)
    : QWidget(parent)
    , animation_(new QVariantAnimation(this)) {
    // Factories are registered for the whole process, so the first meter installs this one for all
    // later ones.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleMeter); });
    setAccessibleName(tr("Microphone level"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(panel::calloutFont());
    // Derived from font(), so it has to follow setFont; changeEvent derives it again on later font
    // changes.
    textFont_ = panel::monospacedDigits(font());
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &shown) {
        // Kept up to date even on ticks that draw nothing, because a later setLevel starts its
        // slide from here.
        shown_ = shown.toFloat();
        // Each frame repaints the section under the bar as well: only the ones that show.
        if (frames_.shouldDraw(shown_ == level_, filledPixels(shown_))) {
            frames_.asked();
            update(barRect());
        }
    });
}

double AudioLevelMeter::fraction(float dB) {
    // For example, -12 gives (-12 + 60) / 60 = 0.8; -80 is clamped to 0 and anything above 0 dBFS
    // to 1.
    return std::clamp((double(dB) - floorDB) / -floorDB, 0.0, 1.0);
}

QString AudioLevelMeter::levelText(float level) {
    if (level > silentDB)
        return QString::asprintf("%.0f dBFS", double(level));
    return QStringLiteral("\u2014");
}

QString AudioLevelMeter::accessibleValue(float level, float peak) {
    if (level <= silentDB)
        return tr("Silent");
    // Truncates toward zero where levelText rounds: -12.7 is spoken as -12 and shown as -13.
    return QString::number(static_cast<long>(std::trunc(level))) + tr(" dBFS, peak ") +
           QString::number(static_cast<long>(std::trunc(peak))) + tr(" dBFS");
}

void AudioLevelMeter::setLevel(float level) {
    if (level == level_)
        return;
    // Compared before level_ is overwritten. A move from -12.4 to -12.1 keeps "-12 dBFS", so the
    // text column needs no repaint.
    const bool textChanges = levelText(level) != levelText(level_);
    level_ = level;
    // Stopping leaves shown_ at the last tick's value, so a level that arrives in mid-slide
    // continues from where the bar is.
    animation_->stop();
    if (!isVisible() || fraction(shown_) == fraction(level)) {
        // Nothing on screen to slide from, or the bar stays where it is (below the scale).
        shown_ = level;
        update(barRect());
    } else {
        animation_->setStartValue(shown_);
        animation_->setEndValue(level);
        animation_->start();
    }
    if (textChanges)
        update(textRect());
    announce();
}

void AudioLevelMeter::setPeak(float peak) {
    if (peak == peak_)
        return;
    peak_ = peak;
    update(barRect());
    announce();
}

void AudioLevelMeter::announce() {
    // Spares building the spoken text on every level when no accessibility tool is listening.
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, accessibleValue(level_, peak_));
    QAccessible::updateAccessibility(&event);
}

QSize AudioLevelMeter::sizeHint() const {
    return {240, std::max(barHeight, QFontMetrics(textFont_).height())};
}

QSize AudioLevelMeter::minimumSizeHint() const {
    // 70 for the text, 8 for the gap and at least 60 for the bar: 138 in all.
    return {textWidth + spacing + 60, std::max(barHeight, QFontMetrics(textFont_).height())};
}

QRect AudioLevelMeter::barRect() const {
    // At 240 wide the bar gets 240 - 8 - 70 = 162; a widget narrower than 78 gets an empty bar,
    // not a negative width.
    const int width = std::max(0, this->width() - spacing - textWidth);
    return {0, (height() - barHeight) / 2, width, barHeight};
}

int AudioLevelMeter::filledPixels(float dB) const {
    // In device pixels, the smallest step that can show: a 162-wide bar at -12 dBFS and ratio 2
    // fills 259.2, so 259.
    return static_cast<int>(std::lround(fraction(dB) * barRect().width() * devicePixelRatioF()));
}

QRect AudioLevelMeter::textRect() const {
    return {width() - textWidth, 0, textWidth, height()};
}

void AudioLevelMeter::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        textFont_ = panel::monospacedDigits(font());
        // Both size hints take their height from textFont_, so the layout must ask again.
        updateGeometry();
    }
}

void AudioLevelMeter::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Animation frames ask for the bar alone, and then the text is not laid out again.
    if (event->rect().intersects(textRect())) {
        painter.setFont(textFont_);
        painter.setPen(panel::secondaryText(palette()));
        painter.drawText(textRect(), Qt::AlignRight | Qt::AlignVCenter, levelText(level_));
    }
    const QRectF bar = barRect();
    if (bar.width() <= 0 || !event->rect().intersects(barRect()))
        return;
    const double radius = bar.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bar, radius, radius);
    painter.fillPath(capsule, panel::quaternaryFill(palette()));

    // The same measure the animation ticks pass to shouldDraw, so the filter compares like with
    // like.
    frames_.drew(filledPixels(shown_));
    const double filled = bar.width() * fraction(shown_);
    if (filled > 0) {
        // The colours sit at fixed places of the scale, so a low level shows green alone. The
        // bands change hard: a stop given at the position of an earlier one would be put
        // before it, so each band starts just after the last one ends.
        const auto after = [](double position) { return std::nextafter(position, 1.0); };
        // Spans the whole bar, not the filled part. On this scale 0.8 is -12 dBFS, where yellow
        // begins, and 0.95 is -3 dBFS, where red begins.
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0, panel::meterGreen());
        gradient.setColorAt(0.8, panel::meterGreen());
        gradient.setColorAt(after(0.8), panel::meterYellow());
        gradient.setColorAt(0.95, panel::meterYellow());
        gradient.setColorAt(after(0.95), panel::meterRed());
        gradient.setColorAt(1, panel::meterRed());
        painter.save();
        // Rounds the fill's ends to the track's shape; restoring afterwards keeps the clip off the
        // peak marker.
        painter.setClipPath(capsule);
        painter.fillRect(QRectF(bar.left(), bar.top(), filled, bar.height()), gradient);
        painter.restore();
    }
    if (peak_ > floorDB) {
        // The marker's right edge sits at the peak: -6 dBFS on a 162-wide bar is 145.8, so it
        // starts at 143.8. Just above the floor it is held at the bar's left edge.
        const double left = std::max(0.0, bar.width() * fraction(peak_) - markerWidth);
        painter.fillRect(QRectF(bar.left() + left, bar.top(), markerWidth, bar.height()),
                         palette().color(QPalette::WindowText));
    }
}

} // namespace orvane
