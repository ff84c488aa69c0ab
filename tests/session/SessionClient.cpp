// A client process for the end-to-end tests of a radio that outlives its client: the real
// controller and network transport, connecting at once to the radio at 127.0.0.1 and the control
// port given, with the simulator's login. It prints one line whenever the status or the progress
// text changes ("status connected", "activity …", "status failed …"), and disconnects when it
// reads "disconnect" on its standard input. Its session markers follow XDG_STATE_HOME.

#include "runtime/QtClock.h"
#include "session/RadioController.h"
#include "session/SessionMarkers.h"
#include "support/TemporarySettings.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace orvane;

namespace {

void say(const QString &line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString statusLine(const ConnectionStatus &status) {
    switch (status.kind()) {
    case ConnectionStatus::Kind::connected:
        return QStringLiteral("status connected");
    case ConnectionStatus::Kind::connecting:
        return QStringLiteral("status connecting");
    case ConnectionStatus::Kind::failed:
        return QStringLiteral("status failed ") + status.message();
    case ConnectionStatus::Kind::disconnected:
        break;
    }
    return QStringLiteral("status disconnected");
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const auto arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: orvane_session_client CONTROL-PORT\n", stderr);
        return 2;
    }
    testing::TemporarySettings settings;
    settings.setRigModel(RadioModel::ic7300);
    settings.setConnectionType(ConnectionType::network);
    settings.setHost(QStringLiteral("127.0.0.1"));
    settings.setPort(arguments[1].toInt());
    settings.setUsername(QStringLiteral("operator"));
    settings.setPassword(QStringLiteral("correct horse"));

    QtClock clock;
    RadioController radio(clock);
    radio.setSessionMarkers(std::make_shared<SessionMarkers>(SessionMarkers::defaultDirectory()));
    QObject::connect(&radio, &RadioController::statusChanged,
                     [&] { say(statusLine(radio.status())); });
    QObject::connect(&radio, &RadioController::activityChanged, [&] {
        if (radio.activity())
            say(QStringLiteral("activity ") + *radio.activity());
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const auto got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        if (QByteArray(buffer, static_cast<int>(got)).contains("disconnect"))
            radio.disconnect();
    });

    radio.connect(settings);
    return application.exec();
}
