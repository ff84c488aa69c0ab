#pragma once

#include <QWidget>

#include <array>
#include <cstddef>

namespace orvane {

/// Speaks a line through the screen reader without moving the focus: invisible notification
/// elements in the window, each named by its line before it is shown, which Orca reads out as
/// it appears (Qt 6.4 has no announcement event of its own). A screen reader asks for the name
/// only when it takes the event, so a few of them take turns and a line said just after
/// another does not rename the element the first is still being read from.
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

    /// How many notification elements take turns.
    static constexpr int turns = 4;

signals:
    /// A line was said; for whoever keeps a record of what the operator heard.
    void said(const QString &text);

private:
    explicit Announcer(QWidget *window);

    QString lastText_;
    std::array<QWidget *, turns> lines_{};
    std::size_t next_ = 0;
};

} // namespace orvane
