#include "TransmitButton.h"

#include "session/RadioController.h"
#include "ui/widgets/Announcer.h"
#include "ui/widgets/PanelStyle.h"

#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace orvane {

namespace {

constexpr int buttonHeight = 30;
constexpr qreal cornerRadius = 7;
constexpr int glyphSize = 16;

/// White on the tint whatever the icon theme: theme icons are drawn for a window background
/// and vanish or clash on a filled button.
class ButtonIcon final : public QIconEngine {
public:
    explicit ButtonIcon(bool stop)
        : stop_(stop) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        if (stop_) {
            QPainterPath sign;
            sign.addEllipse(QRectF(1, 1, 14, 14));
            QPainterPath square;
            square.addRoundedRect(QRectF(5.2, 5.2, 5.6, 5.6), 1, 1);
            painter->drawPath(sign.subtracted(square));
        } else {
            painter->drawRoundedRect(QRectF(5.6, 0.8, 4.8, 9), 2.4, 2.4);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
            painter->drawArc(QRectF(3.2, 3.8, 9.6, 8.4), 180 * 16, 180 * 16);
            painter->drawLine(QPointF(8, 12.2), QPointF(8, 14.6));
            painter->drawLine(QPointF(5.4, 14.8), QPointF(10.6, 14.8));
        }
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }
    QIconEngine *clone() const override { return new ButtonIcon(stop_); }

private:
    bool stop_;
};

} // namespace

TransmitButton::TransmitButton(RadioController &radio, QWidget *parent)
    : QPushButton(parent)
    , radio_(radio) {
    // Out of the Tab path, so that a stray Space on the way from Step to Mode keys nothing; the
    // keyboard keys and unkeys with the window's Transmit shortcut, and a screen reader presses
    // the button by its action.
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    // The name stays "Transmit" and the pressed state says whether it is keyed; the text on
    // the face changes for the eye.
    setAccessibleName(tr("Transmit"));
    setFixedHeight(buttonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setIconSize(QSize(glyphSize, glyphSize));
    auto larger = font();
    larger.setPointSizeF(larger.pointSizeF() * 1.1);
    larger.setWeight(QFont::DemiBold);
    setFont(larger);
    // Toggled rather than clicked: a screen reader's Toggle action flips the check without a
    // click, and a click, Space and the shortcut flip it too.
    connect(this, &QPushButton::toggled, this, [this](bool checked) {
        if (!isShowingRequest_)
            press(checked);
    });
    connect(&radio_, &RadioController::transmitRequestedChanged, this, &TransmitButton::follow);
    connect(&radio_, &RadioController::stateChanged, this, [this](RadioStateFields fields) {
        using enum RadioStateField;
        if (fields.intersects({frequency, split, otherFrequency, xitOn, ritOffset}))
            showTip();
    });
    isRequested_ = !radio_.isTransmitRequested();
    follow();
}

void TransmitButton::follow() {
    const bool requested = radio_.isTransmitRequested();
    // A toggle flips the check before the controller answers; a refused start takes it back.
    showRequest(requested);
    if (requested == isRequested_)
        return;
    const bool wasFollowing = isFollowing_;
    isFollowing_ = true;
    isRequested_ = requested;
    if (wasFollowing)
        Announcer::announce(this, requested ? tr("Transmitting") : tr("Receiving"));
    if (requested) {
        setText(tr("Stop Transmitting"));
        setIcon(QIcon(new ButtonIcon(true)));
        setAccessibleDescription(tr("Returns the radio to receive"));
        tint_ = panel::transmitRed();
    } else {
        setText(tr("Transmit"));
        setIcon(QIcon(new ButtonIcon(false)));
        setAccessibleDescription(tr("Puts the radio into transmit"));
        tint_ = palette().color(QPalette::Active, QPalette::Highlight);
    }
    showTip();
    update();
}

QString TransmitButton::keyedFrequency() const {
    const auto &state = radio_.state();
    if (!transmitFrequency(state))
        return {};
    const auto text = QString::fromStdString(transmitFrequencyText(state));
    return state.split.value_or(false) ? tr(" on %1 MHz (split)").arg(text)
                                       : tr(" on %1 MHz").arg(text);
}

void TransmitButton::showTip() {
    if (isRequested_)
        setToolTip(tr("Return to receive"));
    else
        setToolTip(tr("Key the transmitter%1 and send the microphone chosen in Settings \u203A "
                      "Audio")
                       .arg(keyedFrequency()));
}

void TransmitButton::press(bool keyed) {
    if (keyed != radio_.isTransmitRequested()) {
        if (keyed)
            radio_.startTransmit();
        else
            radio_.stopTransmit();
    }
    // The controller's request decides, not the check the toggle just flipped.
    showRequest(radio_.isTransmitRequested());
}

void TransmitButton::showRequest(bool requested) {
    isShowingRequest_ = true;
    setChecked(requested);
    isShowingRequest_ = false;
}

void TransmitButton::changeEvent(QEvent *event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !isRequested_) {
        tint_ = palette().color(QPalette::Active, QPalette::Highlight);
        update();
    }
}

void TransmitButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto fill = tint_;
    if (isDown())
        fill = fill.darker(125);
    else if (underMouse() && isEnabled())
        fill = fill.lighter(110);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(face, cornerRadius, cornerRadius);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight).lighter(140), 2));
        painter.drawRoundedRect(face.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }

    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int gap = 6;
    const int total = glyphSize + gap + textWidth;
    const int left = (width() - total) / 2;
    icon().paint(&painter, QRect(left, (buttonHeight - glyphSize) / 2, glyphSize, glyphSize));
    painter.setPen(Qt::white);
    painter.drawText(QRect(left + glyphSize + gap, 0, textWidth + 2, buttonHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace orvane
