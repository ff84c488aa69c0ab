/*
 * Plays rendered samples through a PulseAudio stream whose write callback pulls them on the audio
 * thread. `create` does all the setup under the connection's lock and hands over a player only
 * once the stream is ready. After that, the controls reach the callback through two atomics in the
 * engine, while `lock_` guards only the pointer to the engine. Stopping means destroying the
 * engine, whose destructor silences the callbacks before it lets go of the stream.
 */
#include "AudioOutputPlayer.h"

#include "PulseConnection.h"
#include "SpeakerVolume.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace orvane {

struct AudioOutputPlayer::Engine {
    std::unique_ptr<PulseConnection> connection;
    pa_stream *stream = nullptr;
    Render render;
    // Written by the controls and read on the audio thread. Relaxed order is enough, because
    // neither value announces other data.
    std::atomic<bool> isMuted{false};
    std::atomic<float> gain{1.0f};
    PulseConnection::StreamWatch watch;

    // Taking the lock waits for a running callback to finish. Clearing both callbacks before the
    // disconnect keeps `render` from being called again and the disconnect's own state change from
    // being reported. The lock's scope ends before the members, and with them the connection, are
    // destroyed.
    ~Engine() {
        if (stream) {
            PulseConnection::Lock lock(*connection);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
    }

    // The audio thread asks for `requested` bytes; the samples are written straight into the
    // server's own buffer, so nothing is allocated here.
    static void onWrite(pa_stream *stream, std::size_t requested, void *self) {
        auto &engine = *static_cast<Engine *>(self);
        while (requested >= sizeof(float)) {
            void *data = nullptr;
            std::size_t bytes = requested;
            if (pa_stream_begin_write(stream, &data, &bytes) < 0 || !data)
                return;
            // The server may offer more or less room than was asked for, so the smaller size
            // counts and the loop goes round for the rest. Part of a sample is left out: 10 bytes
            // make 2 samples, and the last 2 bytes end the loop.
            std::size_t frames = std::min(bytes, requested) / sizeof(float);
            if (frames == 0) {
                pa_stream_cancel_write(stream);
                return;
            }
            std::span<float> samples(static_cast<float *>(data), frames);
            engine.render(samples);
            if (engine.isMuted.load(std::memory_order_relaxed)) {
                std::memset(data, 0, frames * sizeof(float));
            } else if (const float gain = engine.gain.load(std::memory_order_relaxed);
                       gain != 1.0f) {
                applyGain(samples, gain);
            }
            if (pa_stream_write(stream, data, frames * sizeof(float), nullptr, 0,
                                PA_SEEK_RELATIVE) < 0)
                return;
            requested -= frames * sizeof(float);
        }
    }
};

AudioResult<std::unique_ptr<AudioOutputPlayer>>
AudioOutputPlayer::create(const std::string &deviceUID, double sampleRate, Render render,
                          AudioFailureHandler onFailure) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sampleRate), 1};
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(sampleRate >= 1 && sampleRate <= PA_RATE_MAX) || !pa_sample_spec_valid(&format))
        return ReceiveAudioError(ReceiveAudioError::Kind::unusableFormat);

    auto connection = PulseConnection::connect("Orvane output");
    if (!connection)
        return connection.error();
    auto engine = std::make_unique<Engine>();
    engine->connection = connection.take();
    engine->render = std::move(render);

    PulseConnection &pulse = *engine->connection;
    // Declared after `engine`, so an early return releases it before the engine's destructor takes
    // the lock and frees the connection.
    PulseConnection::Lock lock(pulse);
    // An unknown UID means the default output, so look the sink up before naming it.
    bool isKnownSink = false;
    if (!deviceUID.empty()) {
        auto onSink = [](pa_context *, const pa_sink_info *info, int eol, void *found) {
            if (eol == 0 && info)
                *static_cast<bool *>(found) = true;
        };
        // The result of the wait is not needed: a failed lookup leaves `isKnownSink` false, which
        // selects the default output.
        pulse.await(pa_context_get_sink_info_by_name(pulse.context(), deviceUID.c_str(), onSink,
                                                     &isKnownSink));
    }

    engine->stream = pa_stream_new(pulse.context(), "Orvane playback", &format, nullptr);
    if (!engine->stream)
        return AudioPlatformError("create the audio output", pulse.lastStatus());
    pa_stream_set_write_callback(engine->stream, &Engine::onWrite, engine.get());

    const auto bytesPerSecond = static_cast<std::uint32_t>(sampleRate) * sizeof(float);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // At 48000 Hz this is 192000 × 0.02 = 3840 bytes, or 960 samples. The mask rounds down to
    // whole 4-byte samples: 11025 Hz gives 882, then 880. The fields set to -1 are left to the
    // server.
    attributes.tlength = static_cast<std::uint32_t>(bytesPerSecond * targetLatency) & ~3u;
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    // A sink chosen by name is pinned, so the server does not move the stream elsewhere; on the
    // default output it may be moved.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                (isKnownSink ? PA_STREAM_DONT_MOVE : 0));
    const char *device = isKnownSink ? deviceUID.c_str() : nullptr;
    if (pa_stream_connect_playback(engine->stream, device, &attributes, flags, nullptr, nullptr) <
        0)
        return AudioPlatformError("start the audio output", pulse.lastStatus());
    if (auto error = pulse.awaitReady(engine->stream, "start the audio output"))
        return *error;
    // Filled in before `watch` receives it, and only once the stream is ready, so a failure to
    // start is returned rather than sent to `onFailure`. It lives in the engine, whose address
    // stays the same when the pointer moves.
    engine->watch.stage = "keep playing on the output device";
    engine->watch.onFailure = std::move(onFailure);
    pulse.watch(engine->stream, engine->watch);
    return std::unique_ptr<AudioOutputPlayer>(new AudioOutputPlayer(std::move(engine)));
}

AudioOutputPlayer::AudioOutputPlayer(std::unique_ptr<Engine> engine)
    : engine_(std::move(engine)) {}

AudioOutputPlayer::~AudioOutputPlayer() {
    stop();
}

// The engine is taken out under `lock_` but destroyed after the guard is gone, so waiting for the
// audio thread does not block the other methods. A second call finds a null pointer.
void AudioOutputPlayer::stop() {
    std::unique_ptr<Engine> engine;
    {
        std::lock_guard guard(lock_);
        engine = std::move(engine_);
    }
}

void AudioOutputPlayer::setMuted(bool muted) {
    std::lock_guard guard(lock_);
    if (engine_)
        engine_->isMuted.store(muted, std::memory_order_relaxed);
}

void AudioOutputPlayer::setGain(float gain) {
    std::lock_guard guard(lock_);
    if (engine_)
        engine_->gain.store(gain >= 0.0f ? std::min(gain, 1.0f) : 0.0f, // NaN is silence
                            std::memory_order_relaxed);
}

// True until `stop` takes the engine, even if playback has already ended on its own.
bool AudioOutputPlayer::isRunning() const {
    std::lock_guard guard(lock_);
    return engine_ != nullptr;
}

} // namespace orvane
