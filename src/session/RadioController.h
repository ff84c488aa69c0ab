#pragma once

#include "AudioFactory.h"
#include "ConnectionStatus.h"
#include "ConnectionTest.h"
#include "protocol/AmateurBand.h"
#include "protocol/CIVParser.h"
#include "protocol/Clock.h"
#include "protocol/OperatingMode.h"
#include "protocol/RadioBookmark.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"
#include "spectrum/RefreshRateLimit.h"
#include "spectrum/ScopeAssembler.h"
#include "spectrum/SpectrumProcessor.h"
#include "spectrum/Waterfall.h"
#include "transport/MakeTransport.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class AppSettings;
class AudioRingBuffer;

/// Builds the transport for a connection or a connection test; `makeTransport` in production,
/// a scripted transport in tests.
using TransportFactory = std::function<TransportOrError(const AppSettings &settings,
                                                        std::shared_ptr<AudioRingBuffer> audioSink,
                                                        bool enablesTransmitAudio)>;

/// The one object that owns the connection to the radio: it opens the transport, keeps `state`
/// in step with the radio by polling and by decoding what the radio reports, sends the
/// operator's commands, and runs the scope into `spectrum` and the waterfall.
///
/// Lives on the GUI thread, and every call is made there. Every wait runs on the injected clock;
/// nothing blocks the thread. Observed properties notify only when their value really changes.
class RadioController : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvane::ConnectionStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(orvane::RadioState state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::optional<orvane::SpectrumFrame> spectrum READ spectrum NOTIFY spectrumChanged)
    Q_PROPERTY(orvane::RadioModel model READ model NOTIFY modelChanged)
    Q_PROPERTY(std::optional<QString> audioIssue READ audioIssue NOTIFY audioIssueChanged)
    Q_PROPERTY(bool isTransmitRequested READ isTransmitRequested NOTIFY transmitRequestedChanged)
    Q_PROPERTY(std::optional<QString> transmitIssue READ transmitIssue NOTIFY transmitIssueChanged)
    Q_PROPERTY(bool isMuted READ isMuted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(std::optional<QString> activity READ activity NOTIFY activityChanged)
    Q_PROPERTY(bool isDisconnecting READ isDisconnecting NOTIFY disconnectingChanged)

public:
    using Status = ConnectionStatus;

    /// Spacing of poll requests, and of every request the poll loop sends.
    static constexpr std::chrono::milliseconds pollInterval{40};
    /// How long a coalesced command waits so that a drag sends only its latest value.
    static constexpr std::chrono::milliseconds flushDelay{50};
    /// How long after the operator changed a field the radio's replies for it are ignored.
    static constexpr std::chrono::seconds suppressionWindow{1};
    /// A connection without any frame for longer than this has a silent radio.
    static constexpr std::chrono::seconds silenceLimit{5};
    /// The scope stream counts as stalled after this long without a scope frame; scope-on is
    /// repeated at most this often.
    static constexpr std::chrono::seconds scopeStallLimit{3};
    /// A keyed radio must report transmitting within this long.
    static constexpr std::chrono::seconds transmitStartLimit{2};
    /// Transmission is ended after this long in all.
    static constexpr std::chrono::seconds transmitLimit{180};
    /// Pause between attempts to build a receive capture or player.
    static constexpr std::chrono::seconds audioRetryPause{2};
    /// Attempts to build a receive capture or player while the audio system is busy.
    static constexpr int audioAttempts = 5;

    explicit RadioController(Clock &clock, TransportFactory factory = makeTransport,
                             std::shared_ptr<AudioFactory> audio = makeAudioFactory(),
                             QObject *parent = nullptr);
    ~RadioController() override;

    // Observed fields.
    const Status &status() const { return status_; }
    const RadioState &state() const { return state_; }
    const std::optional<SpectrumFrame> &spectrum() const { return spectrum_; }
    /// The model the system works with: the connection's model while connecting or connected,
    /// otherwise `selectedModel`.
    RadioModel model() const { return model_; }
    const std::optional<QString> &audioIssue() const { return audioIssue_; }
    bool isTransmitRequested() const { return isTransmitRequested_; }
    const std::optional<QString> &transmitIssue() const { return transmitIssue_; }
    bool isMuted() const { return isMuted_; }
    void setMuted(bool muted);
    /// Dismissed by the windows.
    void clearTransmitIssue() { setTransmitIssue(std::nullopt); }
    /// Progress text shown while something slow happens.
    const std::optional<QString> &activity() const { return activity_; }
    /// A disconnect or cancel is still finishing; no new connection may start meanwhile.
    bool isDisconnecting() const { return isDisconnecting_; }

    /// The model chosen in the settings; assigned by the windows whenever it changes.
    RadioModel selectedModel() const { return selectedModel_; }
    void setSelectedModel(RadioModel model);

    /// Fixed for the controller's life; reset at every connect.
    Waterfall &waterfall() { return waterfall_; }
    const SpectrumDisplaySettings &spectrumDisplaySettings() const {
        return spectrumProcessor_.settings();
    }
    /// Assigned by the windows from the stored display settings; takes effect on the next sweep.
    void setSpectrumDisplaySettings(const SpectrumDisplaySettings &settings);

    // Lifecycle.
    /// Starts a connection with the settings, which must outlive it. Ignored while connecting,
    /// connected or disconnecting.
    void connect(AppSettings &settings);
    /// Ends the connection at the user's request, also while it is still being opened.
    void disconnect();
    /// Ends the connection before the application quits; `done` runs once the transport has
    /// said goodbye (within a second), or at once when there is no connection.
    void shutdown(std::function<void()> done);
    /// Opens a transport of its own from the settings and asks the radio for its identity; the
    /// completion gets the message for the user or the error. Touches no field of the controller.
    void testConnection(const AppSettings &settings, ConnectionTest::Completion completion);

    // Transmit control (RadioControllerTransmit.cpp).
    /// The transmit button while not requested: checks, data mode on, microphone path, then keys.
    void startTransmit();
    /// The transmit button while requested, and every failed check: unkeys, then data mode back.
    void stopTransmit();

    // Receive audio (RadioControllerAudio.cpp).
    /// The Retry Audio button: stops the receive audio and starts it again the same way.
    void retryAudio();
    /// Plays on another speaker; called whenever the stored output device changes.
    void restartPlayback(const QString &outputDeviceUID);

    // State synchronisation.
    /// Takes one frame from the radio: replies and transceive reports update `state`, scope
    /// data goes to the scope path; echoes and frames for others are ignored.
    void handleFrame(const CIVFrame &frame);

    // Radio commands; each does nothing unless connected.
    void setFrequency(std::int64_t hertz);
    void setMode(OperatingMode mode);
    void setFilter(std::int64_t filter);
    void setFilterWidth(std::int64_t index);
    /// 0 off, 1 to 3 the data modes.
    void setDataMode(std::int64_t value);
    /// One of the 0...255 levels: `powerLevel` (0x0A), `afGain` (0x01) or `rfGain` (0x02).
    void setLevel(RadioStateField field, std::uint8_t subCommand, std::int64_t value);
    void setPreamp(std::int64_t value);
    void setAGC(std::int64_t value);
    /// dB, one of the model's attenuator steps.
    void setAttenuator(std::int64_t decibels);
    /// Tunes to the band's centre in the band's usual sideband.
    void tune(const AmateurBand &band);
    /// Tunes to the bookmark's frequency and mode; nothing for a mode code of no mode.
    void tune(const RadioBookmark &bookmark);
    /// One step up or down from `frequency`, landing on a multiple of `step` (Hz). A step that
    /// is not positive gives `frequency` back.
    static std::int64_t steppedFrequency(std::int64_t frequency, bool up, std::int64_t step);

    // Scope.
    /// Switches the scope and its data output on; also repeats when the stream stalls.
    void enableScope();
    /// Half-span in Hz; the new span shows with the radio's next sweep.
    void setScopeSpan(std::int64_t halfSpan);
    void setScopeCentered(bool isCentered);
    /// One standard span narrower or wider; needs a published spectrum in centre mode.
    void zoom(bool in);
    /// The half-span a zoom step picks for a spectrum `width` Hz wide; none at either end.
    static std::optional<std::int64_t> zoomedHalfSpan(std::int64_t width, bool in);

signals:
    void statusChanged();
    void stateChanged();
    void spectrumChanged();
    void modelChanged();
    void audioIssueChanged();
    void transmitRequestedChanged();
    void transmitIssueChanged();
    void mutedChanged();
    void activityChanged();
    void disconnectingChanged();

private:
    /// A transport the controller owns: the current one, or an ended one still waiting for its
    /// open to return or its goodbye to finish. Released once nothing waits on it.
    struct OwnedTransport {
        std::unique_ptr<RadioTransport> transport;
        bool isOpening = false;
        bool isSayingGoodbye = false;
        bool isRetired = false;
    };

    // Observed-field setters: assign and notify only on a real change.
    void setStatus(Status status);
    void setModel(RadioModel model);
    void setActivity(std::optional<QString> text);
    void setDisconnecting(bool isDisconnecting);
    void setAudioIssue(std::optional<QString> text);
    void setTransmitIssue(std::optional<QString> text);
    void setSpectrum(std::optional<SpectrumFrame> spectrum);

    // Lifecycle (RadioControllerLifecycle.cpp).
    void resetSessionState();
    void opened(RadioTransport *transport, const OpenResult &result);
    void receive(RadioTransport *transport, const Bytes &chunk);
    void incomingEnded(RadioTransport *transport);
    void clearCancelProgress();
    void teardown(bool closing);
    OwnedTransport *owned(RadioTransport *transport);
    void retire(RadioTransport *transport);
    void scheduleRelease();
    void releaseFinished();

    // Transmit control and receive audio.
    /// The clean-up shared by unkeying and the teardown: transmit flag off, watchdog cancelled,
    /// data mode restored, transmit audio stopped.
    void finishTransmit();
    /// Starts the receive audio for a newly opened connection; `networkAudio` is the buffer the
    /// network transport fills, none over USB.
    void startReceiveAudio(AppSettings &settings, std::shared_ptr<AudioRingBuffer> networkAudio);
    /// Takes the player and capture out of the controller and stops them off the GUI thread,
    /// with "Disconnecting…" shown and `isDisconnecting` set until both have stopped.
    void stopReceiveAudio();
    void transmitPermitted(std::uint64_t attempt, bool granted);
    void transmitAudioBuilt(std::uint64_t attempt,
                            AudioResult<std::unique_ptr<SessionAudio>> built);
    void watchdogFired();
    void closeTransmitGate();
    /// The current connection's token: 0 without a transport, otherwise unique to it.
    std::uint64_t connectionToken() const { return transport_ ? connectionSerial_ : 0; }
    /// Runs `then` after `delay` on the injected clock.
    void sleepThen(Duration delay, std::function<void()> then);
    void receivePermitted(std::uint64_t token, bool granted);
    void receiveAudioStarted(std::uint64_t token);
    /// Replaces the player with one on `audioBuffer_`; `done` gets the error, none on success
    /// and on a cancellation (`cancelled` true).
    void startPlayback(const QString &outputDeviceUID,
                       std::function<void(std::optional<AudioError>, bool cancelled)> done);
    void endAudioStart();
    void reportAudioFailure(const AudioError &error);
    /// Reports the installed capture or player ending on its own in `audioIssue`.
    void watchReceiveStream(ReceiveStream &stream);
    template <typename T>
    void buildRetrying(std::function<void(AudioFactory::Built<T>)> step,
                       std::function<bool()> isCurrent,
                       std::function<void(AudioResult<std::unique_ptr<T>>, bool cancelled)> done,
                       int attempt = 1);

    // State synchronisation (RadioControllerSynchronisation.cpp).
    void apply(const StateUpdate &update);
    void startPolling();
    void buildPollCycle();
    void sendPollRequest();
    void pollTimerFired();
    void endOfPollCycle();

    // Commands (RadioControllerCommands.cpp).
    void send(std::uint8_t command, ByteView payload);
    void queue(std::uint8_t command, ByteView payload, std::optional<std::string> key = {});
    void flush();
    void setLocally(const StateUpdate &update);

    // Scope (RadioControllerScope.cpp).
    void sendScopeDataOff();
    void scopeFrame(const CIVFrame &frame);
    bool isScopeStalled() const;

    Clock &clock_;
    TransportFactory factory_;
    std::shared_ptr<AudioFactory> audio_;

    Status status_;
    RadioState state_;
    std::optional<SpectrumFrame> spectrum_;
    RadioModel model_ = RadioModel::ic705;
    RadioModel selectedModel_ = RadioModel::ic705;
    Waterfall waterfall_;
    std::optional<QString> audioIssue_;
    bool isTransmitRequested_ = false;
    std::optional<QString> transmitIssue_;
    bool isMuted_ = false;
    std::optional<QString> activity_;
    bool isDisconnecting_ = false;

    std::vector<OwnedTransport> transports_;
    /// The current transport, owned in `transports_`; null when there is no connection.
    RadioTransport *transport_ = nullptr;
    QPointer<AppSettings> sessionSettings_;
    /// The buffer the network transport fills with receive audio; none over USB.
    std::shared_ptr<AudioRingBuffer> networkAudio_;
    std::vector<QMetaObject::Connection> receiveConnections_;
    std::vector<std::unique_ptr<ConnectionTest>> connectionTests_;
    bool isReleaseScheduled_ = false;
    /// Counts connections, so that a token never matches a later transport at the same address.
    std::uint64_t connectionSerial_ = 0;

    /// Gates the microphone path's network handler: closed before the transport may go.
    struct TransmitGate;
    std::shared_ptr<TransmitGate> transmitGate_;
    std::unique_ptr<SessionAudio> transmitAudio_;
    std::optional<std::int64_t> dataModeBeforeTransmit_;
    /// Counts starts, so that a start pressed again while an earlier one is under way wins.
    std::uint64_t transmitAttempt_ = 0;
    std::uint64_t watchdogToken_ = 0;
    bool isWatchdogPastStart_ = false;
    std::unique_ptr<Timer> transmitWatchdog_;

    std::unique_ptr<ReceivePlayer> player_;
    std::unique_ptr<ReceiveCapture> capture_;
    std::shared_ptr<AudioRingBuffer> audioBuffer_;
    struct AudioSession {
        QPointer<AppSettings> settings;
        std::shared_ptr<AudioRingBuffer> networkAudio;
    };
    std::optional<AudioSession> audioSession_;
    std::vector<std::unique_ptr<Timer>> sleepTimers_;
    std::vector<std::unique_ptr<Timer>> spentTimers_;

    CIVParser parser_;
    ScopeAssembler scope_;
    std::uint8_t radioAddress_ = 0xA4;
    MonotonicTime lastFrameReceived_;
    MonotonicTime lastScopeFrame_;
    MonotonicTime lastScopeRequest_;
    std::map<RadioStateField, MonotonicTime> recentlySet_;
    std::map<std::string, Bytes> pendingCommands_;
    SpectrumProcessor spectrumProcessor_;
    RefreshRateLimit refreshLimit_;

    /// The requests of the poll cycle under way, as command and payload.
    struct PollRequest {
        std::uint8_t command;
        Bytes payload;
    };
    std::vector<PollRequest> pollCycle_;
    std::size_t pollRequestIndex_ = 0;
    std::size_t slowIndex_ = 0;

    // Made once and only armed and cancelled: a timer is never destroyed from its own callback.
    std::unique_ptr<Timer> pollTimer_;
    std::unique_ptr<Timer> flushTimer_;
};

} // namespace orvane
