#include "FrequencyControl.h"

#include "FrequencyDisplay.h"
#include "FrequencyEntry.h"
#include "TuningStepMenu.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "ui/widgets/SymbolIcons.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace orvane {

namespace {

constexpr int rowSpacing = 6;
constexpr int entryWidth = 360;
constexpr int stepMenuLeading = 8;
constexpr int editIconSize = 20;
// The unit is a heading beside the digits, not body text.
constexpr double unitScale = 1.5;

} // namespace

FrequencyControl::FrequencyControl(AppSettings &settings, RadioController &radio, QWidget *parent,
                                   FrequencyDisplay::Target target)
    : QWidget(parent)
    , radio_(radio)
    , display_(new FrequencyDisplay(radio, this, target))
    , entry_(new QLineEdit(this))
    , unit_(new QLabel(tr("MHz"), this))
    , editAction_(new QAction(this))
    , editButton_(new QToolButton(this))
    , stepMenu_(new TuningStepMenu(settings, this)) {
    const bool selected = target == FrequencyDisplay::Target::selected;
    setObjectName(selected ? QStringLiteral("frequencyControl")
                           : QStringLiteral("transmitFrequencyControl"));
    display_->setKeyStep([&settings] { return settings.tuningStepHz(); });

    entry_->setObjectName(selected ? QStringLiteral("frequencyEntry")
                                   : QStringLiteral("transmitFrequencyEntry"));
    entry_->setFont(display_->font());
    entry_->setFrame(false);
    entry_->setPlaceholderText(tr("e.g. 14.074 or 7100k"));
    entry_->setAccessibleName(display_->accessibleName());
    entry_->setAccessibleDescription(
        tr("Type a frequency in megahertz, kilohertz or hertz, then press Return."));
    // The field stands where the digits stood, the same height, so the row does not jump.
    entry_->setFixedSize(selected ? entryWidth : display_->sizeHint().width(),
                         display_->sizeHint().height());
    entry_->hide();
    entry_->installEventFilter(this);

    auto unitFont = font();
    if (selected)
        unitFont.setPointSizeF(unitFont.pointSizeF() * unitScale);
    unit_->setFont(unitFont);
    unit_->setForegroundRole(QPalette::PlaceholderText);

    editButton_->setDefaultAction(editAction_);
    editButton_->setAutoRaise(true);
    editButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Sized to the unit beside it rather than to body text.
    editButton_->setIconSize(QSize(editIconSize, editIconSize));
    // A click leaves the arrow keys to the window, which tunes with them.
    editButton_->setFocusPolicy(Qt::TabFocus);
    editAction_->setShortcutContext(Qt::WindowShortcut);
    connect(editAction_, &QAction::triggered, this, [this] {
        if (isEditing_)
            cancelEntry();
        else
            beginEntry();
    });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    layout->addWidget(display_, 0, Qt::AlignVCenter);
    layout->addWidget(entry_, 0, Qt::AlignVCenter);
    // The unit sits on the digits' baseline; the button and menu centre on the unit's line.
    auto *side = new QHBoxLayout();
    side->setSpacing(rowSpacing);
    const QFontMetricsF small(unitFont);
    const int belowBaseline = display_->sizeHint().height() - display_->baseline();
    side->setContentsMargins(0, 0, 0,
                             std::max(0, belowBaseline - static_cast<int>(small.descent())));
    side->addWidget(unit_, 0, Qt::AlignVCenter);
    side->addWidget(editButton_, 0, Qt::AlignVCenter);
    side->addSpacing(stepMenuLeading);
    auto *stepTitle = new QLabel(tr("Step"), this);
    stepTitle->setBuddy(stepMenu_);
    side->addWidget(stepTitle, 0, Qt::AlignVCenter);
    side->addWidget(stepMenu_, 0, Qt::AlignVCenter);
    // One tuning step for both frequencies, chosen beside the main one.
    stepTitle->setVisible(selected);
    stepMenu_->setVisible(selected);
    layout->addLayout(side);
    layout->setAlignment(side, Qt::AlignBottom);
    layout->addStretch(1);

    connect(display_, &FrequencyDisplay::entryRequested, this,
            [this](const QString &typed) { beginEntry(typed); });
    connect(entry_, &QLineEdit::textChanged, this, [this] { setEntryInvalid(false); });
    connect(entry_, &QLineEdit::returnPressed, this, &FrequencyControl::submitEntry);
    connect(&radio_, &RadioController::statusChanged, this, &FrequencyControl::followStatus);
    followEditing();
    followStatus();
}

