#pragma once

#include <QWidget>

namespace orvane {

/// Speaks a line through the screen reader without moving the focus: an invisible notification
/// element in the window, named by the line and shown afresh for each one, which Orca reads
/// out as it appears (Qt 6.4 has no announcement event of its own).
class Announcer : public QWidget {
    Q_OBJECT

public:
    /// The announcer of `widget`'s window, made on first use.
    static Announcer &of(QWidget *widget);
    /// Speaks `text` once in `widget`'s window; nothing for an empty text.
    static void announce(QWidget *widget, const QString &text);

    void say(const QString &text);
    /// The line said last.
    const QString &lastText() const { return lastText_; }

signals:
    /// A line was said; for whoever keeps a record of what the operator heard.
    void said(const QString &text);

private:
    explicit Announcer(QWidget *window);

    QString lastText_;
};

} // namespace orvane
