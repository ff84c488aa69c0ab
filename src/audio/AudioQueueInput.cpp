/*
 * Captures mono float audio from PulseAudio and regroups the server's fragments into blocks of one
 * fixed size. Creation allocates the block, opens the record stream, waits until it is ready and
 * then arms the failure watch. After that onRead runs on the audio thread, takes each fragment
 * from the stream and passes it to deliver, which calls the handler for every full block. An
 * unknown device name makes creation fail rather than fall back to the default input.
 */
#include "AudioQueueInput.h"

#include "PulseConnection.h"

#include <algorithm>
#include <vector>

namespace orvane {

struct AudioQueueInput::Queue {
    std::unique_ptr<PulseConnection> connection;
    pa_stream *stream = nullptr;
    OnSamples onSamples;
    std::vector<float> block; // gathers fragments into one whole block
    std::size_t filled = 0;
    PulseConnection::StreamWatch watch;

    ~Queue() {
        if (stream) {
            PulseConnection::Lock lock(*connection);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        // The connection goes after the stream: its loop thread stops there.
    }

    // Copies captured samples into the block, handing on every block that fills up.
    void deliver(const float *samples, std::size_t count) {
        // With 2400-frame blocks, a fragment of 3000 samples completes one block and leaves 600
        // waiting; the next 1800 complete the second. A partly filled block is discarded when the
        // capture stops.
        while (count > 0) {
            std::size_t take = std::min(count, block.size() - filled);
            std::copy(samples, samples + take, block.begin() + static_cast<long>(filled));
            filled += take;
            samples += take;
            count -= take;
            if (filled == block.size()) {
                // The span points into the block that the next samples overwrite, so a handler
                // must copy whatever it keeps beyond the call.
                onSamples(std::span<const float>(block));
                filled = 0;
            }
        }
    }

    static void onRead(pa_stream *stream, std::size_t, void *self) {
        auto &queue = *static_cast<Queue *>(self);
        const void *data = nullptr;
        std::size_t bytes = 0;
        // An error is reported as the largest size_t, which also passes this test; the failing
        // peek below then leaves the loop.
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // A hole (no data) carries no samples; fewer than 4 bytes make no sample.
            if (data && bytes > 3)
                queue.deliver(static_cast<const float *>(data), bytes / sizeof(float));
            // Needed for holes and short fragments too: until it is dropped, peek keeps returning
            // the same fragment.
            pa_stream_drop(stream);
        }
    }
};

std::size_t AudioQueueInput::blockFrames(double bufferDuration) {
    // 0.05 s gives 2400 frames and 0.02 s gives 960; a duration shorter than one frame gives 0.
    return static_cast<std::size_t>(bufferDuration * sampleRate);
}

AudioResult<std::unique_ptr<AudioQueueInput>>
AudioQueueInput::create(const std::string &deviceUID, double bufferDuration, OnSamples onSamples,
                        AudioFailureHandler onFailure) {
    auto connection = PulseConnection::connect("Orvane input");
    if (!connection)
        return connection.error();

    auto queue = std::make_unique<Queue>();
    queue->connection = connection.take();
    queue->onSamples = std::move(onSamples);
    // At least one frame, because with an empty block deliver would take 0 samples per round and
    // never finish.
    const std::size_t frames = std::max<std::size_t>(1, blockFrames(bufferDuration));
    queue->block.assign(frames, 0.0f);

    PulseConnection &pulse = *queue->connection;
    // Declared after queue, so that an early return unlocks before the Queue's destructor locks
    // again.
    PulseConnection::Lock lock(pulse);
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sampleRate), 1};
    queue->stream = pa_stream_new(pulse.context(), "Orvane capture", &format, nullptr);
    if (!queue->stream)
        return AudioPlatformError("create the audio input", pulse.lastStatus());
    // The handler and the block are already set up here, since captured data may arrive before
    // create returns.
    pa_stream_set_read_callback(queue->stream, &Queue::onRead, queue.get());

    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // Asks for fragments of one block, such as 2400 * 4 = 9600 bytes. This is only a request to
    // the server; deliver copes with other sizes.
    attributes.fragsize = static_cast<std::uint32_t>(frames * sizeof(float));
    // A chosen device must not be swapped for another behind the user's back: when it goes
    // away, the capture ends.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                (deviceUID.empty() ? 0 : PA_STREAM_DONT_MOVE));
    const char *device = deviceUID.empty() ? nullptr : deviceUID.c_str();
    if (pa_stream_connect_record(queue->stream, device, &attributes, flags) < 0)
        return AudioPlatformError("start the audio input", pulse.lastStatus());
    if (auto error = pulse.awaitReady(queue->stream, "start the audio input")) {
        // With a named device, "no such entity" means that the name is unknown, so the stage is
        // changed to tell the user that the choice of device failed. The default input keeps the
        // original error.
        if (device && error->status() == -PA_ERR_NOENTITY)
            return AudioPlatformError("select the input device", error->status());
        return *error;
    }
    // Armed only after the stream is ready: earlier failures are returned to the caller instead of
    // going to onFailure.
    queue->watch.stage = "keep capturing from the input device";
    queue->watch.onFailure = std::move(onFailure);
    pulse.watch(queue->stream, queue->watch);
    return std::unique_ptr<AudioQueueInput>(new AudioQueueInput(std::move(queue)));
}

AudioQueueInput::AudioQueueInput(std::unique_ptr<Queue> queue)
    : queue_(std::move(queue)) {}

AudioQueueInput::~AudioQueueInput() {
    stop();
}

void AudioQueueInput::stop() {
    std::unique_ptr<Queue> queue;
    {
        std::lock_guard guard(lock_);
        // Moving leaves queue_ null, which is what isRunning tests and what makes a repeated stop
        // harmless.
        queue = std::move(queue_);
    }
    // Released outside the lock: it waits for the audio thread.
}

bool AudioQueueInput::isRunning() const {
    std::lock_guard guard(lock_);
    return queue_ != nullptr;
}

} // namespace orvane
