#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

namespace orvane::app {

/// SIGINT, SIGTERM and SIGHUP brought to the GUI thread's event loop: the handler writes the
/// signal's number to one end of a socket pair (all it does, since little else is safe in a
/// handler), and a notifier on the other end emits `received` for each one. One instance per
/// process; the destructor puts the earlier handlers back.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    static constexpr std::array<int, 3> handled = {SIGINT, SIGTERM, SIGHUP};

    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    /// False when the socket pair could not be made; then no handler is installed.
    bool isValid() const { return notifier_ != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier *notifier_ = nullptr;
    std::array<struct sigaction, handled.size()> previous_{};
};

} // namespace orvane::app
