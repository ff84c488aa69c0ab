/*
 * Brings receiver audio up and takes it down: it obtains a buffer, either handed in from the
 * network or from a capture built here, then builds a player on it. A start runs through
 * permitted, captureBuilt, sourceReady and startPlayback, driven by callbacks; network audio joins
 * at sourceReady. Connections, buffers and speaker choices can change while a callback is pending,
 * so steps compare the token, the buffer and playersAsked_ with the values they began with.
 * Objects no longer wanted go to the factory to be stopped, and failures end up as issue text.
 */
#include "ReceiveAudioSession.h"

#include "settings/AppSettings.h"

#include <QMetaObject>

#include <algorithm>

namespace orvane {

namespace {

const QString notRespondingText = QStringLiteral(
    "Receiver audio unavailable: the audio system didn't respond. Click Retry Audio, or check the "
    "speaker chosen in Settings \u203A Audio.");

/// Stops both (either may be null) off the GUI thread; `done` runs once both have stopped.
void stopBoth(const std::shared_ptr<AudioFactory> &factory, std::unique_ptr<SessionAudio> first,
              std::unique_ptr<SessionAudio> second, std::function<void()> done) {
    // The count is shared by both copies of the callback below. With two objects it starts at 2
    // and the second completion runs done; with one it starts at 1.
    auto pending = std::make_shared<int>((first ? 1 : 0) + (second ? 1 : 0));
    // With nothing to stop, done runs before stopBoth returns, so callers must be ready for an
    // immediate call.
    if (*pending == 0) {
        done();
        return;
    }
    auto stopped = [pending, done = std::move(done)] {
        // The decrement takes no lock, so both completions have to arrive on the same thread.
        if (--*pending == 0)
            done();
    };
    if (first)
        factory->stop(std::move(first), stopped);
    if (second)
        factory->stop(std::move(second), stopped);
}

QString issueText(const AudioError &error) {
    if (error.isNotResponding())
        return notRespondingText;
    return QStringLiteral("Receiver audio unavailable: ") +
           QString::fromStdString(error.description());
}

} // namespace

ReceiveAudioSession::ReceiveAudioSession(Clock &clock, std::shared_ptr<AudioFactory> audio,
                                         std::function<std::uint64_t()> token, QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , audio_(std::move(audio))
    , token_(std::move(token)) {}

ReceiveAudioSession::~ReceiveAudioSession() {
    // Audio objects block while they stop, so even now they stop off the GUI thread.
    if (player_)
        audio_->stop(std::move(player_), {});
    if (capture_)
        audio_->stop(std::move(capture_), {});
}

void ReceiveAudioSession::setIssue(std::optional<QString> text) {
    if (issue_ == text)
        return;
    issue_ = std::move(text);
    emit issueChanged();
}

void ReceiveAudioSession::setStartProgress(std::optional<int> progress) {
    // The token is recorded even if the progress stays the same. A new start at 0 that follows an
    // old one still at 0 thereby takes over the progress, and the old one's endStart no longer
    // clears it.
    progressToken_ = token_();
    if (startProgress_ == progress)
        return;
    startProgress_ = progress;
    emit progressChanged();
}

void ReceiveAudioSession::setStopping(bool isStopping) {
    if (isStopping_ == isStopping)
        return;
    isStopping_ = isStopping;
    emit progressChanged();
}

void ReceiveAudioSession::setMuted(bool muted) {
    // Every assignment reaches the player, changed or not.
    if (player_)
        player_->setMuted(muted);
    if (isMuted_ == muted)
        return;
    isMuted_ = muted;
    emit mutedChanged();
}

void ReceiveAudioSession::setVolume(int percent) {
    // Clamped before use, so the player, the stored volume and the comparison below all see the
    // same value.
    percent = std::clamp(percent, 0, speakerVolumeMaximum);
    if (player_)
        player_->setVolume(percent);
    if (volume_ == percent)
        return;
    volume_ = percent;
    emit volumeChanged();
}

void ReceiveAudioSession::sleepThen(Duration delay, std::function<void()> then) {
    // The callback must recognise its own timer, but the pointer exists only after makeTimer
    // returns, so it is passed through this shared slot and filled in before the timer starts.
    auto slot = std::make_shared<Timer *>(nullptr);
    auto timer = clock_.makeTimer([this, slot, then = std::move(then)] {
        // A timer is never destroyed from its own callback: once fired it waits for the event
        // loop.
        auto found = std::find_if(sleepTimers_.begin(), sleepTimers_.end(),
                                  [slot](const auto &timer) { return timer.get() == *slot; });
        if (found != sleepTimers_.end()) {
            spentTimers_.push_back(std::move(*found));
            sleepTimers_.erase(found);
            // One queued release is enough for several timers that fire before the event loop gets
            // to it. It is queued on this object, so it is dropped if the session is destroyed
            // first.
            if (!isReleaseScheduled_) {
                isReleaseScheduled_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        isReleaseScheduled_ = false;
                        spentTimers_.clear();
                    },
                    Qt::QueuedConnection);
            }
        }
        // Runs after the timer lists are settled, because it may call sleepThen again and add to
        // sleepTimers_.
        then();
    });
    *slot = timer.get();
    timer->start(clock_.now() + delay);
    sleepTimers_.push_back(std::move(timer));
}

