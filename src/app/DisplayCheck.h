#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace orvane::app {

/// What the program says, on one line, when it has no display to open its window on.
QString noDisplayMessage();

/// Whether the environment gives the windowing system something to show on: a platform that
/// needs no display (offscreen, minimal, vnc, eglfs, linuxfb and the like) named in
/// QT_QPA_PLATFORM, or else an X or Wayland display. Without one Qt would abort at start.
bool hasDisplay(const QProcessEnvironment &environment);

/// Catches Qt's fatal report that no platform could start while the application object is
/// made, and ends the program with `noDisplayMessage` and `status` instead of Qt's abort.
/// Qt's warnings meanwhile are held back, and handed on once the platform has started, so a
/// refused start prints one line only.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(int status);
    /// The platform started: Qt's own message handler again, with the held warnings.
    ~PlatformStartGuard();

    PlatformStartGuard(const PlatformStartGuard &) = delete;
    PlatformStartGuard &operator=(const PlatformStartGuard &) = delete;
};

} // namespace orvane::app
