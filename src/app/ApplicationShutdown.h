#pragma once

#include <QObject>

#include <functional>

namespace orvane {
class RadioController;
}

namespace orvane::app {

/// Answers the application's quit requests: from the main window's close and Quit action, and
/// from the termination signals. While the controller is connecting or connected, the request
/// is held until its shutdown has unkeyed the transmitter and the transport has said goodbye;
/// otherwise the application ends at once. Further requests (a second Ctrl+C) add nothing: the
/// first one's shutdown already runs, bounded by the goodbye's second, and ending before it
/// returns could leave the radio keyed. While connecting nothing can be keyed yet, but a port
/// still opening holds its transport's thread, so ending early would not end sooner either.
class ApplicationShutdown : public QObject {
    Q_OBJECT

public:
    /// Ends the event loop with a status. The default is QCoreApplication::exit: quit() would
    /// first ask every window to close, which the main window answers with another request.
    using Exit = std::function<void(int status)>;

    explicit ApplicationShutdown(RadioController &radio, Exit exit = defaultExit(),
                                 QObject *parent = nullptr);

    /// True from the first request on.
    bool isRequested() const { return isRequested_; }
    /// True while the controller's shutdown runs.
    bool isShuttingDown() const { return isShuttingDown_; }

    static Exit defaultExit();

public slots:
    void request();

private:
    RadioController &radio_;
    Exit exit_;
    bool isRequested_ = false;
    bool isShuttingDown_ = false;
};

} // namespace orvane::app
