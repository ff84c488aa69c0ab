/*
 * Turns the first quit request into a single call of the exit function, at once when the radio is
 * idle and otherwise from the callback of the radio's shutdown.
 */
#include "ApplicationShutdown.h"

#include "session/RadioController.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvane::app {

ApplicationShutdown::ApplicationShutdown(RadioController &radio, Exit exit, QObject *parent)
    : QObject(parent)
    , radio_(radio)
    , exit_(std::move(exit)) {}

ApplicationShutdown::Exit ApplicationShutdown::defaultExit() {
    return [](int status) { QCoreApplication::exit(status); };
}

void ApplicationShutdown::request() {
    if (isRequested_)
        return;
    isRequested_ = true;
    if (!radio_.status().isActive()) {
        exit_(0);
        return;
    }
    isShuttingDown_ = true;
    // The callback may run after this object has gone, so it holds a pointer that turns null on
    // destruction.
    QPointer<ApplicationShutdown> self(this);
    radio_.shutdown([self] {
        if (!self)
            return;
        self->isShuttingDown_ = false;
        self->exit_(0);
    });
}

} // namespace orvane::app
