#pragma once

#include <QWidget>

class QTabWidget;

namespace orvane {

class AppSettings;
class AudioSettingsView;
class ConnectionSettingsView;
class DisplaySettingsView;
class StoredMessagesView;
class RadioController;

/// The settings window: the Connection, Audio, Display and CW tabs, every edit saved as it is made,
/// so there is nothing to apply or cancel. One per program, raised when asked for again; a
/// close only hides it, and each tab does its showing and hiding work as the window does.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    /// The tabs' width, and the least height they get, in device-independent pixels.
    static constexpr int tabsWidth = 500;
    static constexpr int tabsMinimumHeight = 584;

    /// Both must outlive the window.
    SettingsWindow(AppSettings &settings, RadioController &radio, QWidget *parent = nullptr);

    QTabWidget &tabs() const { return *tabs_; }
    ConnectionSettingsView &connectionTab() const { return *connection_; }
    AudioSettingsView &audioTab() const { return *audio_; }
    DisplaySettingsView &displayTab() const { return *display_; }
    StoredMessagesView &messagesTab() const { return *messages_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTabWidget *tabs_ = nullptr;
    ConnectionSettingsView *connection_ = nullptr;
    AudioSettingsView *audio_ = nullptr;
    DisplaySettingsView *display_ = nullptr;
    StoredMessagesView *messages_ = nullptr;
};

} // namespace orvane
