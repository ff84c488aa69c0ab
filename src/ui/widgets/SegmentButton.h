#pragma once

#include <QToolButton>

namespace orvane {

/// One segment of a segmented picker: a checkable tool button whose chosen state is filled with
/// the palette's highlight. Desktop styles draw a checked tool button only a shade darker than
/// an unchecked one, which on a dark palette reads as the unchosen one; the colours are taken
/// at paint time, so the button follows a palette change without being told.
class SegmentButton : public QToolButton {
    Q_OBJECT

public:
    explicit SegmentButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvane
