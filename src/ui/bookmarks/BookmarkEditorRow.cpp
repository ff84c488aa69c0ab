#include "BookmarkEditorRow.h"

#include "protocol/OperatingMode.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/PanelStyle.h"
#include "ui/widgets/SpokenChoice.h"
#include "ui/widgets/SymbolIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

namespace orvane {

namespace {

constexpr int nameMinimumWidth = 140;
constexpr int frequencyWidth = 150;
constexpr int modeWidth = 100;
constexpr int rowSpacing = 12;
constexpr int verticalPadding = 3;

} // namespace

// ---- Grip ----------------------------------------------------------------------------------

BookmarkDragGrip::BookmarkDragGrip(QWidget *parent)
    : QWidget(parent) {
    setCursor(Qt::OpenHandCursor);
    setToolTip(tr("Drag to move the bookmark (or press Alt+Up or Alt+Down)"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void BookmarkDragGrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panel::secondaryText(palette()));
    // Two columns of three dots, the usual sign of something that can be picked up.
    const QPointF centre = QRectF(rect()).center();
    for (int column = -1; column <= 1; column += 2)
        for (int line = -1; line <= 1; ++line)
            painter.drawEllipse(centre + QPointF(column * 2.5, line * 5.0), 1.4, 1.4);
}

void BookmarkDragGrip::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
    emit dragStarted(event->globalPosition().toPoint());
}

void BookmarkDragGrip::mouseMoveEvent(QMouseEvent *event) {
    if (dragging_)
        emit dragMoved(event->globalPosition().toPoint());
}

void BookmarkDragGrip::mouseReleaseEvent(QMouseEvent *event) {
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    emit dragEnded(event->globalPosition().toPoint());
}

// ---- Row -----------------------------------------------------------------------------------

BookmarkEditorRow::BookmarkEditorRow(QWidget *parent)
    : QWidget(parent)
    , grip_(new BookmarkDragGrip(this))
    , name_(new QLineEdit(this))
    , frequency_(new QLineEdit(this))
    , mode_(new QComboBox(this))
    , delete_(new QToolButton(this)) {
    giveAccessibleRole(*this, QAccessible::ListItem);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, verticalPadding, 6, verticalPadding);
    layout->setSpacing(rowSpacing);

    name_->setPlaceholderText(tr("Name"));
    name_->setAccessibleName(tr("Name"));
    name_->setMinimumWidth(nameMinimumWidth);

    frequency_->setPlaceholderText(tr("Frequency (Hz)"));
    frequency_->setAccessibleName(tr("Frequency (Hz)"));
    frequency_->setFixedWidth(frequencyWidth);
    frequency_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    mode_->setAccessibleName(tr("Mode"));
    speakChoice(*mode_);
    mode_->setFixedWidth(modeWidth);
    mode_->setFocusPolicy(Qt::TabFocus);
    for (const auto mode : allOperatingModes)
        mode_->addItem(QString::fromUtf8(label(mode).data(), static_cast<int>(label(mode).size())),
                       static_cast<int>(code(mode)));

    // Destructive, so drawn in red where the theme has no icon of its own.
    delete_->setIcon(SymbolIcons::icon(u"trash", panel::destructiveRed()));
    delete_->setToolTip(tr("Delete bookmark"));
    delete_->setAccessibleName(tr("Delete bookmark"));
    delete_->setAutoRaise(true);
    delete_->setFocusPolicy(Qt::TabFocus);

    layout->addWidget(grip_);
    layout->addWidget(name_, 1);
    layout->addWidget(frequency_);
    layout->addWidget(mode_);
    layout->addWidget(delete_);

    connect(name_, &QLineEdit::textEdited, this, &BookmarkEditorRow::nameEdited);
    connect(frequency_, &QLineEdit::editingFinished, this, &BookmarkEditorRow::commitFrequency);
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        emit modeChosen(static_cast<std::uint8_t>(mode_->itemData(index).toInt()));
    });
    connect(delete_, &QToolButton::clicked, this, &BookmarkEditorRow::deleteRequested);

    for (const auto &[key, by] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Down, 1}}) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, by = by] {
            // Typing in progress goes with the bookmark rather than staying behind.
            finishEditing();
            emit moveRequested(by);
        });
    }
}

void BookmarkEditorRow::showBookmark(const RadioBookmark &bookmark) {
    const bool fresh = !hasShown_;
    const RadioBookmark before = shown_;
    shown_ = bookmark;
    hasShown_ = true;
    if (fresh || before.name != bookmark.name) {
        const auto name = QString::fromStdString(bookmark.name);
        if (name_->text() != name)
            name_->setText(name);
    }
    if (fresh || before.frequency != bookmark.frequency)
        frequency_->setText(frequencyText(bookmark.frequency));
    if (fresh || before.modeCode != bookmark.modeCode)
        // An unknown code selects nothing: the picker offers only modes we know.
        mode_->setCurrentIndex(mode_->findData(static_cast<int>(bookmark.modeCode)));
    // The item is named by what it holds, so a screen reader walking the list hears each
    // bookmark before it enters the row's fields.
    setAccessibleName(QStringList{name_->text(), frequency_->text(), mode_->currentText()}.join(
        QStringLiteral(", ")));
}

void BookmarkEditorRow::finishEditing() {
    if (frequency_->text() != frequencyText(shown_.frequency))
        commitFrequency();
}

void BookmarkEditorRow::commitFrequency() {
    const auto hertz = parseFrequency(frequency_->text());
    if (!hertz) {
        frequency_->setText(frequencyText(shown_.frequency));
        return;
    }
    // Shown as it will be stored ("007100" becomes "7100").
    frequency_->setText(frequencyText(*hertz));
    if (*hertz != shown_.frequency)
        emit frequencyEdited(*hertz);
}

std::optional<std::int64_t> BookmarkEditorRow::parseFrequency(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const qlonglong value = locale.toLongLong(trimmed, &ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

QString BookmarkEditorRow::frequencyText(std::int64_t hertz) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(hertz));
}

} // namespace orvane
