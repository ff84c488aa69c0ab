#include "FrequencyDisplay.h"

#include "FrequencyDisplayAccessible.h"
#include "session/RadioController.h"
#include "ui/widgets/AccessibleReading.h"
#include "ui/widgets/ArrowKeyMonitor.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace orvane {

namespace {

// Points. The digits read from across the room, like the radio's own display; the transmit
// frequency beside them is the second thing looked at, and smaller.
constexpr int digitPixelSize = 52;
constexpr int transmitDigitPixelSize = 30;
// Room above and below the digits' columns for the hovered digit's chevrons.
constexpr double chevronRoom = 10.0;
// A column reaches this far above the digits' tops and below their baseline.
constexpr double glyphPadding = 6.0;
constexpr double chevronUpOffset = 8.0;
constexpr double chevronDownOffset = 6.0;
constexpr double chevronWidth = 14.0;
constexpr double chevronHeight = 6.0;
constexpr double highlightRadius = 4.0;
constexpr double highlightOpacity = 0.15;
constexpr double separatorOpacity = 0.55;
constexpr double unknownOpacity = 0.4;
// Room beside a character's advance for antialiasing that spills over it.
constexpr double glyphMargin = 2.0;

QFont digitFont(FrequencyDisplay::Target target) {
    auto font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(target == FrequencyDisplay::Target::selected ? digitPixelSize
                                                                   : transmitDigitPixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

QString textOf(std::optional<std::int64_t> hertz) {
    RadioState state;
    state.frequency = hertz;
    return QString::fromStdString(frequencyText(state));
}

/// The widest text the model's frequencies give: as many digits as its highest, all 8s.
QString widestFor(RadioModel model) {
    auto text = textOf(maximumFrequency(model));
    for (auto &c : text)
        if (c != u'.')
            c = u'8';
    return text;
}

constexpr Qt::KeyboardModifiers heldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

FrequencyDisplay::FrequencyDisplay(RadioController &radio, QWidget *parent, Target target)
    : QWidget(parent)
    , radio_(radio)
    , target_(target)
    , font_(digitFont(target)) {
    FrequencyDisplayAccessible::install();
    const bool selected = target == Target::selected;
    setObjectName(selected ? QStringLiteral("frequencyDisplay")
                           : QStringLiteral("transmitFrequencyDisplay"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(font_);
    setAccessibleName(selected ? tr("Frequency") : tr("Transmit frequency"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(&radio_, &RadioController::stateChanged, this, &FrequencyDisplay::followState);
    connect(&radio_, &RadioController::statusChanged, this, &FrequencyDisplay::followStatus);
    connect(&radio_, &RadioController::modelChanged, this, &FrequencyDisplay::followModel);
    text_ = textOf(frequency());
    widestText_ = widestFor(radio_.model());
    relayout();
}

FrequencyDisplay::~FrequencyDisplay() {
    if (watchesKeys_)
        qApp->removeEventFilter(this);
}

bool FrequencyDisplay::isInteractive() const {
    return radio_.status().isConnected() && frequency().has_value();
}

double FrequencyDisplay::lineTop() const {
    return chevronRoom;
}

double FrequencyDisplay::lineHeight() const {
    // Digits have no descenders: the column fits the digit, so its middle is the digit's.
    return QFontMetricsF(font_).capHeight() + 2 * glyphPadding;
}

int FrequencyDisplay::baseline() const {
    return static_cast<int>(std::round(lineTop() + lineHeight() - glyphPadding));
}

QSize FrequencyDisplay::sizeHint() const {
    const QFontMetricsF metrics(font_);
    const double width =
        std::max(metrics.horizontalAdvance(widestText_), metrics.horizontalAdvance(text_));
    return QSize(static_cast<int>(std::ceil(width)) + 2 * static_cast<int>(highlightRadius),
                 static_cast<int>(std::ceil(lineHeight() + 2 * chevronRoom)));
}

void FrequencyDisplay::relayout() {
    // Right-aligned, so the last digit and the unit beside it stay put when a digit is added.
    digits_ = FrequencyDigits(text_, QFontMetricsF(font_), width() - highlightRadius, lineTop(),
                              lineHeight());
}

void FrequencyDisplay::followState(RadioStateFields fields) {
    using enum RadioStateField;
    const auto shown = target_ == Target::selected ? frequency : otherFrequency;
    // The selected frequency's spoken text names the transmit frequency while split is on.
    if (target_ == Target::selected && fields.intersects({split, otherFrequency, xitOn, ritOffset}))
        AccessibleReading::notifyChanged(this);
    if (!fields.contains(shown))
        return;
    const auto text = textOf(this->frequency());
    if (text == text_)
        return;
    text_ = text;
    relayout();
    if (text_.size() > widestText_.size())
        updateGeometry();
    // A digit that went away with a shorter text, or with the frequency itself, is not hovered.
    if (hoveredPlace_ && (!isInteractive() || !digits_.cell(*hoveredPlace_)))
        setHoveredPlace(std::nullopt);
    AccessibleReading::notifyChanged(this);
    update();
}

void FrequencyDisplay::followStatus() {
    if (!radio_.status().isConnected()) {
        setHoveredPlace(std::nullopt);
        endDrag();
        pressedPlace_.reset();
    }
    update();
}

void FrequencyDisplay::followModel() {
    widestText_ = widestFor(radio_.model());
    updateGeometry();
}

void FrequencyDisplay::setHoveredPlace(std::optional<int> place) {
    if (place && !isInteractive())
        place.reset();
    if (place == hoveredPlace_)
        return;
    hoveredPlace_ = place;
    // Up and Down step the hovered digit whatever has the keyboard focus, so the watch on the
    // application's keys lasts only while the pointer rests on a digit.
    if (hoveredPlace_ && !watchesKeys_) {
        qApp->installEventFilter(this);
        watchesKeys_ = true;
    } else if (!hoveredPlace_ && watchesKeys_) {
        qApp->removeEventFilter(this);
        watchesKeys_ = false;
    }
    update();
}

void FrequencyDisplay::hoverAt(QPointF point) {
    setHoveredPlace(digits_.placeAt(point));
}

void FrequencyDisplay::clearHover() {
    setHoveredPlace(std::nullopt);
}

std::optional<std::int64_t> FrequencyDisplay::frequency() const {
    const auto &state = radio_.state();
    return target_ == Target::selected ? state.frequency : state.otherFrequency;
}

QString FrequencyDisplay::spokenText() const {
    auto spoken = FrequencyDisplayAccessible::valueText(text_);
    const auto &state = radio_.state();
    if (target_ == Target::selected && state.split.value_or(false))
        spoken += tr(", transmit %1").arg(QString::fromStdString(transmitFrequencyText(state)));
    return spoken;
}

void FrequencyDisplay::request(std::int64_t hertz) {
    if (target_ == Target::selected)
        radio_.setFrequency(hertz);
    else
        radio_.setOtherFrequency(hertz);
}

std::int64_t FrequencyDisplay::highestFrequency() const {
    return maximumFrequency(radio_.model());
}

void FrequencyDisplay::tuneTo(std::int64_t hertz) {
    if (isInteractive())
        request(hertz);
}

void FrequencyDisplay::tuneBy(std::int64_t hertz) {
    const auto shown = frequency();
    if (!shown || !radio_.status().isConnected())
        return;
    request(*shown + hertz);
}

void FrequencyDisplay::resizeEvent(QResizeEvent *) {
    forgetGlyphs();
    relayout();
}

void FrequencyDisplay::changeEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        forgetGlyphs();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void FrequencyDisplay::forgetGlyphs() {
    glyphs_.clear();
}

const QPixmap &FrequencyDisplay::glyph(QChar character, bool isSeparator) {
    const double ratio = devicePixelRatioF();
    if (ratio != glyphRatio_) {
        glyphs_.clear();
        glyphRatio_ = ratio;
    }
    auto &pixmap = glyphs_[{character.unicode(), isSeparator}];
    if (!pixmap.isNull())
        return pixmap;
    const QFontMetricsF metrics(font_);
    const QSizeF size(metrics.horizontalAdvance(character) + 2 * glyphMargin, height());
    pixmap = QPixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    auto ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    // The separators recede, so the groups of three read at a glance; the dashes of an unknown
    // frequency recede further, a placeholder rather than a reading. (A known frequency has no
    // dash and an unknown one no separator, so the characters alone tell the colours apart.)
    if (isSeparator)
        ink.setAlphaF(ink.alphaF() * separatorOpacity);
    else if (!frequency())
        ink.setAlphaF(ink.alphaF() * unknownOpacity);
    painter.setPen(ink);
    painter.drawText(QPointF(glyphMargin, baseline()), QString(character));
    return pixmap;
}

void FrequencyDisplay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const auto *hovered = hoveredPlace_ ? digits_.cell(*hoveredPlace_) : nullptr;
    const auto accent = palette().color(QPalette::Highlight);
    if (hovered) {
        auto fill = accent;
        fill.setAlphaF(highlightOpacity);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(hovered->rect, highlightRadius, highlightRadius);
    }
    const bool known = frequency().has_value();
    for (const auto &cell : digits_.cells())
        painter.drawPixmap(QPointF(cell.rect.left() - glyphMargin, 0),
                           glyph(cell.character, known && !cell.place));
    if (!hovered)
        return;
    // Chevrons say which way a click above or below the middle goes.
    const double centre = hovered->rect.center().x();
    QPen pen(accent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double upTop = hovered->rect.top() - chevronUpOffset;
    QPainterPath up;
    up.moveTo(centre - chevronWidth / 2, upTop + chevronHeight);
    up.lineTo(centre, upTop);
    up.lineTo(centre + chevronWidth / 2, upTop + chevronHeight);
    painter.drawPath(up);
    const double downBottom = hovered->rect.bottom() + chevronDownOffset;
    QPainterPath down;
    down.moveTo(centre - chevronWidth / 2, downBottom - chevronHeight);
    down.lineTo(centre, downBottom);
    down.lineTo(centre + chevronWidth / 2, downBottom - chevronHeight);
    painter.drawPath(down);
}

void FrequencyDisplay::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !isInteractive()) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressedPlace_ = digits_.placeAt(event->position());
    pressPoint_ = event->position();
    isDragging_ = false;
    setHoveredPlace(pressedPlace_);
    event->accept();
}

void FrequencyDisplay::mouseMoveEvent(QMouseEvent *event) {
    if (!pressedPlace_) {
        if (!(event->buttons() & Qt::LeftButton))
            hoverAt(event->position());
        return;
    }
    const auto translation = event->position() - pressPoint_;
    if (!isDragging_ && !FrequencyDigits::isDrag(translation))
        return;
    if (!isDragging_) {
        isDragging_ = true;
        dragStartFrequency_ = frequency();
    }
    if (!dragStartFrequency_ || !radio_.status().isConnected())
        return;
    request(FrequencyDigits::stepped(*dragStartFrequency_, *pressedPlace_,
                                     FrequencyDigits::dragSteps(translation.y())));
}

void FrequencyDisplay::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressedPlace_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const auto place = *pressedPlace_;
    const bool wasDrag = isDragging_;
    endDrag();
    pressedPlace_.reset();
    if (!wasDrag) {
        if (const auto *cell = digits_.cell(place))
            tuneBy((FrequencyDigits::isUpperHalf(*cell, pressPoint_) ? 1 : -1) *
                   FrequencyDigits::placeValue(place));
    }
    // The pointer may have left the digit during the drag.
    if (rect().contains(event->position().toPoint()))
        hoverAt(event->position());
    else
        setHoveredPlace(std::nullopt);
}

void FrequencyDisplay::endDrag() {
    isDragging_ = false;
    dragStartFrequency_.reset();
}

void FrequencyDisplay::leaveEvent(QEvent *) {
    // A drag keeps its digit lit until the release, wherever the pointer went.
    if (!pressedPlace_)
        setHoveredPlace(std::nullopt);
}

void FrequencyDisplay::hideEvent(QHideEvent *) {
    setHoveredPlace(std::nullopt);
    endDrag();
    pressedPlace_.reset();
    scroll_.reset();
}

bool FrequencyDisplay::scrolled(int steps) {
    if (!hoveredPlace_ || !radio_.status().isConnected())
        return false;
    if (steps != 0)
        tuneBy(steps * FrequencyDigits::placeValue(*hoveredPlace_));
    return true;
}

void FrequencyDisplay::wheelEvent(QWheelEvent *event) {
    // The pointer is where the wheel turns, even if no move told us yet.
    if (!pressedPlace_)
        hoverAt(event->position());
    const bool precise = !event->pixelDelta().isNull();
    const double delta = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    if (scroll_.offer(delta, precise, [this](int steps) { return scrolled(steps); }))
        event->accept();
    else
        event->ignore();
}

void FrequencyDisplay::keyPressEvent(QKeyEvent *event) {
    const auto typed = event->text();
    if (isInteractive() && typed.size() == 1 && typed[0] >= u'0' && typed[0] <= u'9' &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        emit entryRequested(typed);
        return;
    }
    const bool bigger = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
    if ((bigger || up || event->key() == Qt::Key_Down) && keyStep_ && isInteractive() &&
        !(event->modifiers() & heldModifiers)) {
        tuneBy((up ? 1 : -1) * (bigger ? 10 : 1) * keyStep_());
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FrequencyDisplay::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !hoveredPlace_)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return false;
    // The key visits the window and then each widget from the focus upward; judge it once, on
    // a widget of our window, and leave it to a text field or list that uses the arrows.
    const auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver || receiver->window() != window() || (key->modifiers() & heldModifiers) ||
        ArrowKeyMonitor::usesArrowKeys(QApplication::focusWidget()) ||
        QApplication::activePopupWidget())
        return false;
    tuneBy((key->key() == Qt::Key_Up ? 1 : -1) * FrequencyDigits::placeValue(*hoveredPlace_));
    return true;
}

} // namespace orvane