// Runs step until it succeeds, fails for good or uses up its attempts, pausing for retryPause
// between tries. The cancelled flag is true only if the start went stale during a pause. A result
// that arrives stale is still passed on with the flag false, so done has to check that itself and
// dispose of any object it receives.
template <typename T>
void ReceiveAudioSession::buildRetrying(
    std::function<void(AudioFactory::Built<T>)> step, std::function<bool()> isCurrent,
    std::function<void(AudioResult<std::unique_ptr<T>>, bool cancelled)> done, int attempt) {
    QPointer<ReceiveAudioSession> self(this);
    // Held separately from the session, so that an object finished after the session is gone can
    // still be stopped through the factory.
    const auto factory = audio_;
    step([self, factory, step, isCurrent, done, attempt](AudioResult<std::unique_ptr<T>> built) {
        if (!self) {
            if (built.ok())
                factory->stop(built.take(), {});
            return;
        }
        // A ReceiveAudioError is final and is passed on at once; other errors are retried while
        // attempts remain and the start is current.
        if (built.ok() || built.error().isReceiveAudioError() || attempt == attempts ||
            !isCurrent()) {
            done(std::move(built), false);
            return;
        }
        // The progress shows the number of the attempt that has just failed, following the 0 set
        // by start.
        self->setStartProgress(attempt);
        self->sleepThen(retryPause, [self, step, isCurrent, done, attempt] {
            if (!isCurrent()) {
                // A cancellation carries no error of its own: only `cancelled` is read.
                done(AudioResult<std::unique_ptr<T>>(AudioPlatformError("", 0)), true);
                return;
            }
            self->buildRetrying<T>(step, isCurrent, done, attempt + 1);
        });
    });
}

void ReceiveAudioSession::start(AppSettings &settings,
                                std::shared_ptr<AudioRingBuffer> networkAudio) {
    // Keeps what the start was given so that retry can repeat it. This copy must be made before
    // networkAudio is moved into buffer_ below.
    started_ = Started{&settings, networkAudio};
    setIssue(std::nullopt);
    setStartProgress(0);
    // This token travels with the start through its callbacks; once token_ returns another value,
    // the start is stale.
    const auto token = token_();
    // Network audio comes with its buffer, so the microphone permission and the capture are
    // skipped.
    if (networkAudio) {
        buffer_ = std::move(networkAudio);
        sourceReady(token);
        return;
    }
    QPointer<ReceiveAudioSession> self(this);
    audio_->requestMicrophoneAccess([self, token](bool granted) {
        if (self)
            self->permitted(token, granted);
    });
}

