/*
 * Builds a complete receive path for tests, from a generated tone through the simulated network
 * link to a player, and takes it down again. start() brings up the simulator, then the transport
 * that fills the ring buffer, and last the player that empties it. The simulator runs on the
 * calling thread, so each wait spins the event loop instead of blocking. ToneRadio supplies the
 * audio and notes when each burst began.
 */
#include "NetworkAudioPath.h"

#include "protocol/AudioFormat.h"
#include "support/EventLoop.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace orvane::testing {

using namespace std::chrono_literals;

void ToneRadio::renderReceiveAudio(std::span<std::int16_t> out) {
    const auto now = std::chrono::steady_clock::now();
    const double rate = audioSampleRate;
    const auto period = static_cast<std::int64_t>(tone_.periodSeconds * rate);
    const auto burst = static_cast<std::int64_t>(tone_.burstSeconds * rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Counts from the first sample ever rendered, so the phase and the burst pattern run on
        // across packets.
        const std::int64_t n = rendered_ + static_cast<std::int64_t>(i);
        // A period of 0 means a steady tone and is tested first, which also keeps the remainder
        // from dividing by zero.
        const bool sounding = period == 0 || n % period < burst;
        if (period != 0 && n % period == 0) {
            // The radio took this sample in when the packet's last sample came, not at sending.
            const auto after = static_cast<double>(out.size() - i) / rate;
            // Guards the list against burstStarts() on another thread; rendered_ is used without
            // the lock, so rendering belongs to one thread.
            const std::lock_guard lock(mutex_);
            burstStarts_.push_back(now -
                                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(after)));
        }
        const double value = sounding ? tone_.amplitude * std::sin(2 * std::numbers::pi * tone_.hz *
                                                                   static_cast<double>(n) / rate)
                                      : 0.0;
        // Full scale is ±32767, so the amplitude must not exceed 1; 0.5 peaks at 16384 after
        // rounding.
        out[i] = static_cast<std::int16_t>(std::lround(value * 32767));
    }
    rendered_ += static_cast<std::int64_t>(out.size());
}

std::vector<std::chrono::steady_clock::time_point> ToneRadio::burstStarts() const {
    // The copy is made under the lock, so a caller can go through it while rendering continues.
    const std::lock_guard lock(mutex_);
    return burstStarts_;
}

std::unique_ptr<NetworkAudioPath> NetworkAudioPath::start(station::RadioEndpoint &radio,
                                                          Faults faults, std::string &error) {
    std::unique_ptr<NetworkAudioPath> path(new NetworkAudioPath);
    sim::LanOptions options;
    // Port 0 lets the system choose free ports, so the real control port is known only after the
    // side has started.
    options.controlPort = options.civPort = options.audioPort = 0;
    options.username = QStringLiteral("operator");
    options.password = QStringLiteral("correct horse");
    options.holdSeconds = 3600;
    options.lossToClient = options.lossFromClient = faults.loss;
    options.delayMs = faults.delayMs;
    options.jitterMs = faults.jitterMs;
    options.seed = faults.seed;
    path->side_ = std::make_unique<sim::LanSide>(radio, *path->clock_, options);
    QString sideError;
    if (!path->side_->start(&sideError)) {
        error = sideError.toStdString();
        return nullptr;
    }
    path->buffer_ = std::make_shared<AudioRingBuffer>(audioSampleRate);
    IcomNetworkTransport::Config config;
    config.host = QStringLiteral("127.0.0.1");
    config.port = path->side_->controlPort();
    config.username = options.username;
    config.password = options.password;
    config.audioSink = path->buffer_;
    config.clock = path->clock_;
    path->transport_ = std::make_unique<IcomNetworkTransport>(std::move(config));
    std::optional<OpenResult> opened;
    path->transport_->open([&](OpenResult result) { opened = result; });
    spinUntil([&] { return opened.has_value(); }, 60s);
    // An empty optional compares unequal, so a timeout ends here just as a refusal does.
    if (opened != OpenResult::opened()) {
        error = "the transport did not open";
        return nullptr;
    }
    auto player = AudioOutputPlayer::create(
        "speaker", audioSampleRate,
        [buffer = path->buffer_](std::span<float> out) { buffer->read(out); });
    if (!player) {
        error = player.error().description();
        return nullptr;
    }
    path->player_ = player.take();
    return path;
}

// Also runs for a path that start() gave up on, hence the null checks. The transport closes while
// the simulator still exists to answer it; the members are then destroyed in reverse order of
// declaration, the clock last.
NetworkAudioPath::~NetworkAudioPath() {
    if (player_)
        player_->stop();
    if (transport_) {
        bool closed = false;
        transport_->closeGracefully([&] { closed = true; });
        spinUntil([&] { return closed; }, 10s);
    }
}

} // namespace orvane::testing
