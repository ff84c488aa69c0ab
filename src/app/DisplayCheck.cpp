/*
 * Decides from the environment whether a window can be shown, and guards the start of Qt's
 * platform for the case where that still fails. While a `PlatformStartGuard` lives, its handler
 * stores each message that is not fatal, and a fatal one ends the process with a single line. The
 * guard's destructor puts the earlier handler back and replays the stored messages in order.
 */
#include "DisplayCheck.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orvane::app {

namespace {

// Qt's platforms that draw without a windowing system.
const QStringList platformsWithoutDisplay = {
    QStringLiteral("offscreen"),   QStringLiteral("minimal"), QStringLiteral("minimalegl"),
    QStringLiteral("vnc"),         QStringLiteral("eglfs"),   QStringLiteral("linuxfb"),
    QStringLiteral("vkkhrdisplay")};

// The context's texts point into the program's constant data, so keeping the pointers is safe.
struct HeldMessage {
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};

// Qt's message handler is a plain function with no object of its own, so the guard's state is kept
// here. It holds one guard's state, so guards must not overlap.
int guardStatus = 2;
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

void guardHandler(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", noDisplayMessage().toLocal8Bit().constData());
        std::fflush(stderr);
        // Ends the process before Qt can abort. `_Exit` runs no destructors or exit handlers and
        // need not flush streams, hence the flush before it.
        std::_Exit(guardStatus);
    }
    held.push_back({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

QString noDisplayMessage() {
    return QStringLiteral("orvane: there is no display to show the window on; run it in a "
                          "desktop session, or headless with QT_QPA_PLATFORM=offscreen or "
                          "xvfb-run");
}

bool hasDisplay(const QProcessEnvironment &environment) {
    // A list such as "wayland;xcb", each name perhaps with options after a colon.
    const auto platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"))
                               .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // One name that needs no display is enough, wherever it stands in the list: `xcb;offscreen`
    // gives true.
    for (const auto &platform : platforms) {
        if (platformsWithoutDisplay.contains(platform.section(QLatin1Char(':'), 0, 0).trimmed()))
            return true;
    }
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

PlatformStartGuard::PlatformStartGuard(int status) {
    guardStatus = status;
    held.clear();
    previousHandler = qInstallMessageHandler(guardHandler);
}

PlatformStartGuard::~PlatformStartGuard() {
    // Comes before the replay: with `guardHandler` still installed, messages without an earlier
    // handler to go to, or logged meanwhile, would not reach the normal output path.
    qInstallMessageHandler(previousHandler);
    auto messages = std::move(held);
    held.clear();
    for (const auto &message : messages) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        if (previousHandler)
            previousHandler(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
}

} // namespace orvane::app