void ReceiveAudioSession::permitted(std::uint64_t token, bool granted) {
    // The answer may come after a stop, which empties started_, or after the settings have gone,
    // so both are checked before the device is read from them.
    if (token != token_() || !started_ || !started_->settings) {
        endStart(token);
        return;
    }
    if (!granted) {
        report(ReceiveAudioError(ReceiveAudioError::Kind::microphoneAccessDenied));
        endStart(token);
        return;
    }
    QPointer<ReceiveAudioSession> self(this);
    const auto factory = audio_;
    // The device UID is read once here, so retries go to the same device even if the setting
    // changes in between.
    buildRetrying<ReceiveCapture>(
        [factory, uid = started_->settings->radioAudioDeviceUID().toStdString()](
            AudioFactory::Built<ReceiveCapture> done) {
            factory->buildCapture(uid, std::move(done));
        },
        [self, token] { return self && self->token_() == token; },
        [self, token](AudioResult<std::unique_ptr<ReceiveCapture>> built, bool cancelled) {
            self->captureBuilt(token, std::move(built), cancelled);
        });
}

void ReceiveAudioSession::captureBuilt(std::uint64_t token,
                                       AudioResult<std::unique_ptr<ReceiveCapture>> built,
                                       bool cancelled) {
    // A start whose connection has ended stops quietly, whatever it got.
    if (cancelled || token_() != token) {
        if (built.ok())
            audio_->stop(built.take(), {});
    } else if (!built.ok()) {
        report(built.error());
    } else {
        // A start that overlapped this one may have installed its own capture meanwhile.
        if (capture_)
            audio_->stop(std::move(capture_), {});
        capture_ = built.take();
        // Watching follows installation, because the failure handler ignores a stream that is
        // neither player_ nor capture_.
        watch(*capture_);
        // Must be set before sourceReady: startPlayback finishes without building a player when
        // buffer_ is empty.
        buffer_ = capture_->buffer();
        sourceReady(token);
        return;
    }
    // Failed and abandoned starts end here. A successful one returned above and keeps its progress
    // until playback has been dealt with.
    endStart(token);
}

void ReceiveAudioSession::sourceReady(std::uint64_t token) {
    if (token != token_() || !started_ || !started_->settings) {
        endStart(token);
        return;
    }
    QPointer<ReceiveAudioSession> self(this);
    startPlayback(started_->settings->outputDeviceUID(),
                  [self, token](std::optional<AudioError> error, bool cancelled) {
                      if (!self)
                          return;
                      // A cancelled playback is not an error to show: another request or a stop
                      // has taken its place.
                      if (error && !cancelled)
                          self->report(*error);
                      self->endStart(token);
                  });
}

void ReceiveAudioSession::startPlayback(const QString &outputDeviceUID, Completion done) {
    QPointer<ReceiveAudioSession> self(this);
    // Numbers the requests so that the latest wins. If request 4 is still building when request 5
    // arrives, the player for 4 finds playersAsked_ at 5 and is stopped instead of installed.
    const auto asked = ++playersAsked_;
    auto build = [self, uid = outputDeviceUID.toStdString(), done, asked] {
        if (!self)
            return;
        // A stop or retry can clear the buffer while the old player is still stopping; the request
        // then ends without a player and without an error.
        if (!self->buffer_) {
            done(std::nullopt, false);
            return;
        }
        // The local copy keeps this buffer alive during the build and serves as the mark by which
        // the result is judged current.
        auto buffer = self->buffer_;
        const auto factory = self->audio_;
        self->buildRetrying<ReceivePlayer>(
            [factory, uid, buffer](AudioFactory::Built<ReceivePlayer> built) {
                factory->buildPlayer(uid, buffer, std::move(built));
            },
            [self, buffer] { return self && self->buffer_ == buffer; },
            [self, buffer, done, asked](AudioResult<std::unique_ptr<ReceivePlayer>> built,
                                        bool cancelled) {
                // A player for a replaced buffer, or one overtaken by a later request (another
                // speaker chosen meanwhile), is not the one to play.
                const bool isCurrent = self->buffer_ == buffer && self->playersAsked_ == asked;
                if (!built.ok()) {
                    // A start for a buffer that has been replaced fails quietly.
                    if (cancelled || !isCurrent)
                        done(std::nullopt, true);
                    else
                        done(built.error(), false);
                    return;
                }
                auto player = built.take();
                player->setMuted(self->isMuted_);
                player->setVolume(self->volume_);
                // The unwanted player has already been built, so it must be handed to the factory
                // to stop, not just dropped on the GUI thread.
                if (!isCurrent) {
                    self->audio_->stop(std::move(player), {});
                    done(std::nullopt, true);
                    return;
                }
                // Muting and the volume may have changed while the player was built.
                player->setMuted(self->isMuted_);
                player->setVolume(self->volume_);
                // A start asked for earlier may have installed its own player meanwhile.
                if (self->player_)
                    self->audio_->stop(std::move(self->player_), {});
                // Installed before it is watched, so that a failure of the new player is
                // recognised as current.
                self->player_ = std::move(player);
                self->watch(*self->player_);
                done(std::nullopt, false);
            });
    };
    if (!player_) {
        build();
        return;
    }
    // The new player is built once the old one has stopped. Moving it out empties player_ at once,
    // so a further request does not stop it twice, and muting or volume changes made meanwhile are
    // kept in the fields and given to the new player.
    audio_->stop(std::move(player_), build);
}

