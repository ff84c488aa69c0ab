/*
 * Builds the row of Morse controls and connects them both ways: the operator's actions go to the
 * radio controller, and bindings to the radio's state bring the shown values back. Typed text and
 * stored messages both end in the controller's sendMorse, the first through sendEntry and the
 * second through a handler that a button shares with its shortcut. Titles, keys and texts of the
 * stored messages are refreshed from the settings whenever these report a change.
 */
#include "MorseControls.h"

#include "LevelSlider.h"
#include "protocol/FrontPanelText.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "ui/widgets/SpokenChoice.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QToolButton>

namespace orvane {

MorseControls::MorseControls(RadioController &radio, const AppSettings &settings, QWidget *parent)
    : PanelGroup(radio, parent)
    , settings_(settings) {
    using enum RadioStateField;
    keySpeed_ = addLevel(tr("Speed"), RadioLevel::keySpeed, &RadioState::keySpeed,
                         [](const RadioState &state) {
                             return QString::fromStdString(keySpeedText(state.keySpeed));
                         });
    keySpeed_->slider().setAccessibleName(tr("Key speed"));
    keySpeed_->setUnits([](std::int64_t level) { return double(keySpeedWpm(level)); });
    pitch_ = addLevel(
        tr("Pitch"), RadioLevel::cwPitch, &RadioState::cwPitch,
        [](const RadioState &state) { return QString::fromStdString(cwPitchText(state.cwPitch)); });
    pitch_->slider().setAccessibleName(tr("CW pitch"));
    pitch_->setUnits([](std::int64_t level) { return double(cwPitchHz(level)); });

    breakIn_ = new QComboBox;
    breakIn_->setAccessibleName(tr("Break-in"));
    breakIn_->setFocusPolicy(Qt::TabFocus);
    breakIn_->addItem(tr("BK Off"), 0);
    breakIn_->addItem(tr("Semi BK"), 1);
    breakIn_->addItem(tr("Full BK"), 2);
    speakChoice(*breakIn_);
    row_->addWidget(breakIn_, 0, Qt::AlignBottom);
    // The combo box must hold its items by now, since bind runs the lambda at once and findData
    // looks among them. The field name breakIn comes from the using enum above and hides the
    // accessor of the same name.
    bind({breakIn}, [this] {
        const auto value = radio_.state().breakIn;
        // With no known value the index is -1, which leaves the box without a choice instead of
        // claiming that break-in is off.
        breakIn_->setCurrentIndex(value ? breakIn_->findData(int(*value)) : -1);
    });
    // activated comes only from the operator's choice, so the setCurrentIndex in the binding above
    // sends nothing back to the radio.
    connect(breakIn_, &QComboBox::activated, this, [this](int index) {
        radio_.setFunction(RadioFunction::breakIn, breakIn_->itemData(index).toInt());
        // Runs the binding again, so the box shows what the state holds after the request and not
        // merely what was picked.
        follow({RadioStateField::breakIn});
    });
    breakInDelay_ = addLevel(tr("BK Delay"), RadioLevel::breakInDelay, &RadioState::breakInDelay,
                             [](const RadioState &state) { return percentOf(state.breakInDelay); });
    breakInDelay_->slider().setAccessibleName(tr("Break-in delay"));

    entry_ = new QLineEdit;
    entry_->setAccessibleName(tr("CW text"));
    entry_->setPlaceholderText(tr("Text to send"));
    entry_->setMinimumWidth(140);
    row_->addWidget(entry_, 2, Qt::AlignBottom);
    send_ = makeButton(tr("Send"), tr("Send CW text"));
    stop_ = makeButton(tr("Stop"), tr("Stop sending CW"));
    row_->addWidget(send_, 0, Qt::AlignBottom);
    row_->addWidget(stop_, 0, Qt::AlignBottom);
    connect(entry_, &QLineEdit::returnPressed, this, &MorseControls::sendEntry);
    connect(send_, &QToolButton::clicked, this, &MorseControls::sendEntry);
    connect(stop_, &QToolButton::clicked, this, [this] { radio_.stopMorse(); });
    connect(&radio_, &RadioController::sendingMorseChanged, this, &MorseControls::showSending);

    for (std::size_t index = 0; index < messages_.size(); ++index) {
        messages_[index] = makeButton(storedMessageTitle(index), storedMessageTitle(index));
        row_->addWidget(messages_[index], 0, Qt::AlignBottom);
        messageActions_[index] = new QAction(storedMessageTitle(index), this);
        // Anywhere in the window, like the transmit key: the operator sends while tuning.
        messageActions_[index]->setShortcutContext(Qt::WindowShortcut);
        addAction(messageActions_[index]);
        // The index is captured by value because the loop variable is gone when this runs. The
        // text is read on each use, so an edited message needs no new connection.
        auto sendStored = [this, index] {
            const auto &text = settings_.storedMessages()[index].text;
            // showMessages disables the button of a blank message but leaves its action enabled,
            // so the shortcut can still get here and needs this check.
            if (!text.trimmed().isEmpty())
                radio_.sendMorse(text);
        };
        connect(messages_[index], &QToolButton::clicked, this, sendStored);
        connect(messageActions_[index], &QAction::triggered, this, sendStored);
    }
    connect(&settings_, &AppSettings::storedMessagesChanged, this, &MorseControls::showMessages);
    // The signals report only later changes, so both are called once to set the first texts, keys
    // and enabled states.
    showMessages();
    showSending();
}

QString MorseControls::storedMessageTitle(std::size_t index) {
    switch (index) {
    case 0:
        return tr("CQ");
    case 1:
        return tr("Exchange");
    default:
        return tr("My Call");
    }
}

void MorseControls::sendEntry() {
    const auto text = entry_->text().trimmed();
    if (text.isEmpty())
        return;
    // Cleared first, so that an issue found after sendMorse belongs to this text; an older one
    // would keep the entry from being emptied.
    radio_.clearPanelIssue();
    radio_.sendMorse(text);
    // A refused text stays, so that the operator can mend it and send again.
    if (!radio_.panelIssue())
        entry_->clear();
}

void MorseControls::showMessages() {
    for (std::size_t index = 0; index < messages_.size(); ++index) {
        const auto &message = settings_.storedMessages()[index];
        // The settings hold the key in the portable form, which reads the same on every platform;
        // the button shows the native form. An empty sequence gives the action no shortcut and the
        // button its title alone.
        const QKeySequence key(message.shortcut, QKeySequence::PortableText);
        messageActions_[index]->setShortcut(key);
        const auto keyText = key.toString(QKeySequence::NativeText);
        messages_[index]->setText(keyText.isEmpty()
                                      ? storedMessageTitle(index)
                                      : storedMessageTitle(index) + QStringLiteral("  ") + keyText);
        messages_[index]->setToolTip(message.text);
        messages_[index]->setAccessibleDescription(
            keyText.isEmpty() ? message.text : message.text + QStringLiteral(", ") + keyText);
        messages_[index]->setEnabled(!message.text.trimmed().isEmpty());
    }
}

void MorseControls::showSending() {
    stop_->setEnabled(radio_.isSendingMorse());
}

} // namespace orvane
