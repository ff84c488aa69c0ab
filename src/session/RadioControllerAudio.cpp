/*
 * Brings receive audio up and down for the connected radio. A start runs from startReceiveAudio
 * through receivePermitted, which builds a capture, to receiveAudioStarted, which builds a player;
 * a network session arrives with its own buffer and skips the capture. Capture and player meet in
 * audioBuffer_, whose identity also tells a player build whether it is still wanted, while a
 * connection token does the same for the capture. Builds and stops complete through callbacks, so
 * the continuations check the state again before they act. Streams are stopped through the factory
 * rather than destroyed in place.
 */
#include "RadioController.h"

#include "audio/AudioRingBuffer.h"
#include "settings/AppSettings.h"

#include <algorithm>

namespace orvane {

namespace {

// retryText begins with this text and endAudioStart matches it as a prefix, so one check clears
// both the first message and the retry messages.
const QString startingText = QStringLiteral("Starting receiver audio\u2026");
const QString disconnectingText = QStringLiteral("Disconnecting\u2026");
const QString notRespondingText = QStringLiteral(
    "Receiver audio unavailable: the audio system didn't respond. Click Retry Audio, or check the "
    "speaker chosen in Settings \u203A Audio.");

// Numbers the retry about to happen. If audioAttempts were 4, a failed attempt 1 would read "1 of
// 3" and a failed attempt 3 "3 of 3"; a fourth failure is reported instead of retried.
QString retryText(int attempt) {
    return startingText + QStringLiteral(" The audio system is busy; retrying (%1 of %2).")
                              .arg(attempt)
                              .arg(RadioController::audioAttempts - 1);
}

/// Stops both (either may be null) off the GUI thread; `done` runs once both have stopped.
void stopBoth(const std::shared_ptr<AudioFactory> &factory, std::unique_ptr<SessionAudio> first,
              std::unique_ptr<SessionAudio> second, std::function<void()> done) {
    // The count is complete before the first stop is requested, so a stop that finishes at once
    // can't bring it to zero while the other is still to come. It is shared because both stops get
    // their own copy of the callback.
    auto pending = std::make_shared<int>((first ? 1 : 0) + (second ? 1 : 0));
    if (*pending == 0) {
        done();
        return;
    }
    auto stopped = [pending, done = std::move(done)] {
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

void RadioController::setMuted(bool muted) {
    // Every assignment reaches the player, changed or not.
    if (player_)
        player_->setMuted(muted);
    // isMuted_ is kept even without a player, so that startPlayback can apply it to the next one.
    if (isMuted_ == muted)
        return;
    isMuted_ = muted;
    emit mutedChanged();
}

// Runs `then` once after the delay. The controller owns the timer through sleepTimers_, so several
// sleeps can be pending side by side.
void RadioController::sleepThen(Duration delay, std::function<void()> then) {
    // The callback has to exist before the timer it belongs to, so the timer's address is filled
    // in through this shared slot afterwards. The callback uses it to find its own entry.
    auto slot = std::make_shared<Timer *>(nullptr);
    auto timer = clock_.makeTimer([this, slot, then = std::move(then)] {
        // A timer is never destroyed from its own callback: once fired it waits for the release.
        auto found = std::find_if(sleepTimers_.begin(), sleepTimers_.end(),
                                  [slot](const auto &timer) { return timer.get() == *slot; });
        if (found != sleepTimers_.end()) {
            spentTimers_.push_back(std::move(*found));
            sleepTimers_.erase(found);
            scheduleRelease();
        }
        then();
    });
    *slot = timer.get();
    timer->start(clock_.now() + delay);
    sleepTimers_.push_back(std::move(timer));
}

// Runs `step` until it succeeds, fails for good or is no longer wanted, calling itself with the
// next attempt number after audioRetryPause. A ReceiveAudioError ends it at once; other errors are
// retried until audioAttempts is reached. If isCurrent is already false when a build completes,
// the result still goes to `done` with `cancelled` false, so `done` must check for itself and stop
// an object it doesn't want.
template <typename T>
void RadioController::buildRetrying(
    std::function<void(AudioFactory::Built<T>)> step, std::function<bool()> isCurrent,
    std::function<void(AudioResult<std::unique_ptr<T>>, bool cancelled)> done, int attempt) {
    QPointer<RadioController> self(this);
    // The callback keeps its own share of the factory, so an object that finishes building after
    // the controller is gone can still be stopped.
    const auto factory = audio_;
    step([self, factory, step, isCurrent, done, attempt](AudioResult<std::unique_ptr<T>> built) {
        if (!self) {
            if (built.ok())
                factory->stop(built.take(), {});
            return;
        }
        if (built.ok() || built.error().isReceiveAudioError() ||
            attempt == RadioController::audioAttempts || !isCurrent()) {
            done(std::move(built), false);
            return;
        }
        self->setActivity(retryText(attempt));
        self->sleepThen(RadioController::audioRetryPause, [self, step, isCurrent, done, attempt] {
            if (!isCurrent()) {
                // A cancellation carries no error of its own: only `cancelled` is read.
                done(AudioResult<std::unique_ptr<T>>(AudioPlatformError("", 0)), true);
                return;
            }
            self->buildRetrying<T>(step, isCurrent, done, attempt + 1);
        });
    });
}

void RadioController::startReceiveAudio(AppSettings &settings,
                                        std::shared_ptr<AudioRingBuffer> networkAudio) {
    // The session is remembered before anything can fail, because retryAudio starts again from it.
    audioSession_ = AudioSession{&settings, networkAudio};
    setAudioIssue(std::nullopt);
    setActivity(startingText);
    const auto token = connectionToken();
    // Network audio is already being delivered into a buffer, so it needs neither microphone
    // access nor a capture and goes straight to playback.
    if (networkAudio) {
        audioBuffer_ = std::move(networkAudio);
        receiveAudioStarted(token);
        return;
    }
    QPointer<RadioController> self(this);
    audio_->requestMicrophoneAccess([self, token](bool granted) {
        if (self)
            self->receivePermitted(token, granted);
    });
}

void RadioController::receivePermitted(std::uint64_t token, bool granted) {
    // The permission answer can arrive after the connection has changed, so the token taken at the
    // start is compared before the settings are used.
    if (token != connectionToken() || !audioSession_ || !audioSession_->settings) {
        endAudioStart();
        return;
    }
    if (!granted) {
        reportAudioFailure(ReceiveAudioError(ReceiveAudioError::Kind::microphoneAccessDenied));
        endAudioStart();
        return;
    }
    // An empty setting falls back to the radio input the factory finds, which may be none. Either
    // way the device must be present now, since a saved one may have been unplugged.
    std::optional<std::string> uid = audioSession_->settings->radioAudioDeviceUID().toStdString();
    if (uid->empty())
        uid = audio_->radioInputUID();
    if (!uid || !audio_->hasDevice(*uid)) {
        reportAudioFailure(ReceiveAudioError(ReceiveAudioError::Kind::noRadioAudioDevice));
        endAudioStart();
        return;
    }

    QPointer<RadioController> self(this);
    const auto factory = audio_;
    // This build is tied to the connection token, not to a buffer, because the buffer comes from
    // the capture itself.
    buildRetrying<ReceiveCapture>(
        [factory, uid = *uid](AudioFactory::Built<ReceiveCapture> done) {
            factory->buildCapture(uid, std::move(done));
        },
        [self, token] { return self && self->connectionToken() == token; },
        [self, token](AudioResult<std::unique_ptr<ReceiveCapture>> built, bool cancelled) {
            // A start whose connection has ended stops quietly, whatever it got.
            if (cancelled || self->connectionToken() != token) {
                // A capture that arrives too late was never installed in capture_, so it has to be
                // stopped here.
                if (built.ok())
                    self->audio_->stop(built.take(), {});
            } else if (!built.ok()) {
                self->reportAudioFailure(built.error());
            } else {
                // A start that overlapped this one may have installed its own capture meanwhile.
                if (self->capture_)
                    self->audio_->stop(std::move(self->capture_), {});
                self->capture_ = built.take();
                self->watchReceiveStream(*self->capture_);
                self->audioBuffer_ = self->capture_->buffer();
                // Playback takes over the start, and the return skips endAudioStart so that the
                // progress text stays until the player is done.
                self->receiveAudioStarted(token);
                return;
            }
            self->endAudioStart();
        });
}

// Both routes meet here with audioBuffer_ set. The activity ends whatever the outcome, but a
// cancelled playback reports no issue.
void RadioController::receiveAudioStarted(std::uint64_t token) {
    if (token != connectionToken() || !audioSession_ || !audioSession_->settings) {
        endAudioStart();
        return;
    }
    QPointer<RadioController> self(this);
    startPlayback(audioSession_->settings->outputDeviceUID(),
                  [self](std::optional<AudioError> error, bool cancelled) {
                      if (!self)
                          return;
                      if (error && !cancelled)
                          self->reportAudioFailure(*error);
                      self->endAudioStart();
                  });
}

// Replaces the player, starting the build only once the old one has stopped. `done` receives an
// error on failure and none on success; `cancelled` marks a build whose buffer was replaced
// meanwhile. If the controller is destroyed first, `done` isn't called.
void RadioController::startPlayback(
    const QString &outputDeviceUID,
    std::function<void(std::optional<AudioError>, bool cancelled)> done) {
    QPointer<RadioController> self(this);
    auto build = [self, uid = outputDeviceUID.toStdString(), done] {
        if (!self)
            return;
        // The buffer is read after the old player has stopped. If it was reset in the meantime
        // there is nothing to play, which counts as neither a failure nor a cancellation.
        if (!self->audioBuffer_) {
            done(std::nullopt, false);
            return;
        }
        // Holding a share of the buffer through the build keeps its address from being reused, so
        // the comparisons with audioBuffer_ stay exact.
        auto buffer = self->audioBuffer_;
        const auto factory = self->audio_;
        self->buildRetrying<ReceivePlayer>(
            [factory, uid, buffer](AudioFactory::Built<ReceivePlayer> built) {
                factory->buildPlayer(uid, buffer, std::move(built));
            },
            [self, buffer] { return self && self->audioBuffer_ == buffer; },
            [self, buffer, done](AudioResult<std::unique_ptr<ReceivePlayer>> built,
                                 bool cancelled) {
                const bool isCurrent = self->audioBuffer_ == buffer;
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
                if (!isCurrent) {
                    self->audio_->stop(std::move(player), {});
                    done(std::nullopt, true);
                    return;
                }
                // Muting may have changed while the player was built.
                player->setMuted(self->isMuted_);
                // A start that overlapped this one may have installed its own player meanwhile.
                if (self->player_)
                    self->audio_->stop(std::move(self->player_), {});
                self->player_ = std::move(player);
                self->watchReceiveStream(*self->player_);
                done(std::nullopt, false);
            });
    };
    if (!player_) {
        build();
        return;
    }
    audio_->stop(std::move(player_), build);
}

// Clears the activity only while it still shows a start, so a disconnecting message set meanwhile
// is left alone.
void RadioController::endAudioStart() {
    if (activity_ && activity_->startsWith(startingText))
        setActivity(std::nullopt);
}

void RadioController::reportAudioFailure(const AudioError &error) {
    setAudioIssue(issueText(error));
}

void RadioController::watchReceiveStream(ReceiveStream &stream) {
    QPointer<RadioController> self(this);
    stream.onFailure([self, watched = &stream](AudioError error) {
        // Only a stream still installed counts. The pointer cannot name a newer object: a
        // failure is posted before its stream is stopped and freed, so it arrives ahead of the
        // completion of any build after that.
        if (self && (self->player_.get() == watched || self->capture_.get() == watched))
            self->reportAudioFailure(error);
    });
}

void RadioController::retryAudio() {
    if (!status_.isConnected() || !audioSession_ || transport_ == nullptr)
        return;
    auto player = std::move(player_);
    auto capture = std::move(capture_);
    // Dropping the buffer makes a player build still under way see itself as out of date.
    audioBuffer_.reset();
    setAudioIssue(std::nullopt);
    const auto token = connectionToken();
    // The session is copied because stopReceiveAudio can clear audioSession_ while the streams are
    // still stopping.
    const auto session = *audioSession_;
    QPointer<RadioController> self(this);
    stopBoth(audio_, std::move(player), std::move(capture), [self, token, session] {
        if (self && self->connectionToken() == token && session.settings)
            self->startReceiveAudio(*session.settings, session.networkAudio);
    });
}

// Moves playback to another output while the capture and its buffer carry on. No progress text is
// set here, but a retry inside buildRetrying sets one, hence the endAudioStart. Success clears an
// earlier issue; cancellation leaves it as it was.
void RadioController::restartPlayback(const QString &outputDeviceUID) {
    if (!audioBuffer_)
        return;
    QPointer<RadioController> self(this);
    startPlayback(outputDeviceUID, [self](std::optional<AudioError> error, bool cancelled) {
        if (!self)
            return;
        if (!cancelled)
            self->setAudioIssue(error ? std::optional(issueText(*error)) : std::nullopt);
        self->endAudioStart();
    });
}

// Empties the members before the streams have stopped, so a permission answer or player build
// still pending finds that its session or buffer is gone.
void RadioController::stopReceiveAudio() {
    auto player = std::move(player_);
    auto capture = std::move(capture_);
    audioBuffer_.reset();
    audioSession_.reset();
    if (!player && !capture)
        return;
    // connect refuses to run while this flag is set, so a new session can't begin until both
    // streams have stopped.
    setDisconnecting(true);
    setActivity(disconnectingText);
    QPointer<RadioController> self(this);
    stopBoth(audio_, std::move(player), std::move(capture), [self] {
        if (!self)
            return;
        self->setDisconnecting(false);
        // Other text may have replaced this one while the streams were stopping.
        if (self->activity_ == disconnectingText)
            self->setActivity(std::nullopt);
    });
}

} // namespace orvane
