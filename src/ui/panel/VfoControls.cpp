/*
 * Turns the VFO, split, receiver, RIT and delta TX commands into actions, and gives each a button
 * either in the selection row, which belongs to the parent, or in this widget's own row. A press
 * travels from the action to the controller and then to the announcer. The way back is follow(),
 * which reads the controller's state for the fields it is told about and updates checks, labels
 * and visibility, while followModel() deals with what depends on the model. This class connects to
 * none of the controller's signals, so after construction its owner has to call both.
 */
#include "VfoControls.h"

#include "FrequencyControl.h"
#include "RitOffsetControl.h"
#include "session/RadioController.h"
#include "ui/widgets/Announcer.h"
#include "ui/widgets/PanelStyle.h"
#include "ui/widgets/SegmentButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int vfoButtonSpacing = 4;
constexpr int vfoGroupSpacing = 12;
constexpr int vfoRowSpacing = 6;

// With Qt::Key_V this gives Ctrl+Shift+V; the letters passed in the constructor must differ, since
// two enabled actions with one window shortcut make it ambiguous and neither is triggered.
QKeySequence vfoShortcut(Qt::Key key) {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | key);
}

} // namespace

// The initialisers rely on the order of the members: vfo_ takes selection_ as its parent, so
// selection_ has to be declared first. makeAction() may run this early because it uses just the
// QWidget base, which is already built.
VfoControls::VfoControls(AppSettings &settings, RadioController &radio, QWidget *parent)
    : QWidget(parent)
    , radio_(radio)
    , selection_(new QWidget(parent))
    , vfo_(new QLabel(selection_))
    , ab_(makeAction(tr("A/B"), tr("Select the other VFO"), vfoShortcut(Qt::Key_V), false))
    , equalize_(
          makeAction(tr("A=B"), tr("Copy this VFO to the other"), vfoShortcut(Qt::Key_E), false))
    , swap_(makeAction(tr("A\u21C4B"), tr("Exchange the two VFOs"), vfoShortcut(Qt::Key_W), false))
    , split_(makeAction(tr("Split"), tr("Transmit on the other VFO"), vfoShortcut(Qt::Key_S), true))
    , receiver_(makeAction(tr("Main/Sub"), tr("Switch between the main and the sub receiver"),
                           vfoShortcut(Qt::Key_M), false))
    , rit_(makeAction(tr("RIT"), tr("Move the receiver by the offset"), vfoShortcut(Qt::Key_R),
                      true))
    , xit_(makeAction(tr("\u2206TX"), tr("Move the transmitter by the offset"),
                      vfoShortcut(Qt::Key_X), true))
    , clear_(makeAction(tr("Clear"), tr("Set the offset to zero"), vfoShortcut(Qt::Key_C), false))
    , transmit_(new FrequencyControl(settings, radio, this, FrequencyDisplay::Target::transmit))
    , offset_(new RitOffsetControl(radio, this)) {
    setObjectName(QStringLiteral("vfoControls"));
    vfo_->setObjectName(QStringLiteral("vfoLabel"));
    vfo_->setFont(panel::headlineFont());
    // The widest text, so that the buttons beside it stay put.
    vfo_->setMinimumWidth(QFontMetrics(vfo_->font()).horizontalAdvance(tr("VFO B")));
    // makeAction() was given the short form as the action's text. Here the text becomes the words
    // to speak, and the short form is kept as the icon text. Split and Main/Sub need no such pair,
    // as an action without an icon text derives it from its text. This has to come before the
    // buttons are made, because they copy both strings.
    rit_->setText(tr("RIT"));
    xit_->setIconText(tr("\u2206TX"));
    xit_->setText(tr("Delta TX"));
    swap_->setText(tr("Swap VFOs"));
    swap_->setIconText(tr("A\u21C4B"));
    equalize_->setText(tr("A equals B"));
    equalize_->setIconText(tr("A=B"));
    ab_->setText(tr("Other VFO"));
    ab_->setIconText(tr("A/B"));
    clear_->setText(tr("Clear offset"));
    clear_->setIconText(tr("Clear"));

    const auto button = [](QWidget *row, QAction *action) {
        // A checkable action gets the segment style so that its on state shows; the others get a
        // plain tool button.
        auto *tool = action->isCheckable() ? new SegmentButton(action->iconText(), row)
                                           : new QToolButton(row);
        // The default action ties the two together: a click triggers the action, and later changes
        // to its check, enabled state or icon text reach the button without further code.
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->setObjectName(action->iconText());
        // The face shows the short form; a screen reader says the words.
        tool->setAccessibleName(action->text());
        // Reached with Tab, but a click leaves the arrows to the window, which tunes with them.
        tool->setFocusPolicy(Qt::TabFocus);
        return tool;
    };

    // The VFO and its buttons sit in the panel's header beside the model; the offset and the
    // transmit frequency in a row under the frequency, so the panel grows by one row alone.
    selection_->setObjectName(QStringLiteral("vfoSelection"));
    auto *vfoRow = new QHBoxLayout(selection_);
    vfoRow->setContentsMargins(0, 0, 0, 0);
    vfoRow->setSpacing(vfoButtonSpacing);
    vfoRow->addWidget(vfo_);
    for (auto *action : {ab_, equalize_, swap_})
        vfoRow->addWidget(button(selection_, action));
    vfoRow->addSpacing(vfoGroupSpacing);
    vfoRow->addWidget(button(selection_, split_));
    // Kept in a member because followModel() hides this button on models without a sub receiver.
    receiverButton_ = button(selection_, receiver_);
    vfoRow->addWidget(receiverButton_);

    auto *offsetRow = new QHBoxLayout(this);
    offsetRow->setContentsMargins(0, 0, 0, 0);
    offsetRow->setSpacing(vfoButtonSpacing);
    offsetRow->addWidget(button(this, rit_));
    offsetRow->addWidget(button(this, xit_));
    offsetRow->addWidget(offset_);
    offsetRow->addWidget(button(this, clear_));
    offsetRow->addSpacing(vfoGroupSpacing);
    transmitTitle_ = new QLabel(tr("TX"), this);
    transmitTitle_->setFont(panel::boldCaptionFont(panel::captionFont()));
    auto orange = transmitTitle_->palette();
    orange.setColor(QPalette::WindowText, panel::splitOrange());
    transmitTitle_->setPalette(orange);
    transmitTitle_->setBuddy(&transmit_->display());
    offsetRow->addWidget(transmitTitle_);
    offsetRow->addWidget(transmit_);
    offsetRow->addStretch(1);

    // These connections use triggered rather than toggled: setChecked() in follow() does not emit
    // triggered, so showing the radio's state never sends a command back to it.
    connect(ab_, &QAction::triggered, this, [this] {
        // Only a known 1 leads to VFO A; with 0, or while the selection is unknown, B is
        // requested. The announcement reads the state again after the request instead of assuming
        // its outcome.
        radio_.selectVfo(radio_.state().selectedVfo == 1 ? Vfo::a : Vfo::b);
        Announcer::announce(this, vfoText());
    });
    connect(equalize_, &QAction::triggered, this, [this] {
        radio_.equalizeVfos();
        Announcer::announce(this, tr("Other VFO set to this one"));
    });
    connect(swap_, &QAction::triggered, this, [this] {
        radio_.swapVfos();
        Announcer::announce(this, tr("VFOs exchanged, %1 megahertz")
                                      .arg(QString::fromStdString(frequencyText(radio_.state()))));
    });
    // A switch changed from the keyboard is told, as the focus may be anywhere.
    connect(split_, &QAction::triggered, this, [this](bool on) {
        radio_.setSplit(on);
        Announcer::announce(this, on ? tr("Split on") : tr("Split off"));
    });
    connect(receiver_, &QAction::triggered, this, [this] {
        // An unset receiver also compares unequal to 1, so the first press asks for the sub
        // receiver: unset or 0 gives sub, 1 gives main. Nothing is spoken when the controller
        // returns false.
        const bool sub = radio_.state().selectedReceiver != 1;
        if (radio_.selectReceiver(sub ? Receiver::sub : Receiver::main))
            Announcer::announce(this, sub ? tr("Sub receiver") : tr("Main receiver"));
    });
    connect(rit_, &QAction::triggered, this, [this](bool on) {
        radio_.setRit(on);
        Announcer::announce(this, on ? tr("RIT on") : tr("RIT off"));
    });
    connect(xit_, &QAction::triggered, this, [this](bool on) {
        radio_.setXit(on);
        Announcer::announce(this, on ? tr("Delta TX on") : tr("Delta TX off"));
    });
    connect(clear_, &QAction::triggered, this, [this] {
        radio_.clearRitOffset();
        Announcer::announce(this, tr("Offset cleared"));
    });

    // Both calls use receiverButton_ and transmitTitle_, which are null until the rows above are
    // built, so they have to stay last. Passing all fields fills every label and check from the
    // present state.
    followModel();
    follow(RadioStateFields::all());
}

