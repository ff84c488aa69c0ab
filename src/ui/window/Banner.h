#pragma once

#include "BannerContent.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane {

class AppSettings;
class BannerProgress;
class RadioController;

/// The one banner at the top of the main window: progress, a network password no keyring keeps
/// (with Enter Password…, which takes one for this session, or Keep for This Session once one
/// was typed in the settings), a failed connection, a transmit
/// issue (with Dismiss) or, while connected, a receive-audio issue (with Retry Audio) or a
/// stalled scope; hidden when there is nothing to say. It follows the controller's four texts,
/// its status and its scope, and once given the settings their password issue, and fills the
/// window's width on a tint of the banner's colour.
class Banner : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 8;
    static constexpr int iconSize = 16;

    explicit Banner(RadioController &radio, QWidget *parent = nullptr);
    /// Shows the settings' password issue too; they must outlive the banner.
    void followSettings(AppSettings &settings);
    /// Asks for the network password for this session (what Enter Password… does); the dialog
    /// is open when this returns.
    void askForSessionPassword();

    const BannerContent &content() const { return content_; }
    /// The banner's tint: its colour at the opacity it is drawn with.
    static QColor tint(BannerContent::Kind kind);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    void display(const BannerContent &content);
    void showIcon();

    RadioController &radio_;
    AppSettings *settings_ = nullptr;
    BannerContent content_;
    bool wasConnected_ = false;

    BannerProgress *progress_;
    QLabel *icon_;
    QLabel *text_;
    QPushButton *dismissButton_;
    QPushButton *retryButton_;
    QPushButton *passwordButton_;
};

} // namespace orvane
