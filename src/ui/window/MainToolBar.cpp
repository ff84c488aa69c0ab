#include "MainToolBar.h"

#include "session/RadioController.h"
#include "ui/panel/SpeakerVolume.h"
#include "ui/widgets/SymbolIcons.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>

#include <algorithm>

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

void MainToolBar::reserveWidths() {
    // Each of the two buttons whose words change keeps the width of its wider words, so that
    // Unmute does not push Connect and Settings along under the pointer.
    reserveWidth(*mute_, {tr("Mute"), tr("Unmute")});
    reserveWidth(*connect_, {tr("Connect"), tr("Disconnect")});
}

void MainToolBar::showEvent(QShowEvent *event) {
    // Measured once the buttons have the style and font they are shown in.
    reserveWidths();
    QToolBar::showEvent(event);
}

void MainToolBar::changeEvent(QEvent *event) {
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        reserveWidths();
}

void MainToolBar::reserveWidth(QAction &action, const QStringList &texts) {
    auto *button = qobject_cast<QToolButton *>(widgetForAction(&action));
    if (button == nullptr)
        return;
    const QString shown = action.text();
    button->setMinimumWidth(0);
    int widest = 0;
    for (const QString &text : texts) {
        action.setText(text);
        widest = std::max(widest, button->sizeHint().width());
    }
    action.setText(shown);
    button->setMinimumWidth(widest);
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
