/*
 * Runs a radio on a serial line as a network station: it joins the line, the sound device and the
 * client sockets through one `SerialRadio`. `start` opens the line, then the audio, then the
 * socket, and reports the outcome through `done`. From then on the line's chunks go to the radio
 * object, and the socket calls back into `checkLogin`. Whether a client may transmit is looked up
 * by the holder's name in the configuration whenever the radio object asks.
 */
#include "StationServer.h"

#include "PasswordHash.h"
#include "ReceiveQueue.h"

#include "audio/AudioOutputPlayer.h"
#include "audio/AudioQueueInput.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "transport/RadioTransport.h"

#include <QHostAddress>

#include <random>

namespace orvane::server {

namespace {

// The radio's receive audio on its way to the clients, in milliseconds: the capture's blocks,
// what is held back against the packet timer's wobble, and the most ever held.
constexpr std::size_t receiveBlockMs = 10;
constexpr std::size_t receiveReserveMs = 20;
// Above twice the reserve, so the queue takes it as given; on overflow it falls back to about 40
// ms.
constexpr std::size_t receiveLimitMs = 100;

// Checked against when the user is unknown, so that an unknown name costs the same time as a
// wrong password and the answer's delay does not tell which names exist.
const std::string &decoyHash() {
    // Made on the first call and then kept. It has the default iteration count, so its check takes
    // as long as that of a user's hash made with the same count.
    static const std::string hash = PasswordHash::make("decoy");
    return hash;
}

} // namespace

StationServer::StationServer(ServerConfig config, std::unique_ptr<RadioTransport> radio,
                             Clock &clock, Log log, station::LoginThrottle::Rules throttle,
                             QObject *parent)
    : QObject(parent)
    , config_(std::move(config))
    , line_(std::move(radio))
    , clock_(clock)
    , log_(std::move(log))
    , throttle_(throttle) {
    // The radio object asks for the right to transmit through this callback, which works before
    // there is a socket too: the holder's name is then empty.
    radio_ = std::make_unique<SerialRadio>(
        clock_, *line_, [this] { return holderMayTransmit(); },
        [this](const std::string &line) { log_(LogLevel::info, line); });
    // With `this` as context, Qt drops the connection when the server is destroyed.
    connect(line_.get(), &RadioTransport::incomingChunk, this,
            [this](const Bytes &chunk) { radio_->fromRadio(chunk); });
    connect(line_.get(), &RadioTransport::incomingFinished, this, [this] {
        log_(LogLevel::error, "radio lost: its serial line " + config_.serialPort + " ended");
        emit radioLost();
    });
}

StationServer::~StationServer() {
    socket_.reset(); // ends the session first, so that a keyed radio is unkeyed on the line
    if (player_)
        player_->stop();
    if (capture_)
        capture_->stop();
    // Goes while `line_` still exists, since the radio object holds a reference to the line.
    radio_.reset();
}

// Returns an empty string on success, else the message for `done`. A device with no name
// configured is skipped and its pointer stays null, which the radio object treats as silence or
// drops. On failure it returns before `setAudio`, so the radio object gets neither buffer.
std::string StationServer::startAudio() {
    const auto lost = [this](const char *what) {
        return [this, what](AudioPlatformError error) {
            log_(LogLevel::error, std::string("the radio's sound device stopped ") + what + ": " +
                                      error.description());
        };
    };
    std::shared_ptr<ReceiveQueue> receive;
    if (!config_.audioInput.empty()) {
        // Short blocks and a short reserve: the client's own jitter reserve covers the
        // network, so what waits here is only delay added to it.
        receive = std::make_shared<ReceiveQueue>(
            static_cast<std::int64_t>(audioSamplesIn(receiveReserveMs)),
            static_cast<std::int64_t>(audioSamplesIn(receiveLimitMs)));
        // The block length is passed in seconds: 10 ms becomes 0.01. The callback holds its own
        // share of the queue, so the queue lives as long as either the capture or the radio object
        // needs it.
        auto capture = AudioQueueInput::create(
            config_.audioInput, static_cast<double>(receiveBlockMs) / 1000.0,
            [receive](std::span<const float> samples) { receive->write(samples); },
            lost("capturing"));
        if (!capture)
            return "cannot capture the radio's audio from " + config_.audioInput + ": " +
                   capture.error().description();
        capture_ = capture.take();
    }
    if (!config_.audioOutput.empty()) {
        transmitAudio_ = std::make_shared<AudioRingBuffer>(audioSampleRate);
        auto player = AudioOutputPlayer::create(
            config_.audioOutput, audioSampleRate,
            [buffer = transmitAudio_](std::span<float> out) { buffer->read(out); },
            lost("playing"));
        if (!player)
            return "cannot play transmit audio on " + config_.audioOutput + ": " +
                   player.error().description();
        player_ = player.take();
    }
    radio_->setAudio(std::move(receive), transmitAudio_);
    return {};
}

// Calls `done` with an empty string once serving, or with the reason it could not. The decoy hash
// is made up front, because otherwise the first login with an unknown name would pay for making it
// as well as checking it, and its delay would stand out.
void StationServer::start(std::function<void(const std::string &)> done) {
    (void)decoyHash();
    line_->open([this, done = std::move(done)](OpenResult result) {
        if (!result.isOpened()) {
            done("cannot open the radio's serial line " + config_.serialPort + ": " +
                 (result.error() ? result.error()->description() : std::string("cancelled")));
            return;
        }
        // Comes before the socket, so that no client is served until the audio is in place.
        if (const auto error = startAudio(); !error.empty()) {
            done(error);
            return;
        }
        station::LanServerOptions options;
        options.radioName = config_.radioName;
        options.hold = std::chrono::seconds(config_.holdSeconds);
        // One client is the holder, the rest listen: 1 gives 0 listeners, 8 gives 7. The parser's
        // lower bound of 1 keeps the subtraction from wrapping round in the unsigned type.
        options.listeners = static_cast<std::size_t>(config_.clients - 1);
        options.checkLogin = [this](const station::LoginAttempt &attempt) {
            return checkLogin(attempt);
        };
        std::random_device entropy;
        // Two 32-bit draws fill the upper and lower half of the 64-bit seed.
        options.seed = (std::uint64_t{entropy()} << 32) | entropy();
        socket_ = std::make_unique<StationSocket>(
            *radio_, clock_, QHostAddress(QString::fromStdString(config_.listenAddress)),
            std::array<quint16, 3>{config_.controlPort, config_.civPort, config_.audioPort},
            std::move(options), this);
        QString error;
        if (!socket_->start(&error)) {
            // With the socket gone, `port` answers 0 and `holder` an empty name, as before the
            // start.
            socket_.reset();
            done(error.toStdString());
            return;
        }
        log_(LogLevel::info, "serving " + config_.radioName + " on " + config_.serialPort + " at " +
                                 config_.listenAddress + " port " +
                                 std::to_string(port(station::LanPort::control)));
        done({});
    });
}

quint16 StationServer::port(station::LanPort which) const {
    return socket_ ? socket_->port(which) : 0;
}

std::string StationServer::holder() const {
    return socket_ ? socket_->core().holderName() : std::string();
}

bool StationServer::holderMayTransmit() const {
    // With nobody holding the radio the name is empty. The parser accepts no empty user name, so
    // the lookup gives null and the answer is no.
    const auto *user = config_.user(holder());
    return user != nullptr && user->mayTransmit;
}

// The throttle is asked first, so a blocked or hasty address is turned away without the cost of a
// slow hash. Those refusals return before `failed`, so only attempts whose password was checked
// are recorded here.
bool StationServer::checkLogin(const station::LoginAttempt &attempt) {
    const auto &from = attempt.address;
    // The question mark is only for the log; the lookup below uses the optional itself, so a
    // missing name cannot match a user called `?`.
    const auto name = attempt.user.value_or("?");
    const auto now = throttleClock_->now();
    switch (throttle_.verdict(from, now)) {
    case station::LoginThrottle::Verdict::blocked:
        log_(LogLevel::warning,
             "login refused: " + from + " is blocked after repeated failures (user " + name + ")");
        return false;
    case station::LoginThrottle::Verdict::tooSoon:
        log_(LogLevel::warning, "login refused: " + from + " tries again too soon after a failure");
        return false;
    case station::LoginThrottle::Verdict::check:
        break;
    }
    const ServerUser *user = attempt.user ? config_.user(*attempt.user) : nullptr;
    const std::string password = attempt.password.value_or(std::string());
    // Runs for an unknown user too, to spend the same time. A match with the decoy does not let
    // anyone in, as the null user is refused below.
    const bool matches = PasswordHash::verify(password, user ? user->passwordHash : decoyHash());
    if (user == nullptr || !matches) {
        // Unknown names and wrong passwords count alike against the address, with the same time
        // that the verdict was given for.
        throttle_.failed(from, now);
        log_(LogLevel::warning, std::string("login refused: ") +
                                    (user == nullptr ? "unknown user " : "wrong password for ") +
                                    name + " from " + from);
        return false;
    }
    throttle_.succeeded(from);
    log_(LogLevel::info, "login accepted: " + user->name + " from " + from +
                             (user->mayTransmit ? " (may transmit)" : " (listens only)"));
    return true;
}

} // namespace orvane::server
