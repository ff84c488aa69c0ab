#pragma once

#include "SerialRadio.h"
#include "ServerConfig.h"
#include "StationSocket.h"

#include "station/LoginThrottle.h"

#include "protocol/Clock.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace orvane {
class AudioOutputPlayer;
class AudioRingBuffer;
class AudioQueueInput;
class RadioTransport;
} // namespace orvane

namespace orvane::server {

/// How much a log line matters, as the journal reads a `<N>` prefix on standard error.
enum class LogLevel { error = 3, warning = 4, info = 6 };

/// The station server: a radio on its serial line served with the radio's own network
/// protocol to the users of its configuration. Logins are checked against salted hashes and
/// throttled per address; a user may key the radio only where the configuration says so.
/// Lives on one thread with its clock.
class StationServer : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(LogLevel, const std::string &)>;

    StationServer(ServerConfig config, std::unique_ptr<RadioTransport> radio, Clock &clock, Log log,
                  station::LoginThrottle::Rules throttle = {}, QObject *parent = nullptr);
    ~StationServer() override;

    /// Opens the radio's line, then listens; `done` gets the error text, empty on success.
    void start(std::function<void(const std::string &error)> done);
    quint16 port(station::LanPort which) const;
    /// The user holding the radio, empty while nobody does.
    std::string holder() const;
    /// Where the login throttle reads its time; the server's own clock unless given. A test
    /// moves it by hand, so that its waits do not race the time a login takes.
    void setThrottleClock(Clock &clock) { throttleClock_ = &clock; }

signals:
    /// The radio's line ended (unplugged, powered off): nothing more can be served.
    void radioLost();

private:
    /// Captures and plays the radio's sound device where configured; the error text, if any.
    std::string startAudio();
    bool checkLogin(const station::LoginAttempt &attempt);
    bool holderMayTransmit() const;

    ServerConfig config_;
    std::unique_ptr<RadioTransport> line_;
    Clock &clock_;
    Clock *throttleClock_ = &clock_;
    Log log_;
    station::LoginThrottle throttle_;
    std::unique_ptr<SerialRadio> radio_;
    std::unique_ptr<AudioQueueInput> capture_;
    std::shared_ptr<AudioRingBuffer> transmitAudio_;
    std::unique_ptr<AudioOutputPlayer> player_;
    std::unique_ptr<StationSocket> socket_;
};

} // namespace orvane::server
