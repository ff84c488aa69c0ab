#pragma once

#include <QMainWindow>
#include <QSize>

#include <memory>
#include <optional>

class QAction;
class QGraphicsOpacityEffect;
class QMenu;

class QLabel;

namespace orvane {

class AppSettings;
class ArrowKeyMonitor;
class BandMenu;
class Banner;
class BookmarkEditor;
class BookmarksMenu;
class HelpWindow;
class LinkHealthIndicator;
class MainToolBar;
class RadioOfferBanner;
class RadioController;
class ScopeArea;
class SettingsWindow;

/// The main window: from top to bottom, the controls panel, a divider, the scope area and at
/// most one banner, with the toolbar and the File menu above. The banner takes its room from
/// the waterfall, so the window keeps its size and nothing above the banner moves as it comes
/// and goes. The title says where the
/// connection stands ("Connected via USB — Orvane") and the left and right arrow keys tune while
/// connected. The application hands the settings the controller follows over to it.
///
/// The menus after File are Band, Bookmarks and Help. The settings window, the bookmark editor
/// and the help window are made when first asked for and kept: asking again brings the same
/// window forward, and closing one only hides it.
///
/// Closing the window is a request to quit, which the application answers (it ends the
/// connection first): the close itself is refused and `quitRequested` emitted, as the Quit
/// action does, until `allowClose` is called.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    /// The least room the content below the toolbar gets, in device-independent pixels.
    static constexpr QSize minimumContentSize{1040, 620};

    /// Both must outlive the window.
    MainWindow(AppSettings &settings, RadioController &radio, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// From now on a close closes the window instead of asking to quit.
    void allowClose() { isCloseAllowed_ = true; }

    Banner &banner() const { return *banner_; }
    /// Below the banner: the radios found on USB that the window offers to connect to.
    RadioOfferBanner &radioOffers() const { return *radioOffers_; }
    MainToolBar &mainToolBar() const { return *toolBar_; }
    QWidget &controlsPanel() const { return *controlsPanel_; }
    /// The controls panel's padded place, faded while not connected.
    QWidget &controlsPanelSlot() const { return *panelSlot_; }
    ScopeArea &scopeArea() const { return *scopeArea_; }
    QMenu &fileMenu() const { return *fileMenu_; }
    QAction &settingsAction() const { return *settingsAction_; }
    QAction &quitAction() const { return *quitAction_; }
    BandMenu &bandMenu() const { return *bandMenu_; }
    BookmarksMenu &bookmarksMenu() const { return *bookmarksMenu_; }
    QMenu &helpMenu() const { return *helpMenu_; }
    /// In the status bar: how the connection fares, while connected.
    LinkHealthIndicator &linkHealthIndicator() const { return *linkHealth_; }
    /// "Orvane Help", on Ctrl+? and F1.
    QAction &helpAction() const { return *helpAction_; }

    /// The bookmark editor, made on first use, shown and brought forward.
    BookmarkEditor &showBookmarkEditor();
    /// The help window, made on first use, shown and brought forward.
    HelpWindow &showHelp();
    /// The settings window, made on first use, shown and brought forward.
    SettingsWindow &showSettings();
    /// The windows made so far; null until first asked for.
    BookmarkEditor *bookmarkEditor() const { return bookmarkEditor_.get(); }
    HelpWindow *helpWindow() const { return helpWindow_.get(); }
    SettingsWindow *settingsWindow() const { return settingsWindow_.get(); }
    /// The controls panel's opacity: 1 while connected, 0.5 otherwise.
    double controlsOpacity() const;

    /// How many programs are connected to the rigctld server, shown in the status bar so the
    /// operator knows who may key the radio; none hides it while the server is off.
    void setRigctlClients(std::optional<int> count);
    /// Says in the status bar why the server is not running although the settings have it on.
    void setRigctlFailure(const QString &reason);
    /// The status bar's text about the server; empty while it is hidden.
    QString rigctlStatusText() const;

signals:
    /// The operator asked to quit: the Quit action, its shortcut or closing the window.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// No toolbar-hiding menu: the toolbar is where Connect lives.
    QMenu *createPopupMenu() override { return nullptr; }

private:
    void buildActions();
    void buildMenus();
    QWidget *buildContent();
    void followStatus();
    /// Lets the waterfall give the banner the room it takes, or take it back.
    void lendRoomToBanner();
    /// The height the banner takes at the content's width.
    int bannerHeight() const;
    void showRigctlStatus(const QString &text);
    /// The arrow keys' handler: whether the key was taken.
    void focusFrequency();
    bool tuneByStep(bool up);

    AppSettings &settings_;
    RadioController &radio_;
    bool isCloseAllowed_ = false;

    QAction *settingsAction_ = nullptr;
    QAction *quitAction_ = nullptr;
    QMenu *fileMenu_ = nullptr;
    BandMenu *bandMenu_ = nullptr;
    BookmarksMenu *bookmarksMenu_ = nullptr;
    QMenu *helpMenu_ = nullptr;
    QAction *helpAction_ = nullptr;
    std::unique_ptr<BookmarkEditor> bookmarkEditor_;
    std::unique_ptr<HelpWindow> helpWindow_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    MainToolBar *toolBar_ = nullptr;
    Banner *banner_ = nullptr;
    RadioOfferBanner *radioOffers_ = nullptr;
    QWidget *panelSlot_ = nullptr;
    QWidget *controlsPanel_ = nullptr;
    QGraphicsOpacityEffect *panelOpacity_ = nullptr;
    ScopeArea *scopeArea_ = nullptr;
    ArrowKeyMonitor *arrowKeys_ = nullptr;
    QLabel *rigctlStatus_ = nullptr;
    LinkHealthIndicator *linkHealth_ = nullptr;
};

} // namespace orvane
