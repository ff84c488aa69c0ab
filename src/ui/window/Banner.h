#pragma once

#include "BannerContent.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane {

class BannerProgress;
class RadioController;

/// The one banner at the top of the main window: progress, a failed connection, a transmit issue
/// (with Dismiss) or, while connected, a receive-audio issue (with Retry Audio); hidden when
/// there is nothing to say. It follows the controller's four texts and its status, and fills the
/// window's width on a tint of the banner's colour.
class Banner : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 8;
    static constexpr int iconSize = 16;

    explicit Banner(RadioController &radio, QWidget *parent = nullptr);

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
    BannerContent content_;
    bool wasConnected_ = false;

    BannerProgress *progress_;
    QLabel *icon_;
    QLabel *text_;
    QPushButton *dismissButton_;
    QPushButton *retryButton_;
};

} // namespace orvane
