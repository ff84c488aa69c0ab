#pragma once

#include <QString>
#include <QWidget>

class QAction;

namespace orvane {

/// A read-only text of several lines that fits any width: it wraps between words and, where
/// one word is longer than the line, inside it.
///
/// For messages that carry device paths: /dev/serial/by-id names run to 90 characters with no
/// space in them, which a word-wrapped QLabel cannot break, so the label would demand a window
/// wider than the one it is in and have its end cut off. Its height follows its width, and
/// "Copy" in its context menu copies the text exactly as given.
class WrappingText : public QWidget {
    Q_OBJECT

public:
    explicit WrappingText(QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    void clear() { setText(QString()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAction *copyAction() const { return copyAction_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString text_;
    QAction *copyAction_;
};

} // namespace orvane
