// Opens one serial port the way the application does and prints how that ended: "opened", or
// the failure the user would see. Run by the permission test as a user other than the one that
// owns the port.

#include "transport/SerialTransport.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: serial-open-probe PATH\n", stderr);
        return 2;
    }
    orvane::SerialTransport transport(argv[1], 115200);
    transport.open([](const orvane::OpenResult &result) {
        const auto text = result.error() ? result.error()->description()
                                         : std::string(result.isOpened() ? "opened" : "cancelled");
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        QCoreApplication::exit(result.error() ? 1 : 0);
    });
    // A port that neither opens nor fails says so instead of hanging the test that runs it.
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}
