#pragma once

#include "FrequencyDisplay.h"

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orvane {

class AppSettings;
class RadioController;
class TuningStepMenu;

/// The large frequency readout at the top of the controls panel and the main tuning control,
/// left to right: the digits, which tune one digit at a time (FrequencyDisplay), or in their
/// place a field to type a frequency into; the unit; the button that opens and cancels that
/// field (Ctrl+F, Escape); and the tuning-step menu.
///
/// It holds no frequency of its own: every change is a request to the controller, and the
/// digits show the radio state. A typed frequency is checked against the model's range before
/// it is sent; a rejected one stays in the field in red, with the alert sound. Typing ends with
/// Return, Escape, the Cancel button or the field losing the focus, and whenever the radio is
/// no longer connected.
///
/// For `Target::transmit` the same control, smaller and without the step menu, shows and
/// tunes the unselected VFO, the one split transmits on (Ctrl+Shift+F types it).
class FrequencyControl : public QWidget {
    Q_OBJECT

public:
    FrequencyControl(AppSettings &settings, RadioController &radio, QWidget *parent = nullptr,
                     FrequencyDisplay::Target target = FrequencyDisplay::Target::selected);

    FrequencyDisplay &display() const { return *display_; }
    QLineEdit &entryField() const { return *entry_; }
    QToolButton &editButton() const { return *editButton_; }
    /// Enter Frequency while the digits show, Cancel while typing.
    QAction &editAction() const { return *editAction_; }
    TuningStepMenu &stepMenu() const { return *stepMenu_; }

    bool isEditing() const { return isEditing_; }
    /// The last submitted text was rejected, and has not been changed since.
    bool entryIsInvalid() const { return entryIsInvalid_; }

    /// Replaces the digits with the field, holding `text` (the frequency text when empty), and
    /// gives it the focus. Nothing unless connected.
    void beginEntry(const QString &text = {});
    /// Tunes to the typed frequency and closes the field, or marks the text rejected.
    void submitEntry();
    /// Closes the field without tuning.
    void cancelEntry();

signals:
    /// The typed text was not a frequency the radio tunes; the alert sounded.
    void entryRejected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followStatus();
    void followEditing();
    void setEntryInvalid(bool invalid);
    void endEntry();

    RadioController &radio_;
    FrequencyDisplay *display_;
    QLineEdit *entry_;
    QLabel *unit_;
    QAction *editAction_;
    QToolButton *editButton_;
    TuningStepMenu *stepMenu_;
    bool isEditing_ = false;
    bool entryIsInvalid_ = false;
};

} // namespace orvane
