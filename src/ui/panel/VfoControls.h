#pragma once

#include "protocol/RadioState.h"

#include <QWidget>

class QAction;
class QLabel;
class QToolButton;

namespace orvane {

class AppSettings;
class FrequencyControl;
class RadioController;
class RitOffsetControl;

/// The second VFO, split, RIT and ∆TX. `selectionRow()`, for the panel's header: which VFO the
/// frequency shows, A/B, A=B, the exchange, Split and, on the IC-7760, Main/Sub. The widget
/// itself, under the frequency: RIT and ∆TX with their shared offset and the button that
/// clears it, then while split is on the transmit frequency, a smaller frequency control.
///
/// Every button is an action with a window shortcut (`actions()`, listed in Help); each shows
/// the radio state and asks the controller, and a change a screen reader cannot see on the
/// button itself (the VFO now shown) is spoken.
class VfoControls : public QWidget {
    Q_OBJECT

public:
    /// The selection row is made a child of `parent`, for the owner to place.
    VfoControls(AppSettings &settings, RadioController &radio, QWidget *parent);

    QWidget &selectionRow() const { return *selection_; }

    void follow(RadioStateFields fields);
    void followModel();

    QLabel &vfoLabel() const { return *vfo_; }
    QAction &abAction() const { return *ab_; }
    QAction &equalizeAction() const { return *equalize_; }
    QAction &swapAction() const { return *swap_; }
    QAction &splitAction() const { return *split_; }
    QAction &receiverAction() const { return *receiver_; }
    QAction &ritAction() const { return *rit_; }
    QAction &xitAction() const { return *xit_; }
    QAction &clearOffsetAction() const { return *clear_; }
    FrequencyControl &transmitFrequency() const { return *transmit_; }
    RitOffsetControl &offset() const { return *offset_; }
    QToolButton &buttonFor(const QAction &action) const;

    /// "VFO A", "VFO B", or "VFO" while the radio has not been told which.
    QString vfoText() const;

private:
    QAction *makeAction(const QString &text, const QString &tip, const QKeySequence &key,
                        bool checkable);
    void showVfo();

    RadioController &radio_;
    QWidget *selection_;
    QLabel *vfo_;
    QAction *ab_;
    QAction *equalize_;
    QAction *swap_;
    QAction *split_;
    QAction *receiver_;
    QAction *rit_;
    QAction *xit_;
    QAction *clear_;
    FrequencyControl *transmit_;
    RitOffsetControl *offset_;
    QToolButton *receiverButton_ = nullptr;
    QLabel *transmitTitle_ = nullptr;
};

} // namespace orvane
