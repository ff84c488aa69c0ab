#pragma once

#include "PrivateLink.h"
#include "protocol/Bytes.h"
#include "session/CivMultiplexer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace orvane {

/// A pseudo-terminal that a program opens as if it were the radio's serial port, at any baud
/// rate, and that speaks CI-V with the radio's own address: one client of the radio's shared
/// line. The line echoes what the program sends, as the radio's USB line does. A stable path
/// (a private link, see `PrivateLink`) points at it while it is open.
///
/// The program closing the port is seen as the terminal hanging up: its client goes (a key it
/// held is released), and a program that opens the port again is a new client. The terminal
/// gives no sign of that opening, so a hung-up port is looked at every `reopenCheck`.
///
/// Lives on the GUI thread; the multiplexer must outlive it.
class VirtualCivPort : public QObject {
    Q_OBJECT

public:
    static constexpr int reopenCheckMs = 100;

    explicit VirtualCivPort(CivMultiplexer &line, QObject *parent = nullptr);
    ~VirtualCivPort() override;

    /// Opens the terminal and makes `linkPath` point at it; the reason on failure.
    std::optional<QString> open(const QString &linkPath);
    void close();
    bool isOpen() const { return master_ >= 0; }
    /// The terminal's own device, such as /dev/pts/3; empty while closed.
    const QString &devicePath() const { return device_; }
    /// Whether a program has the port open (as far as the terminal tells).
    bool hasProgram() const { return client_.has_value(); }

    /// The default link: `orvane/civ` in the user's runtime folder.
    static QString defaultLinkPath();

signals:
    void programChanged();

private:
    void readable();
    void writable();
    void flush();
    void hungUp();
    void checkReopened();
    void join();

    CivMultiplexer &line_;
    int master_ = -1;
    QString device_;
    PrivateLink link_;
    std::optional<CivMultiplexer::ClientId> client_;
    /// Taken from the line and not yet accepted by the terminal.
    Bytes pending_;
    std::unique_ptr<QSocketNotifier> reader_;
    std::unique_ptr<QSocketNotifier> writer_;
    std::unique_ptr<QTimer> reopen_;
};

} // namespace orvane
