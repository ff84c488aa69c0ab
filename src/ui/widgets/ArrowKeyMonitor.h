#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvane {

/// Tunes with the left and right arrow keys anywhere in one window, unless the keyboard focus is
/// on something that uses the arrows itself. It watches the application's key presses, so a key
/// reaches it before any widget of the window; every key it does not take goes on untouched.
///
/// A key press is offered to the handler (true for right, "up"; false for left, "down") only
/// when it is meant for the watched window, carries none of Shift, Ctrl, Alt and Meta, and the
/// focus is not on a text input (QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox) or on a
/// control that moves with the arrows (QAbstractSlider, QComboBox, QAbstractItemView, QTabBar).
/// The handler answers whether it took the key; a taken key goes no further.
class ArrowKeyMonitor : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<bool(bool up)>;

    ArrowKeyMonitor(QWidget &window, Handler handler, QObject *parent = nullptr);
    ~ArrowKeyMonitor() override;

    /// Starts watching, replacing an earlier watch of this monitor.
    void install();
    /// Stops watching; nothing when not watching.
    void remove();
    bool isInstalled() const { return isInstalled_; }

    /// Whether arrows pressed while `focus` has the keyboard focus belong to it.
    static bool usesArrowKeys(const QWidget *focus);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    Handler handler_;
    bool isInstalled_ = false;
};

} // namespace orvane