void ReceiveAudioSession::endStart(std::uint64_t token) {
    // A start of an ended connection leaves the progress of a later one alone.
    if (token == progressToken_)
        setStartProgress(std::nullopt);
}

void ReceiveAudioSession::report(const AudioError &error) {
    setIssue(issueText(error));
}

void ReceiveAudioSession::watch(ReceiveStream &stream) {
    QPointer<ReceiveAudioSession> self(this);
    // The watched pointer is compared but not dereferenced, so the handler may run after its
    // stream has been freed.
    stream.onFailure([self, watched = &stream](AudioError error) {
        // Only a stream still installed counts. The pointer cannot name a newer object: a
        // failure is posted before its stream is stopped and freed, so it arrives ahead of the
        // completion of any build after that.
        if (self && (self->player_.get() == watched || self->capture_.get() == watched))
            self->report(error);
    });
}

void ReceiveAudioSession::retry() {
    if (!started_)
        return;
    // Moving both out first makes late failures of the old streams count for nothing, since the
    // handler compares against the members.
    auto player = std::move(player_);
    auto capture = std::move(capture_);
    // Player builds still under way for the old buffer now find a different one and give up their
    // result.
    buffer_.reset();
    setIssue(std::nullopt);
    const auto token = token_();
    // A copy, because started_ may be emptied by stop while the old streams are stopping.
    const auto started = *started_;
    QPointer<ReceiveAudioSession> self(this);
    // The new start waits until both old streams have stopped, then goes ahead only if the
    // connection is the same and the settings still exist.
    stopBoth(audio_, std::move(player), std::move(capture), [self, token, started] {
        if (self && self->token_() == token && started.settings)
            self->start(*started.settings, started.networkAudio);
    });
}

void ReceiveAudioSession::restartPlayback(const QString &outputDeviceUID) {
    // Without a source there is nothing to play, so a speaker chosen before a start has no effect
    // here.
    if (!buffer_)
        return;
    QPointer<ReceiveAudioSession> self(this);
    const auto token = token_();
    startPlayback(outputDeviceUID, [self, token](std::optional<AudioError> error, bool cancelled) {
        if (!self)
            return;
        // Success clears an earlier issue and failure replaces it. A cancelled restart leaves the
        // issue to the request that overtook it.
        if (!cancelled)
            self->setIssue(error ? std::optional(issueText(*error)) : std::nullopt);
        // Retries during the restart may have set a progress, which is cleared here.
        self->endStart(token);
    });
}

void ReceiveAudioSession::stop() {
    auto player = std::move(player_);
    auto capture = std::move(capture_);
    buffer_.reset();
    // With this emptied, starts still waiting for permission or a source go no further, and retry
    // does nothing.
    started_.reset();
    setStartProgress(std::nullopt);
    // With no stream to stop, the stopping state is not entered at all.
    if (!player && !capture)
        return;
    // Set before stopBoth, whose completion clears it; the reverse order could leave the session
    // shown as stopping.
    setStopping(true);
    QPointer<ReceiveAudioSession> self(this);
    stopBoth(audio_, std::move(player), std::move(capture), [self] {
        if (self)
            self->setStopping(false);
    });
}

} // namespace orvane
