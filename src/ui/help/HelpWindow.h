#pragma once

#include <QSize>
#include <QWidget>

class QScrollArea;

namespace orvane {

/// The "Orvane Help" window: one scrolling page of eight sections, a document to a screen reader
/// with a heading for each, which opens with the focus on the page and closes on Escape. The page's
/// column is at most `columnWidth` wide and keeps to the left; in a narrower window its text wraps.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{760, 720};
    /// The column, its padding included.
    static constexpr int columnWidth = 760;
    static constexpr int padding = 28;
    static constexpr int sectionSpacing = 28;

    explicit HelpWindow(QWidget *parent = nullptr);

    QScrollArea &scrollArea() const { return *scroll_; }
    /// The column the sections stand in.
    QWidget &column() const { return *column_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QScrollArea *scroll_;
    QWidget *column_;
};

} // namespace orvane
