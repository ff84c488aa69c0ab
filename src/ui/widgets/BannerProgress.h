#pragma once

#include <QString>
#include <QWidget>

class QTimer;

namespace orvane {

/// The progress banner's content: a small spinning indicator and the progress text, 8 points
/// apart. Both are painted by this one widget, so assistive tools meet a single busy element that
/// reads the text, not a spinner and a label to visit in turn. The spinner turns only while the
/// widget is shown.
class BannerProgress : public QWidget {
    Q_OBJECT

public:
    static constexpr int indicatorSize = 16;
    static constexpr int gap = 8;
    static constexpr int spokes = 12;

    explicit BannerProgress(QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);

    /// The spoke drawn brightest, 0...spokes − 1; it moves on with every turn of the timer.
    int phase() const { return phase_; }
    bool isSpinning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString text_;
    int phase_ = 0;
    QTimer *timer_;
};

} // namespace orvane
