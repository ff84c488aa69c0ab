#pragma once

#include "protocol/RadioState.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QToolButton;

namespace orvane {

class AppSettings;
class MorseControls;
class PanelGroup;
class RadioController;
class ReceiveControls;
class TransmitControls;

/// The panel's second row: the receive, transmit and CW groups, each opened and closed by its
/// heading so that the smallest window holds what the operator uses, remembered in the
/// settings; and why the radio or Orvane refused the last of their changes.
class FrontPanelGroups : public QWidget {
    Q_OBJECT

public:
    FrontPanelGroups(AppSettings &settings, RadioController &radio, QWidget *parent = nullptr);
    ~FrontPanelGroups() override;

    void follow(RadioStateFields fields);
    /// Puts the headings, then the groups' controls, right after what `before` holds in the
    /// Tab order, wherever the panel has placed the headings.
    void followInTabOrder(QWidget &before);
    void followModel();

    QToolButton &heading(std::size_t group) const { return *headings_.at(group); }
    /// The groups' headings and the last refusal, on one line that the panel places apart
    /// from the groups themselves (the panel must place it, and so own it).
    QWidget &headings() const { return *headingsBar_; }
    ReceiveControls &receive() const { return *receive_; }
    TransmitControls &transmit() const { return *transmit_; }
    MorseControls &morse() const { return *morse_; }
    QLabel &issue() const { return *issue_; }

private:
    void showSections();
    void showIssue();

    AppSettings &settings_;
    RadioController &radio_;
    ReceiveControls *receive_ = nullptr;
    TransmitControls *transmit_ = nullptr;
    MorseControls *morse_ = nullptr;
    QPointer<QWidget> headingsBar_;
    std::array<QToolButton *, 3> headings_{};
    std::array<PanelGroup *, 3> groups_{};
    QLabel *issue_;
};

} // namespace orvane