QAction *VfoControls::makeAction(const QString &text, const QString &tip, const QKeySequence &key,
                                 bool checkable) {
    // The action is a child of this widget and is also added to it, so the window shortcut is tied
    // to this widget and not just to the button, which may sit in the other row.
    auto *action = new QAction(text, this);
    action->setCheckable(checkable);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    // Gives, for example, "Select the other VFO (Ctrl+Shift+V)", with the keys written as the
    // platform writes them. Set explicitly, the tip stays as it is when the constructor later
    // changes the text.
    action->setToolTip(QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
    addAction(action);
    return action;
}

// Finds the button by its default action. Both trees are searched because the selection row is not
// a child of this widget. The action must be one that has a button here: for any other the loop
// runs out and the behaviour is undefined.
QToolButton &VfoControls::buttonFor(const QAction &action) const {
    auto buttons = findChildren<QToolButton *>();
    buttons += selection_->findChildren<QToolButton *>();
    for (auto *button : buttons) {
        if (button->defaultAction() == &action)
            return *button;
    }
    Q_UNREACHABLE();
}

QString VfoControls::vfoText() const {
    const auto vfo = radio_.state().selectedVfo;
    if (!vfo)
        return tr("VFO");
    // 0 is A and any other known value is B.
    return *vfo == 0 ? tr("VFO A") : tr("VFO B");
}

void VfoControls::showVfo() {
    vfo_->setText(vfoText());
    vfo_->setAccessibleName(vfoText());
}

void VfoControls::follow(RadioStateFields fields) {
    using enum RadioStateField;
    const auto &state = radio_.state();
    if (fields.contains(selectedVfo))
        showVfo();
    if (fields.contains(split)) {
        // An unknown split counts as off, so the transmit frequency stays hidden until the state
        // says otherwise.
        const bool on = state.split.value_or(false);
        split_->setChecked(on);
        // The transmit frequency and its title come and go with split.
        transmit_->setVisible(on);
        transmitTitle_->setVisible(on);
    }
    if (fields.contains(selectedReceiver)) {
        // The face says which receiver the frequency is on once it has been chosen here.
        const auto receiver = state.selectedReceiver;
        // Changing the icon text changes the button's face through its default action, while the
        // action's text, and so the spoken name, stays "Main/Sub".
        receiver_->setIconText(!receiver        ? tr("Main/Sub")
                               : *receiver == 0 ? tr("Main")
                                                : tr("Sub"));
    }
    if (fields.contains(ritOn))
        rit_->setChecked(state.ritOn.value_or(0) != 0);
    if (fields.contains(xitOn))
        xit_->setChecked(state.xitOn.value_or(0) != 0);
    // Passed on unfiltered: the offset control picks out the fields that concern it.
    offset_->follow(fields);
}

void VfoControls::followModel() {
    const bool hasSub = RadioController::hasSubReceiver(radio_.model());
    // Disabling the action also stops its shortcut, which would go on working if the button were
    // merely hidden.
    receiver_->setEnabled(hasSub);
    receiverButton_->setVisible(hasSub);
}

} // namespace orvane
