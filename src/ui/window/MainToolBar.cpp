#include "MainToolBar.h"

#include "session/RadioController.h"
#include "ui/panel/SpeakerVolume.h"
#include "ui/widgets/SymbolIcons.h"

#include <QAction>
#include <QToolButton>

namespace orvane {

MainToolBar::MainToolBar(AppSettings &settings, RadioController &radio, QAction &settingsAction,
                         QWidget *parent)
    : QToolBar(tr("Toolbar"), parent)
    , settings_(settings)
    , radio_(radio)
    , mute_(new QAction(this))
    , connect_(new QAction(this)) {
    setObjectName(QStringLiteral("mainToolBar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    mute_->setCheckable(true);
    // triggered, not toggled: only the operator's click is a request; the controller's own
    // change comes back through mutedChanged.
    connect(mute_, &QAction::triggered, this, [this](bool checked) { radio_.setMuted(checked); });
    connect(connect_, &QAction::triggered, this, &MainToolBar::connectOrDisconnect);
    // The keyboard's way to connect from wherever the focus is.
    connect_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect_->setShortcutContext(Qt::WindowShortcut);

    addAction(mute_);
    addAction(connect_);
    addAction(&settingsAction);
    for (auto *action : actions()) {
        // A click leaves the arrow keys to the window, which tunes with them.
        if (auto *button = widgetForAction(action))
            button->setFocusPolicy(Qt::TabFocus);
    }
    // Beside Mute; its slider alone is the Tab stop.
    volume_ = new SpeakerVolume(settings_, this);
    insertWidget(connect_, volume_);

    connect(&radio_, &RadioController::mutedChanged, this, &MainToolBar::followMuted);
    connect(&radio_, &RadioController::statusChanged, this, &MainToolBar::followConnection);
    connect(&radio_, &RadioController::disconnectingChanged, this, &MainToolBar::followConnection);
    followMuted();
    followConnection();
}

void MainToolBar::followMuted() {
    const bool muted = radio_.isMuted();
    mute_->setChecked(muted);
    mute_->setText(muted ? tr("Unmute") : tr("Mute"));
    mute_->setIcon(SymbolIcons::icon(muted ? u"speaker.slash.fill" : u"speaker.wave.2.fill"));
    mute_->setToolTip(muted ? tr("Unmute receiver audio") : tr("Mute receiver audio"));
}

void MainToolBar::followConnection() {
    const bool active = radio_.status().isActive();
    connect_->setText(active ? tr("Disconnect") : tr("Connect"));
    connect_->setIcon(SymbolIcons::icon(active ? u"bolt.slash.fill" : u"bolt.fill"));
    connect_->setToolTip(active ? tr("Disconnect from the radio") : tr("Connect to the radio"));
    connect_->setEnabled(!radio_.isDisconnecting());
}

void MainToolBar::connectOrDisconnect() {
    // Disconnect also cancels an attempt that is still opening the port.
    if (radio_.status().isActive())
        radio_.disconnect();
    else
        radio_.connect(settings_);
}

} // namespace orvane
