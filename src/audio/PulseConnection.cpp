/*
 * Makes PulseAudio's asynchronous calls look synchronous. A caller holding the loop lock issues a
 * request and sleeps in `waitUntil`; callbacks on the loop thread signal it, and it tests its
 * condition again until that holds or a deadline passes. Connecting, stream set-up and module
 * loading all wait this way. Once a stream is ready, `watch` replaces the callback set by
 * `awaitReady`, so later failures go to the owner instead of waking a waiter.
 */
#include "PulseConnection.h"

#include <pulse/rtclock.h>

namespace orvane {

namespace {

void signalLoop(pa_threaded_mainloop *loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

void onContextState(pa_context *, void *loop) {
    signalLoop(static_cast<pa_threaded_mainloop *>(loop));
}

// Good covers the connecting stages as well as ready, so a true result does not mean the context
// can be used yet.
bool contextIsGood(pa_context *context) {
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
}

// A one-shot timer on the loop that marks a deadline and wakes the waiter.
struct Deadline {
    pa_threaded_mainloop *loop;
    bool passed = false;
    pa_time_event *event = nullptr;

    Deadline(pa_threaded_mainloop *l, pa_context *context)
        : loop(l) {
        auto usec =
            std::chrono::duration_cast<std::chrono::microseconds>(PulseConnection::responseTimeout)
                .count();
        event = pa_context_rttime_new(context, pa_rtclock_now() + static_cast<pa_usec_t>(usec),
                                      &Deadline::fire, this);
    }
    // The pending timer holds a pointer to this stack object, so it must be freed before the
    // object goes. The loop lock is held here, so `fire` cannot run at the same time.
    ~Deadline() {
        if (event)
            pa_threaded_mainloop_get_api(loop)->time_free(event);
    }
    static void fire(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self) {
        auto deadline = static_cast<Deadline *>(self);
        deadline->passed = true;
        signalLoop(deadline->loop);
    }
};

} // namespace

// The condition is tested before the deadline, so an answer that arrives together with the
// time-out still counts. Without a timer nothing would bound the wait, so an unmet condition then
// fails at once. The wait releases the loop lock while sleeping and holds it again on return,
// which lets the callbacks run.
template <typename Done> bool PulseConnection::waitUntil(Done done) {
    Deadline deadline(loop_, context_);
    while (!done()) {
        if (deadline.passed || !deadline.event)
            return false;
        pa_threaded_mainloop_wait(loop_);
    }
    return true;
}

PulseConnection::PulseConnection(pa_threaded_mainloop *loop, pa_context *context)
    : loop_(loop)
    , context_(context) {}

AudioResult<std::unique_ptr<PulseConnection>> PulseConnection::connect(const char *clientName) {
    const std::string stage = "connect to the audio system";
    pa_threaded_mainloop *loop = pa_threaded_mainloop_new();
    if (!loop)
        return AudioPlatformError(stage, 0, true);
    pa_context *context = pa_context_new(pa_threaded_mainloop_get_api(loop), clientName);
    if (!context) {
        pa_threaded_mainloop_free(loop);
        return AudioPlatformError(stage, 0, true);
    }
    // From here the connection owns both and its destructor releases them.
    std::unique_ptr<PulseConnection> connection(new PulseConnection(loop, context));
    pa_context_set_state_callback(context, &onContextState, loop);
    if (pa_threaded_mainloop_start(loop) < 0)
        return AudioPlatformError(stage, 0, true);

    // Declared after `connection`, so an early return releases the lock before the destructor
    // stops the loop; stopping it with the lock held could deadlock.
    Lock lock(*connection);
    // Must come before the wait: a context that has not begun connecting does not count as good,
    // so the wait would end immediately.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return AudioPlatformError(stage, connection->lastStatus(), true);
    bool answered = connection->waitUntil([&] {
        auto state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!answered)
        return AudioPlatformError(stage, -PA_ERR_TIMEOUT, true);
    if (pa_context_get_state(context) != PA_CONTEXT_READY)
        return AudioPlatformError(stage, connection->lastStatus(), true);
    return connection;
}

// The callback is removed first so that disconnecting signals nobody. The context is released
// under the lock, but the lock is given up before the stop, which waits for the loop thread to
// finish, and that thread may need the lock to do so.
PulseConnection::~PulseConnection() {
    pa_threaded_mainloop_lock(loop_);
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

int PulseConnection::lastStatus() const {
    return -pa_context_errno(context_);
}

bool PulseConnection::await(pa_operation *operation) {
    if (!operation)
        return false;
    struct Waker {
        static void notify(pa_operation *, void *loop) {
            signalLoop(static_cast<pa_threaded_mainloop *>(loop));
        }
    };
    pa_operation_set_state_callback(operation, &Waker::notify, loop_);
    bool done = waitUntil([&] {
        return pa_operation_get_state(operation) != PA_OPERATION_RUNNING ||
               !contextIsGood(context_);
    });
    bool completed = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    // After a time-out the request may still be pending. Cancelling it keeps its callback from
    // running later with data that belonged to the caller, such as the local result in
    // `loadModule`.
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    pa_operation_unref(operation);
    return completed;
}

std::optional<AudioPlatformError> PulseConnection::awaitReady(pa_stream *stream,
                                                              const std::string &stage) {
    pa_stream_set_state_callback(
        stream,
        [](pa_stream *, void *loop) { signalLoop(static_cast<pa_threaded_mainloop *>(loop)); },
        loop_);
    bool answered = waitUntil([&] {
        auto state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state) || !contextIsGood(context_);
    });
    if (!answered)
        return AudioPlatformError(stage, -PA_ERR_TIMEOUT, true);
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        return std::nullopt;
    // A stream can end without the context recording an error; the unknown code then keeps the
    // report from carrying status 0. The last argument is true only if the connection itself
    // broke, not when just the stream was refused.
    int status = lastStatus();
    return AudioPlatformError(stage, status == 0 ? -PA_ERR_UNKNOWN : status,
                              !contextIsGood(context_));
}

void PulseConnection::watch(pa_stream *stream, StreamWatch &watch) {
    watch.connection = this;
    // The stream keeps the address of `watch`, so the owner must not move or destroy it while this
    // callback is set. `onFailure` runs on the loop thread.
    pa_stream_set_state_callback(
        stream,
        [](pa_stream *stream, void *self) {
            auto &watch = *static_cast<StreamWatch *>(self);
            const auto state = pa_stream_get_state(stream);
            if (PA_STREAM_IS_GOOD(state) || watch.hasFailed)
                return;
            // Set before the handler is called, so a further state change cannot report the same
            // stream twice.
            watch.hasFailed = true;
            if (!watch.onFailure)
                return;
            PulseConnection &connection = *watch.connection;
            const int status = connection.lastStatus();
            // A server that went away reads as one that does not respond, as it would at start.
            watch.onFailure(AudioPlatformError(watch.stage, status == 0 ? -PA_ERR_UNKNOWN : status,
                                               !contextIsGood(connection.context_)));
        },
        &watch);
}

std::optional<std::uint32_t> PulseConnection::loadModule(const char *module,
                                                         const std::string &arguments) {
    struct Loaded {
        std::optional<std::uint32_t> index;
    } loaded;
    auto onLoaded = [](pa_context *, std::uint32_t index, void *data) {
        if (index != PA_INVALID_INDEX)
            static_cast<Loaded *>(data)->index = index;
    };
    pa_operation *operation =
        pa_context_load_module(context_, module, arguments.c_str(), onLoaded, &loaded);
    // A completed operation only means that the server replied. A refusal also completes, but with
    // an invalid index, which leaves `loaded.index` empty.
    if (operation == nullptr || !await(operation))
        return std::nullopt;
    return loaded.index;
}

void PulseConnection::unloadModule(std::uint32_t index) {
    pa_operation *operation = pa_context_unload_module(context_, index, nullptr, nullptr);
    // The result is ignored, but the call can still block until the server replies or the deadline
    // passes.
    if (operation != nullptr)
        await(operation);
}

} // namespace orvane
