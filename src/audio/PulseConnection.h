#pragma once

#include "AudioError.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

/// One client connection to the PulseAudio server with its own threaded main loop: the thread
/// on which every stream callback of the owner runs.
///
/// Contract: methods marked "locked" must be called with the loop locked (`Lock`), and never
/// from the loop's own thread except where said. The destructor must not run on the loop thread.
class PulseConnection {
public:
    /// How long the server has to answer a connection, a query or a stream set-up.
    static constexpr std::chrono::milliseconds responseTimeout{3000};

    /// Connects, waiting at most `responseTimeout`; a server that refuses, is absent or stays
    /// silent gives a not-responding error with stage "connect to the audio system".
    static AudioResult<std::unique_ptr<PulseConnection>> connect(const char *clientName);

    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    /// Holds the loop's lock for a scope.
    class Lock {
    public:
        explicit Lock(PulseConnection &connection)
            : loop_(connection.loop_) {
            pa_threaded_mainloop_lock(loop_);
        }
        ~Lock() { pa_threaded_mainloop_unlock(loop_); }
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *loop_;
    };

    pa_context *context() const { return context_; }
    pa_threaded_mainloop *loop() const { return loop_; }

    /// Locked. Waits until `operation` completes; false if the server did not finish it within
    /// `responseTimeout` or the connection broke. Takes ownership of `operation`.
    bool await(pa_operation *operation);

    /// Locked. Waits until the stream is ready; otherwise an error naming `stage` with the
    /// server's error code (a time-out counts as not responding).
    std::optional<AudioPlatformError> awaitReady(pa_stream *stream, const std::string &stage);

    /// What an owner keeps for a running stream so that its end is reported once. Lives as long
    /// as the stream.
    struct StreamWatch {
        PulseConnection *connection = nullptr;
        std::string stage; ///< completes "Couldn't …" in the report
        AudioFailureHandler onFailure;
        bool hasFailed = false;
    };

    /// Locked, once the stream is ready: from now on a failure of the stream, or of the
    /// connection under it, reaches `watch.onFailure`. The owner removes the stream's state
    /// callback before disconnecting it, so stopping is never reported.
    void watch(pa_stream *stream, StreamWatch &watch);

    /// The last error code of the context, as a negative number.
    int lastStatus() const;

    /// Locked. Loads a module of the sound server; its index, or none when the server refused.
    std::optional<std::uint32_t> loadModule(const char *module, const std::string &arguments);
    /// Locked. Unloads a module loaded here; a module already gone is no error.
    void unloadModule(std::uint32_t index);

private:
    PulseConnection(pa_threaded_mainloop *loop, pa_context *context);

    /// Locked. Waits on the loop's condition until `done()` or the deadline; false on time-out.
    template <typename Done> bool waitUntil(Done done);

    pa_threaded_mainloop *loop_;
    pa_context *context_;
};

} // namespace orvane