void FrequencyControl::followStatus() {
    const bool connected = radio_.status().isConnected();
    editAction_->setEnabled(connected);
    // The field cannot be cancelled with a disabled button: it closes with the connection.
    if (!connected && isEditing_)
        cancelEntry();
}

void FrequencyControl::followEditing() {
    if (isEditing_) {
        editAction_->setText(tr("Cancel"));
        editAction_->setIcon(SymbolIcons::icon(u"xmark.circle"));
        editAction_->setShortcut(QKeySequence(Qt::Key_Escape));
        editAction_->setToolTip(tr("Cancel frequency entry"));
    } else {
        editAction_->setText(tr("Enter Frequency"));
        editAction_->setIcon(SymbolIcons::icon(u"keyboard"));
        if (display_->target() == FrequencyDisplay::Target::selected) {
            editAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
            editAction_->setToolTip(tr("Type a frequency (Ctrl+F)"));
        } else {
            editAction_->setText(tr("Enter Transmit Frequency"));
            editAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
            editAction_->setToolTip(tr("Type the transmit frequency (Ctrl+Shift+F)"));
        }
    }
}

void FrequencyControl::beginEntry(const QString &text) {
    if (!radio_.status().isConnected())
        return;
    entry_->setText(text.isEmpty() ? display_->text() : text);
    setEntryInvalid(false);
    display_->clearHover();
    if (!isEditing_) {
        isEditing_ = true;
        display_->hide();
        entry_->show();
        followEditing();
    }
    entry_->setFocus(Qt::OtherFocusReason);
    // Opened on the shown frequency, the text is selected, so that what the operator types
    // replaces it; a focus given by the program selects nothing by itself.
    if (text.isEmpty())
        entry_->selectAll();
}

void FrequencyControl::submitEntry() {
    if (!isEditing_)
        return;
    const auto hertz = acceptedFrequencyEntry(entry_->text(), radio_.model());
    if (!hertz) {
        setEntryInvalid(true);
        QApplication::beep();
        emit entryRejected();
        return;
    }
    if (display_->target() == FrequencyDisplay::Target::selected)
        radio_.setFrequency(*hertz);
    else
        radio_.setOtherFrequency(*hertz);
    endEntry();
}

void FrequencyControl::cancelEntry() {
    if (isEditing_)
        endEntry();
}

void FrequencyControl::endEntry() {
    // Cleared first: hiding the focused field takes its focus away, which ends editing too.
    isEditing_ = false;
    const bool hadFocus = entry_->hasFocus();
    // The field goes before the digits come back: were both shown for a moment, the window
    // would grow by the field's width to hold them, and stay that wide.
    entry_->hide();
    display_->show();
    if (hadFocus)
        display_->setFocus(Qt::OtherFocusReason);
    setEntryInvalid(false);
    followEditing();
}

void FrequencyControl::setEntryInvalid(bool invalid) {
    if (invalid == entryIsInvalid_)
        return;
    entryIsInvalid_ = invalid;
    if (invalid) {
        auto colours = entry_->palette();
        colours.setColor(QPalette::Text, QColor(Qt::red));
        entry_->setPalette(colours);
    } else {
        // Back to the window's palette, light or dark, whatever it is by now.
        entry_->setPalette(QPalette());
    }
}

bool FrequencyControl::eventFilter(QObject *watched, QEvent *event) {
    if (watched == entry_ && isEditing_) {
        if (event->type() == QEvent::FocusOut) {
            // Another window or a popup (the field's own context menu) takes the focus only for
            // a while; anything else in this window taking it ends the typing.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                cancelEntry();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancelEntry();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrequencyControl::hideEvent(QHideEvent *event) {
    cancelEntry();
    QWidget::hideEvent(event);
}

} // namespace orvane
