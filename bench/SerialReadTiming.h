#pragma once

// The radio's own answer time on the bare pseudo-terminal, the baseline that the controller's,
// the rigctl server's, the virtual port's and the station server's round trips are measured
// against, and the figures each reports.

#include "protocol/CIVFrame.h"
#include "protocol/CIVParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace orvane::bench {

inline double elapsedMicroseconds(const QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0;
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double percentile99(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

/// Turns this thread's event loop until `done` or `limit`; whether `done` came.
template <typename Done> bool waitUntil(Done done, std::chrono::milliseconds limit) {
    bool isOver = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] { isOver = true; });
    bound.start(limit);
    QTimer tick; // sees the client thread's progress without an event of its own
    tick.start(std::chrono::milliseconds(1));
    while (!done() && !isOver)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

/// `samples` frequency reads written to the radio at `address` on `path`, each timed until its
/// answer (at most a second each); empty when the port does not open.
inline std::vector<double> frequencyReadTimes(const QString &path, std::uint8_t address,
                                              int samples) {
    std::vector<double> times;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return times;
    const Bytes read = encodeFrame(address, 0x03);
    for (int i = 0; i < samples; ++i) {
        CIVParser parser;
        QElapsedTimer timer;
        timer.start();
        if (::write(fd, read.data(), read.size()) < 0)
            break;
        bool answered = false;
        while (!answered && timer.elapsed() < 1000) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            std::uint8_t buffer[256];
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            parser.parse(ByteView(buffer, static_cast<std::size_t>(n)), [&](const CIVFrame &frame) {
                answered = answered || (frame.from == address && frame.command == 0x03);
            });
        }
        times.push_back(elapsedMicroseconds(timer));
    }
    ::close(fd);
    return times;
}

} // namespace orvane::bench
