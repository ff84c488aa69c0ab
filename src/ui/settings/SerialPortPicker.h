#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QToolButton;

namespace orvane {

class AppSettings;

/// The "Serial port" picker and its rescan button, bound to the stored `serialPort`.
///
/// Offers "None" (no port), then the stored port when it is not among the ports found (so a
/// radio that is unplugged still shows which port is configured, selected), then every port
/// found. The list is read only when asked (`rescan`), never behind the user's back. The "…"
/// button beside it takes any port by its path, typed or picked in a file dialog: a
/// pseudo-terminal, or a link such as the simulator's `--link /tmp/orvane-radio`.
class SerialPortPicker : public QWidget {
    Q_OBJECT

public:
    /// The serial ports present now, as device paths.
    using Lister = std::function<QStringList()>;

    explicit SerialPortPicker(AppSettings &settings, QWidget *parent = nullptr);

    /// The system's ports unless a test gives its own.
    void setLister(Lister lister);
    /// Replaces the ports found with a fresh list.
    void rescan();

    const QStringList &ports() const { return ports_; }
    QComboBox *comboBox() const { return comboBox_; }
    QToolButton *refreshButton() const { return refreshButton_; }
    /// "…": another port, by its path.
    QToolButton *otherButton() const { return otherButton_; }

    /// Stores a port given by its path, if it can be one; otherwise says why (`refusal`), in a
    /// message beside the picker, and keeps the port as it was.
    bool choosePath(const QString &path);
    /// Why the last path given was refused; empty once one is taken.
    const QString &refusal() const { return refusal_; }
    /// Opens the file dialog of "…"; it stays open, not
    /// modal to the settings, until a path is chosen or it is cancelled.
    void askForPath();

    /// The ports the system offers.
    static QStringList systemPorts();

private:
    void rebuild();
    void choose(int index);

    AppSettings &settings_;
    Lister lister_;
    QStringList ports_;
    QComboBox *comboBox_;
    QToolButton *refreshButton_;
    QToolButton *otherButton_;
    QString refusal_;
};

} // namespace orvane
