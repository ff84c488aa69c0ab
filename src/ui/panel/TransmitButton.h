#pragma once

#include <QPushButton>

namespace orvane {

class RadioController;

/// The large button that keys the transmitter and returns it to receive. It follows the
/// controller's transmit request, not the radio's report, so it answers the press at once and
/// a refused start turns it back: "Transmit" with a microphone in the accent colour, or "Stop
/// Transmitting" with a stop sign in red. To a screen reader it is the toggle "Transmit", pressed
/// while keyed, and keying and unkeying are spoken.
class TransmitButton : public QPushButton {
    Q_OBJECT

public:
    explicit TransmitButton(RadioController &radio, QWidget *parent = nullptr);

    /// The colour the button is filled with now.
    QColor tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();
    /// Asks the controller to key or unkey, as the flipped check says.
    void press(bool keyed);
    /// Shows the controller's request without taking it for the operator's toggle.
    void showRequest(bool requested);
    /// " on 14.205.000 MHz (split)": where keying puts the signal; empty while unknown.
    QString keyedFrequency() const;
    void showTip();

    RadioController &radio_;
    bool isRequested_ = false;
    /// Set after the first follow, which shows the state the button starts in without saying it.
    bool isFollowing_ = false;
    bool isShowingRequest_ = false;
    QColor tint_;
};

} // namespace orvane
