#pragma once

#include <QToolBar>

class QAction;

namespace orvane {

class AppSettings;
class RadioController;
class SpeakerVolume;

/// The main window's toolbar, in this order: the mute toggle, the speaker volume, Connect or
/// Disconnect, and the window's own Settings action. Each item follows the controller: the toggle
/// shows `isMuted`, the connect item the status, disabled while a disconnect is still finishing.
class MainToolBar : public QToolBar {
    Q_OBJECT

public:
    MainToolBar(AppSettings &settings, RadioController &radio, QAction &settingsAction,
                QWidget *parent = nullptr);

    QAction &muteAction() const { return *mute_; }
    QAction &connectAction() const { return *connect_; }
    SpeakerVolume &speakerVolume() const { return *volume_; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void reserveWidths();
    /// Gives the action's button the width of the widest of `texts`.
    void reserveWidth(QAction &action, const QStringList &texts);
    void followMuted();
    void followConnection();
    void connectOrDisconnect();

    AppSettings &settings_;
    RadioController &radio_;
    QAction *mute_;
    QAction *connect_;
    SpeakerVolume *volume_ = nullptr;
};

} // namespace orvane
