#pragma once

#include "PanelGroup.h"

#include <array>

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace orvane {

class AppSettings;

/// The CW group: key speed, pitch, break-in and its delay, an entry whose text the radio's
/// keyer sends (in 30-character messages, longer text in pieces) with Send and Stop, and the
/// stored messages, each on a button that shows its key. The keys are the operator's, from the
/// settings; they work anywhere in the window.
class MorseControls : public PanelGroup {
    Q_OBJECT

public:
    MorseControls(RadioController &radio, const AppSettings &settings, QWidget *parent = nullptr);

    LevelSlider &keySpeed() const { return *keySpeed_; }
    LevelSlider &pitch() const { return *pitch_; }
    QComboBox &breakIn() const { return *breakIn_; }
    LevelSlider &breakInDelay() const { return *breakInDelay_; }
    QLineEdit &entry() const { return *entry_; }
    QToolButton &send() const { return *send_; }
    QToolButton &stop() const { return *stop_; }
    QToolButton &storedMessage(std::size_t index) const { return *messages_.at(index); }
    QAction &storedMessageAction(std::size_t index) const { return *messageActions_.at(index); }

    /// What a stored message is called on its button.
    static QString storedMessageTitle(std::size_t index);

private:
    void sendEntry();
    void showMessages();
    void showSending();

    const AppSettings &settings_;
    LevelSlider *keySpeed_;
    LevelSlider *pitch_;
    QComboBox *breakIn_;
    LevelSlider *breakInDelay_;
    QLineEdit *entry_;
    QToolButton *send_;
    QToolButton *stop_;
    std::array<QToolButton *, 3> messages_{};
    std::array<QAction *, 3> messageActions_{};
};

} // namespace orvane
