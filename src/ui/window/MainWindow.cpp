#include "MainWindow.h"

#include "Banner.h"
#include "LinkHealthIndicator.h"
#include "MainToolBar.h"
#include "RadioOfferBanner.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "ui/bookmarks/BookmarkEditor.h"
#include "ui/help/HelpWindow.h"
#include "ui/menus/BandMenu.h"
#include "ui/menus/BookmarksMenu.h"
#include "ui/panel/FrequencyControl.h"
#include "ui/panel/FrequencyDisplay.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/scope/ScopeArea.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/widgets/ArrowKeyMonitor.h"
#include "ui/widgets/SymbolIcons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>

namespace orvane {

namespace {

const QString applicationTitle = QStringLiteral("Orvane");
constexpr double fadedOpacity = 0.5;

/// Where the connection stands, as the first part of the title.
QString subtitle(const RadioController &radio, ConnectionType type) {
    const auto &status = radio.status();
    switch (status.kind()) {
    case ConnectionStatus::Kind::connected:
        return MainWindow::tr("Connected via ") + (type == ConnectionType::network
                                                       ? MainWindow::tr("Network")
                                                       : MainWindow::tr("USB"));
    case ConnectionStatus::Kind::connecting:
        return MainWindow::tr("Connecting\u2026");
    case ConnectionStatus::Kind::failed:
        return MainWindow::tr("Connection failed");
    case ConnectionStatus::Kind::disconnected:
        break;
    }
    return radio.isDisconnecting() ? MainWindow::tr("Disconnecting\u2026")
                                   : MainWindow::tr("Disconnected");
}

/// The platform's keys for a standard action, with the one the program documents always among
/// them, whatever the desktop's key scheme says.
QList<QKeySequence> shortcutsFor(QKeySequence::StandardKey key, const QKeySequence &documented) {
    auto shortcuts = QKeySequence::keyBindings(key);
    if (!shortcuts.contains(documented))
        shortcuts.prepend(documented);
    return shortcuts;
}

/// Shows a window of the program's own in front of the others, restored if it was minimised.
void bringForward(QWidget &window) {
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

/// The window's content: never smaller than the least content size, and never smaller than
/// its rows need. A fixed minimum would hide a growing need from the window, so that the panel
/// growing would squeeze the waterfall below its least height instead of growing the window.
///
/// A banner counts at the height it takes, not at the least its words need at any width (which
/// for a long text is many lines), since the waterfall lends it that room.
class MainWindowContent : public QWidget {
public:
    using QWidget::QWidget;

    /// The banner and the radio offers below it, the height they take at the content's width,
    /// and the scope that lends it.
    QWidget *banner = nullptr;
    QWidget *offers = nullptr;
    std::function<int()> bannerHeight;
    ScopeArea *scope = nullptr;

    QSize minimumSizeHint() const override {
        QSize hint = QWidget::minimumSizeHint();
        if (layout() != nullptr && banner != nullptr && bannerHeight && scope != nullptr) {
            // The rows one under the other, the banner at the height it takes and the scope
            // lending it that room. The layout asks before the banner's show event tells the
            // scope, so the scope's lending is reckoned here.
            const int bannerTakes = bannerHeight();
            int height = 0;
            int shown = 0;
            for (int i = 0; i < layout()->count(); ++i) {
                QLayoutItem *item = layout()->itemAt(i);
                if (item->isEmpty() && !(item->widget() == banner && bannerTakes > 0))
                    continue;
                if (item->widget() == offers)
                    continue; // reckoned with the banner
                if (item->widget() == banner)
                    height += bannerTakes;
                else if (item->widget() == scope)
                    height += scope->minimumHeightLending(bannerTakes);
                else
                    height += item->minimumSize().height();
                ++shown;
            }
            const QMargins margins = layout()->contentsMargins();
            hint.setHeight(height + std::max(0, shown - 1) * layout()->spacing() + margins.top() +
                           margins.bottom());
        }
        return hint.expandedTo(MainWindow::minimumContentSize);
    }
};

} // namespace

MainWindow::MainWindow(AppSettings &settings, RadioController &radio, QWidget *parent)
    : QMainWindow(parent)
    , settings_(settings)
    , radio_(radio) {
    setObjectName(QStringLiteral("main"));
    setWindowRole(QStringLiteral("main"));
    buildActions();
    buildMenus();
    toolBar_ = new MainToolBar(settings_, radio_, *settingsAction_, this);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    setUnifiedTitleAndToolBarOnMac(true);
    setCentralWidget(buildContent());
    linkHealth_ = new LinkHealthIndicator(radio_.linkHealth(), this);
    statusBar()->addPermanentWidget(linkHealth_);
    // A click anywhere in the content takes the focus from a text field, so the arrow keys tune
    // again. The window starts on the frequency, which a screen reader reads out first, rather
    // than on the first button, where a stray Space would mute the receiver.
    centralWidget()->setFocusPolicy(Qt::ClickFocus);
    centralWidget()->setAccessibleName(tr("Radio"));
    centralWidget()->setAccessibleDescription(
        tr("Not connected: Ctrl+K connects, F1 opens Help with the keyboard's keys."));
    centralWidget()->setFocus();
    focusFrequency();
    resize(sizeHint().expandedTo(minimumSizeHint()));

    arrowKeys_ = new ArrowKeyMonitor(
        *this, [this](bool up) { return tuneByStep(up); }, this);

    connect(&radio_, &RadioController::statusChanged, this, &MainWindow::followStatus);
    connect(&radio_, &RadioController::disconnectingChanged, this, &MainWindow::followStatus);
    connect(&settings_, &AppSettings::connectionTypeChanged, this, &MainWindow::followStatus);
    followStatus();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildActions() {
    settingsAction_ = new QAction(SymbolIcons::icon(u"gearshape"), tr("Settings\u2026"), this);
    settingsAction_->setIconText(tr("Settings"));
    settingsAction_->setShortcuts(
        shortcutsFor(QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    settingsAction_->setMenuRole(QAction::PreferencesRole);
    connect(settingsAction_, &QAction::triggered, this, [this] { showSettings(); });

    quitAction_ = new QAction(tr("Quit"), this);
    quitAction_->setShortcuts(shortcutsFor(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    quitAction_->setMenuRole(QAction::QuitRole);
    connect(quitAction_, &QAction::triggered, this, &MainWindow::quitRequested);

    helpAction_ = new QAction(tr("Orvane Help"), this);
    // Ctrl+? as documented; F1 is where Linux desktops look for help.
    auto helpKeys =
        shortcutsFor(QKeySequence::HelpContents, QKeySequence(Qt::CTRL | Qt::Key_Question));
    if (!helpKeys.contains(QKeySequence(Qt::Key_F1)))
        helpKeys.append(QKeySequence(Qt::Key_F1));
    helpAction_->setShortcuts(helpKeys);
    connect(helpAction_, &QAction::triggered, this, [this] { showHelp(); });
}

void MainWindow::buildMenus() {
    fileMenu_ = menuBar()->addMenu(tr("&File"));
    fileMenu_->addAction(settingsAction_);
    fileMenu_->addSeparator();
    fileMenu_->addAction(quitAction_);

    bandMenu_ = new BandMenu(radio_, this);
    menuBar()->addMenu(bandMenu_);
    bookmarksMenu_ = new BookmarksMenu(settings_, radio_, this);
    menuBar()->addMenu(bookmarksMenu_);
    connect(bookmarksMenu_, &BookmarksMenu::editRequested, this, [this] { showBookmarkEditor(); });

    helpMenu_ = menuBar()->addMenu(tr("&Help"));
    helpMenu_->addAction(helpAction_);
}

BookmarkEditor &MainWindow::showBookmarkEditor() {
    if (!bookmarkEditor_)
        bookmarkEditor_ = std::make_unique<BookmarkEditor>(settings_);
    bringForward(*bookmarkEditor_);
    return *bookmarkEditor_;
}

HelpWindow &MainWindow::showHelp() {
    if (!helpWindow_)
        helpWindow_ = std::make_unique<HelpWindow>();
    bringForward(*helpWindow_);
    return *helpWindow_;
}

SettingsWindow &MainWindow::showSettings() {
    if (!settingsWindow_)
        settingsWindow_ = std::make_unique<SettingsWindow>(settings_, radio_);
    bringForward(*settingsWindow_);
    return *settingsWindow_;
}

QWidget *MainWindow::buildContent() {
    auto *content = new MainWindowContent(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Made first, so that their buttons come first in the tab order; placed last.
    banner_ = new Banner(radio_, content);
    banner_->followSettings(settings_);
    banner_->installEventFilter(this);
    radioOffers_ = new RadioOfferBanner(content);
    radioOffers_->installEventFilter(this);

    panelSlot_ = new QWidget(content);
    auto *panelLayout = new QVBoxLayout(panelSlot_);
    const auto *style = this->style();
    panelLayout->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                    style->pixelMetric(QStyle::PM_LayoutTopMargin),
                                    style->pixelMetric(QStyle::PM_LayoutRightMargin),
                                    style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    controlsPanel_ = new RadioStatusView(settings_, radio_, panelSlot_);
    // At its own width: on a wide window its sliders would stretch far past what they need.
    panelLayout->addWidget(controlsPanel_, 0, Qt::AlignLeft | Qt::AlignTop);
    panelOpacity_ = new QGraphicsOpacityEffect(panelSlot_);
    panelSlot_->setGraphicsEffect(panelOpacity_);
    layout->addWidget(panelSlot_);

    auto *divider = new QWidget(content);
    divider->setFixedHeight(1);
    divider->setBackgroundRole(QPalette::Mid);
    divider->setAutoFillBackground(true);
    layout->addWidget(divider);

    auto *scope = new ScopeArea(content);
    scope->bind(radio_, settings_);
    scopeArea_ = scope;
    layout->addWidget(scope, 1);
    // Below the scope: a banner that comes and goes moves nothing the operator points at, and
    // takes its room from the waterfall instead of growing the window.
    layout->addWidget(banner_);
    // The radios found on USB come and go like the banner, and lend their room alike.
    layout->addWidget(radioOffers_);
    content->banner = banner_;
    content->offers = radioOffers_;
    content->scope = scopeArea_;
    content->bannerHeight = [this] { return bannerHeight(); };
    return content;
}

int MainWindow::bannerHeight() const {
    const int width = centralWidget() != nullptr ? centralWidget()->width() : banner_->width();
    int height = 0;
    for (const QWidget *shown : std::array<const QWidget *, 2>{banner_, radioOffers_}) {
        if (!shown->isHidden())
            height += shown->hasHeightForWidth() ? shown->heightForWidth(width)
                                                 : shown->sizeHint().height();
    }
    return height;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == banner_ || watched == radioOffers_) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
        case QEvent::Resize:
            lendRoomToBanner();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::lendRoomToBanner() {
    // Before the layout asks: the height the banner will take at the content's width.
    scopeArea_->setRoomLent(bannerHeight());
}

double MainWindow::controlsOpacity() const {
    return panelOpacity_->opacity();
}

void MainWindow::followStatus() {
    setWindowTitle(subtitle(radio_, settings_.connectionType()) + QStringLiteral(" \u2014 ") +
                   applicationTitle);
    const bool connected = radio_.status().isConnected();
    centralWidget()->setAccessibleDescription(
        connected ? QString()
                  : tr("Not connected: Ctrl+K connects, F1 opens Help with the keyboard's keys."));
    // The panel, disabled without a connection, dropped the focus it held; the content keeps it
    // in the window. A fresh connection brings it to the frequency unless the operator is
    // elsewhere.
    if (!connected && !QApplication::focusWidget() && isActiveWindow())
        centralWidget()->setFocus();
    if (connected &&
        (!QApplication::focusWidget() || QApplication::focusWidget() == centralWidget() ||
         QApplication::focusWidget() == toolBar_->widgetForAction(&toolBar_->connectAction())))
        focusFrequency();
    panelOpacity_->setOpacity(connected ? 1.0 : fadedOpacity);
    // Fully opaque needs no offscreen pass at all.
    panelOpacity_->setEnabled(!connected);
}

void MainWindow::focusFrequency() {
    // The panel and with it the digits are disabled while not connected, and take no focus.
    auto &digits = static_cast<RadioStatusView *>(controlsPanel_)->frequencyControl().display();
    if (digits.isEnabled())
        digits.setFocus(Qt::OtherFocusReason);
}

bool MainWindow::tuneByStep(bool up) {
    if (!radio_.status().isConnected())
        return false;
    const auto frequency = radio_.state().frequency;
    const auto step = settings_.tuningStepHz();
    if (frequency && step > 0)
        radio_.setFrequency(RadioController::steppedFrequency(*frequency, up, step));
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (isCloseAllowed_) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    emit quitRequested();
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    arrowKeys_->install();
}

void MainWindow::hideEvent(QHideEvent *event) {
    QMainWindow::hideEvent(event);
    arrowKeys_->remove();
}

void MainWindow::setRigctlClients(std::optional<int> count) {
    if (!count) {
        // Only the server's own text goes: the link's health shares the status bar.
        if (rigctlStatus_ != nullptr)
            rigctlStatus_->hide();
        return;
    }
    showRigctlStatus(*count == 1 ? tr("1 program connected over rigctl")
                                 : tr("%1 programs connected over rigctl").arg(*count));
}

void MainWindow::setRigctlFailure(const QString &reason) {
    showRigctlStatus(tr("The rigctl server is off: %1").arg(reason));
}

void MainWindow::showRigctlStatus(const QString &text) {
    if (rigctlStatus_ == nullptr) {
        rigctlStatus_ = new QLabel(this);
        rigctlStatus_->setAccessibleName(tr("rigctl clients"));
        statusBar()->addPermanentWidget(rigctlStatus_);
    }
    rigctlStatus_->setText(text);
    rigctlStatus_->show();
}

QString MainWindow::rigctlStatusText() const {
    if (rigctlStatus_ == nullptr || rigctlStatus_->isHidden())
        return {};
    return rigctlStatus_->text();
}

} // namespace orvane
