#pragma once

#include "AudioFactory.h"
#include "audio/SpeakerVolume.h"
#include "protocol/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class AppSettings;
class AudioRingBuffer;

/// The receiver's audio for one connection: over USB the radio's sound device captured into a
/// buffer, over the network the buffer the transport fills; and a player that plays that buffer
/// on the chosen speaker, muted on request. Building retries while the audio system is busy;
/// what goes wrong is said in `issue`, and the connection stays up.
///
/// Lives on the GUI thread; builds and stops its audio objects off it through the factory.
/// Every completion checks that its connection is still the current one (`token`).
class ReceiveAudioSession : public QObject {
    Q_OBJECT

public:
    /// Pause between attempts to build a capture or player.
    static constexpr std::chrono::seconds retryPause{2};
    /// Attempts to build a capture or player while the audio system is busy.
    static constexpr int attempts = 5;

    /// `token` gives the current connection's token (see `TransportKeeper::token`).
    ReceiveAudioSession(Clock &clock, std::shared_ptr<AudioFactory> audio,
                        std::function<std::uint64_t()> token, QObject *parent = nullptr);
    ~ReceiveAudioSession() override;

    const std::optional<QString> &issue() const { return issue_; }
    void clearIssue() { setIssue(std::nullopt); }
    bool isMuted() const { return isMuted_; }
    void setMuted(bool muted);
    /// The operator's volume on this computer's speaker alone, in percent.
    int volume() const { return volume_; }
    void setVolume(int percent);

    /// Progress of a start: none when no start is under way, 0 for the first attempt, n for the
    /// n-th retry while the audio system is busy.
    std::optional<int> startProgress() const { return startProgress_; }
    /// Stopping at the end of the connection is still under way.
    bool isStopping() const { return isStopping_; }

    /// Starts for a newly opened connection; `networkAudio` is the buffer the network transport
    /// fills, none over USB.
    void start(AppSettings &settings, std::shared_ptr<AudioRingBuffer> networkAudio);
    /// Stops the receive audio and starts it again the same way; only while started.
    void retry();
    /// Plays on another speaker.
    void restartPlayback(const QString &outputDeviceUID);
    /// The connection ended: takes the player and capture out and stops them off the GUI thread,
    /// with `isStopping` set until both have stopped.
    void stop();

signals:
    void issueChanged();
    void mutedChanged();
    void volumeChanged();
    void progressChanged();

private:
    struct Started {
        QPointer<AppSettings> settings;
        std::shared_ptr<AudioRingBuffer> networkAudio;
    };
    using Completion = std::function<void(std::optional<AudioError>, bool cancelled)>;

    void setIssue(std::optional<QString> text);
    void setStartProgress(std::optional<int> progress);
    void setStopping(bool isStopping);
    void permitted(std::uint64_t token, bool granted);
    void captureBuilt(std::uint64_t token, AudioResult<std::unique_ptr<ReceiveCapture>> built,
                      bool cancelled);
    void sourceReady(std::uint64_t token);
    /// Replaces the player with one on `buffer_`; `done` gets the error, none on success and
    /// on a cancellation (`cancelled` true).
    void startPlayback(const QString &outputDeviceUID, Completion done);
    /// A start for `token` is over, whatever came of it.
    void endStart(std::uint64_t token);
    void report(const AudioError &error);
    /// Reports the installed capture or player ending on its own in `issue`.
    void watch(ReceiveStream &stream);
    /// Runs `then` after `delay` on the injected clock.
    void sleepThen(Duration delay, std::function<void()> then);
    template <typename T>
    void buildRetrying(std::function<void(AudioFactory::Built<T>)> step,
                       std::function<bool()> isCurrent,
                       std::function<void(AudioResult<std::unique_ptr<T>>, bool cancelled)> done,
                       int attempt = 1);

    Clock &clock_;
    std::shared_ptr<AudioFactory> audio_;
    std::function<std::uint64_t()> token_;

    std::optional<QString> issue_;
    bool isMuted_ = false;
    int volume_ = speakerVolumeMaximum;
    std::optional<int> startProgress_;
    /// The connection the progress belongs to.
    std::uint64_t progressToken_ = 0;
    bool isStopping_ = false;

    std::optional<Started> started_;
    std::unique_ptr<ReceivePlayer> player_;
    /// Counts the players asked for: of builds that overlap, only the last asked for is kept,
    /// whichever the audio system finishes first.
    std::uint64_t playersAsked_ = 0;
    std::unique_ptr<ReceiveCapture> capture_;
    /// What the player plays: the capture's buffer or the network's.
    std::shared_ptr<AudioRingBuffer> buffer_;
    std::vector<std::unique_ptr<Timer>> sleepTimers_;
    /// Fired timers, destroyed from the event loop rather than inside their own callback.
    std::vector<std::unique_ptr<Timer>> spentTimers_;
    bool isReleaseScheduled_ = false;
};

} // namespace orvane
