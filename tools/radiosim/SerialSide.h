#pragma once

#include "seeded/SeededRandom.h"

#include "protocol/Bytes.h"
#include "protocol/CIVParser.h"
#include "protocol/Clock.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace orvane::sim {

struct SerialOptions {
    /// Also reachable at this path: a symbolic link to the pseudo-terminal (empty = none). A
    /// symbolic link already there is replaced; any other file there makes `start` fail.
    QString linkPath;
    /// Send every frame received back first, as a radio's USB port does.
    bool echo = true;
    /// Each byte, in either direction, is lost on the line with this probability.
    double dropProbability = 0.0;
    /// After this many seconds the radio is "unplugged" (0 = never): the line closes for good.
    double hangUpAfterSeconds = 0.0;
    /// The only line speed the radio understands (0 = any): a controller at another speed is
    /// heard as noise, as by a radio whose CI-V USB baud rate is set to this one.
    int baudRate = 0;
    std::uint64_t seed = 1; ///< for the lost bytes
};

struct SerialCounters {
    std::int64_t bytesReceived = 0; ///< from the controller, before losses
    std::int64_t bytesSent = 0;     ///< to the controller, after losses
    std::int64_t bytesDropped = 0;  ///< lost on the line, both directions
    std::int64_t opens = 0;         ///< times a controller opened the line
    /// Controllers that have the line open, as last counted (after their opens and closes
    /// were noticed).
    std::int64_t controllers = 0;
};

/// The radio's USB serial port, as a pseudo-terminal in raw mode: a controller opens its slave
/// path at any baud rate and talks CI-V. Lives on one thread with an event loop.
///
/// The simulator keeps the slave side open itself, so the line stays up between controllers,
/// and watches the slave for opens and closes. While no controller has it open, what the radio
/// sends is dropped, as on a port nobody reads. When the last controller closes it, the line
/// forgets exclusive use (TIOCEXCL), pending bytes and any partial frame, as a real serial
/// device does on its last close; without that, a pseudo-terminal stays exclusive and a second
/// connection by an unprivileged user would fail with "busy".
///
/// A hang-up closes the master side: the controller reads end of file (or EIO) and the line is
/// gone for good, the link path with it.
class SerialSide {
public:
    /// `onFrame` gets each whole CI-V frame from the controller (after its echo has been sent);
    /// `onEvent` gets what the line reports (the hang-up).
    SerialSide(SerialOptions options, Clock &clock, std::function<void(ByteView)> onFrame,
               std::function<void(const std::string &)> onEvent);
    ~SerialSide();

    SerialSide(const SerialSide &) = delete;
    SerialSide &operator=(const SerialSide &) = delete;

    /// Opens the pseudo-terminal and the link; false with a message in `error` on failure.
    bool start(QString *error);
    /// The slave device path, such as /dev/pts/5.
    QString path() const { return path_; }
    bool isOpen() const { return master_ >= 0; }
    SerialCounters counters() const {
        auto counters = counters_;
        counters.controllers = clients_;
        return counters;
    }

    /// The radio's bytes for the controller.
    void write(ByteView bytes);
    /// Unplugs the radio now: the controller sees the line end.
    void hangUp();

private:
    void readable();
    void flush();
    void notifications();
    void lastClose();
    /// Descriptors of the line that controllers hold, in every process we may look into.
    int openers() const;
    void close();
    bool lost();
    /// Whether the controller set the line to the speed the radio listens at.
    bool atRadioSpeed() const;

    SerialOptions options_;
    Clock &clock_;
    std::function<void(ByteView)> onFrame_;
    std::function<void(const std::string &)> onEvent_;
    SeededRandom random_;
    CIVParser parser_;
    bool isParsing_ = false;
    bool resetsParser_ = false; // a last close came while parsing
    QString path_;
    int master_ = -1;
    int slave_ = -1;   // held by the simulator, never read
    int watcher_ = -1; // inotify on the slave device
    /// Controllers that have the line open.
    int clients_ = 0;
    bool linked_ = false;
    Bytes pending_; // accepted for a controller that is not reading fast enough
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    std::unique_ptr<QSocketNotifier> watchNotifier_;
    std::unique_ptr<Timer> hangUpTimer_;
    SerialCounters counters_;
};

} // namespace orvane::sim
