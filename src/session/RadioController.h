#pragma once

#include "AudioFactory.h"
#include "BusyRetry.h"
#include "CivMultiplexer.h"
#include "CommandQueue.h"
#include "ConnectionStatus.h"
#include "ConnectionTest.h"
#include "LinkHealth.h"
#include "MorseSender.h"
#include "PollLoop.h"
#include "ReceiveAudioSession.h"
#include "ScopeSession.h"
#include "SessionMarkers.h"
#include "TransmitControl.h"
#include "TransportKeeper.h"
#include "protocol/AmateurBand.h"
#include "protocol/CIVParser.h"
#include "protocol/Clock.h"
#include "protocol/OperatingMode.h"
#include "protocol/RadioBookmark.h"
#include "protocol/RadioFunction.h"
#include "protocol/RadioLevel.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"
#include "protocol/Vfo.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class AppSettings;
class AudioRingBuffer;

/// The one object that owns the connection to the radio, and the windows' view of it. It is a
/// facade over one piece per concern:
///
/// - `TransportKeeper`: the transports it owns and the connection test;
/// - `PollLoop`: the read requests that keep `state` fresh, and the silence rule;
/// - `CommandQueue`: the commands on their way, in the order given, a drag's coalesced, a
///   program's within its share of the line, and the replies they make stale;
/// - `ScopeSession`: the scope stream, the published `spectrum` and the waterfall;
/// - `TransmitControl`: keying with the microphone, and the transmit watchdog;
/// - `ReceiveAudioSession`: the receiver's audio on the speaker;
/// - `CivMultiplexer`: the radio's line, which further CI-V clients (the virtual CI-V port's
///   program) share with the session's own requests and polls.
///
/// The facade itself runs the lifecycle (connect, the end of a connection in one teardown),
/// takes the radio's frames into `state`, and builds `activity` from the pieces' progress.
///
/// Lives on the GUI thread, and every call is made there. Every wait runs on the injected clock;
/// nothing blocks the thread. Each observed property has its own signal, emitted only when its
/// value really changes; `stateChanged` says which fields changed.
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
    Q_PROPERTY(bool isSendingMorse READ isSendingMorse NOTIFY sendingMorseChanged)
    Q_PROPERTY(std::optional<QString> panelIssue READ panelIssue NOTIFY panelIssueChanged)

public:
    using Status = ConnectionStatus;

    // The timing rules, each owned by its piece.
    static constexpr auto pollInterval = PollLoop::pollInterval;
    static constexpr auto silenceLimit = PollLoop::silenceLimit;
    static constexpr auto flushDelay = CommandQueue::flushDelay;
    static constexpr auto suppressionWindow = CommandQueue::suppressionWindow;
    static constexpr auto scopeStallLimit = ScopeSession::stallLimit;
    static constexpr auto transmitStartLimit = TransmitControl::startLimit;
    static constexpr auto transmitLimit = TransmitControl::transmitLimit;
    static constexpr auto rekeyPause = TransmitControl::rekeyPause;
    static constexpr auto audioRetryPause = ReceiveAudioSession::retryPause;
    static constexpr int audioAttempts = ReceiveAudioSession::attempts;

    explicit RadioController(Clock &clock, TransportFactory factory = makeTransport,
                             std::shared_ptr<AudioFactory> audio = makeAudioFactory(),
                             QObject *parent = nullptr);
    ~RadioController() override;

    // Observed fields.
    const Status &status() const { return status_; }
    const RadioState &state() const { return state_; }
    const std::optional<SpectrumFrame> &spectrum() const { return scope_.spectrum(); }
    /// The radio's scope has sent nothing for `scopeStallLimit` while connected: the trace
    /// stands still, and the scope is asked to start again every `scopeStallLimit`.
    bool isScopeStalled() const { return status_.isConnected() && scope_.isStalled(); }
    /// The model the system works with: the connection's model while connecting or connected,
    /// otherwise `selectedModel`.
    RadioModel model() const { return model_; }
    const std::optional<QString> &audioIssue() const { return receiveAudio_.issue(); }
    bool isTransmitRequested() const { return transmit_.isRequested(); }
    const std::optional<QString> &transmitIssue() const { return transmit_.issue(); }
    bool isMuted() const { return receiveAudio_.isMuted(); }
    void setMuted(bool muted) { receiveAudio_.setMuted(muted); }
    /// The receiver's volume on this computer's speaker, in percent: not the radio's AF gain,
    /// and not what other programs record from the shared receive device.
    int speakerVolume() const { return receiveAudio_.volume(); }
    void setSpeakerVolume(int percent) { receiveAudio_.setVolume(percent); }
    /// Dismissed by the windows.
    void clearTransmitIssue() { transmit_.clearIssue(); }
    /// Progress text shown while something slow happens.
    const std::optional<QString> &activity() const { return activity_; }
    /// A disconnect or cancel is still finishing; no new connection may start meanwhile.
    bool isDisconnecting() const { return isDisconnecting_; }

    /// The model chosen in the settings; assigned by the windows whenever it changes.
    RadioModel selectedModel() const { return selectedModel_; }
    void setSelectedModel(RadioModel model);

    /// Fixed for the controller's life; reset at every connect.
    Waterfall &waterfall() { return scope_.waterfall(); }
    const SpectrumDisplaySettings &spectrumDisplaySettings() const {
        return scope_.displaySettings();
    }
    /// Assigned by the windows from the stored display settings; takes effect on the next sweep.
    void setSpectrumDisplaySettings(const SpectrumDisplaySettings &settings) {
        scope_.setDisplaySettings(settings);
    }

    // Lifecycle.
    /// Starts a connection with the settings, which must outlive it. Ignored while connecting,
    /// connected or disconnecting.
    void connect(AppSettings &settings);
    /// Ends the connection at the user's request, also while it is still being opened.
    void disconnect();
    /// Ends the connection before the application quits; `done` runs once the transport has
    /// said goodbye (within a second), or at once when there is no connection.
    void shutdown(std::function<void()> done);
    /// Where network sessions are remembered until they end with our goodbye; none by default,
    /// and then a busy radio is always reported at once.
    void setSessionMarkers(std::shared_ptr<const SessionMarkers> markers) {
        markers_ = std::move(markers);
    }
    /// How the connection fares, read once a second while connected.
    const LinkHealth &linkHealth() const { return health_; }
    /// Frames from the radio dropped as damaged since the connection started: replies and
    /// reports that failed their checks, and scope divisions with a damaged header.
    std::int64_t damagedFrames() const { return damagedReplies_ + scope_.damagedDivisions(); }
    /// The radio still holds this computer's earlier session: the login is being retried.
    const BusyRetry &busyRetry() const { return busyRetry_; }

    /// Opens a transport of its own from the settings and asks the radio for its identity; the
    /// completion gets the message for the user or the error. Touches no field of the controller.
    void testConnection(const AppSettings &settings, ConnectionTest::Completion completion) {
        transports_.testConnection(settings, std::move(completion));
    }

    // Transmit control.
    /// The transmit button while not requested: checks, data mode on, microphone path, then keys.
    void startTransmit() { transmit_.start(); }
    /// Another program's key: its audio is the program's own (see `TransmitControl::start`).
    void startProgramTransmit() { transmit_.start(TransmitControl::Keyer::program); }
    /// The key went out and the radio has since reported transmitting.
    bool isTransmitConfirmed() const { return transmit_.isConfirmed(); }
    /// The transmit button while requested, and every failed check: unkeys, then data mode back.
    void stopTransmit() { transmit_.stop(); }
    /// The watchdog ended the last key and nobody has unkeyed since: a program's key waits for
    /// that unkey.
    bool awaitsTransmitRelease() const { return transmit_.awaitsRelease(); }

    // Further CI-V clients on the radio's line (RadioControllerCivClients.cpp).
    /// Where CI-V clients beside the session join the radio's line; its address follows the
    /// connection's.
    CivMultiplexer &civClients() { return civ_; }
    /// Told before a CI-V client's key starts (true) and when it was refused at once (false), so
    /// that its audio can be the program's own rather than the microphone.
    void setProgramKeyAudio(std::function<void(bool isProgram)> hook) {
        programKeyAudio_ = std::move(hook);
    }

    // Receive audio.
    /// The Retry Audio button: stops the receive audio and starts it again the same way.
    void retryAudio();
    /// Plays on another speaker; called whenever the stored output device changes.
    void restartPlayback(const QString &outputDeviceUID) {
        receiveAudio_.restartPlayback(outputDeviceUID);
    }

    // State synchronisation.
    /// Takes one frame from the radio: replies and transceive reports update `state`, scope
    /// data goes to the scope; echoes and frames for others are ignored.
    void handleFrame(const CIVFrame &frame);

    // Radio commands (RadioControllerCommands.cpp); each does nothing unless connected. The
    // continuous ones (frequency, filter width, levels) always go through the command queue's
    // slots; the switch-like ones go at once for the operator, and through the slots at
    // `CommandPace::program` for a program, which may send them thousands of times a second and
    // is held to its share of the line as well.
    void setFrequency(std::int64_t hertz, CommandPace pace = CommandPace::coalesced);
    void setMode(OperatingMode mode, CommandPace pace = CommandPace::atOnce);
    void setFilter(std::int64_t filter, CommandPace pace = CommandPace::atOnce);
    void setFilterWidth(std::int64_t index, CommandPace pace = CommandPace::coalesced);
    /// 0 off, 1 to 3 the data modes.
    void setDataMode(std::int64_t value, CommandPace pace = CommandPace::atOnce);
    /// One of the radio's 0...255 levels; the value is held to that range.
    void setLevel(RadioLevel level, std::int64_t value, CommandPace pace = CommandPace::coalesced);
    void setPreamp(std::int64_t value, CommandPace pace = CommandPace::atOnce);
    void setAGC(std::int64_t value, CommandPace pace = CommandPace::atOnce);
    /// dB, one of the model's attenuator steps.
    void setAttenuator(std::int64_t decibels, CommandPace pace = CommandPace::atOnce);
    /// Tunes to the band's centre in the band's usual sideband.
    void tune(const AmateurBand &band);
    /// Tunes to the bookmark's frequency and mode; nothing for a mode code of no mode.
    void tune(const RadioBookmark &bookmark);
    /// One step up or down from `frequency`, landing on a multiple of `step` (Hz). A step that
    /// is not positive gives `frequency` back.
    static std::int64_t steppedFrequency(std::int64_t frequency, bool up, std::int64_t step);

    // VFOs, split, RIT and ∆TX (RadioControllerSplit.cpp); each does nothing unless connected.
    // A VFO or receiver change moves what `state` shows, so it always goes at once: two
    // exchanges coalesced into one would leave the VFOs the wrong way round.
    void selectVfo(Vfo vfo);
    /// A=B: the other VFO takes the selected one's frequency and mode.
    void equalizeVfos();
    void swapVfos();
    void setSplit(bool on, CommandPace pace = CommandPace::atOnce);
    /// The unselected VFO, which keying transmits on with split on; held to the model's range.
    void setOtherFrequency(std::int64_t hertz, CommandPace pace = CommandPace::coalesced);
    /// The unselected VFO's mode with a data mode (0 off, 1 to 3), which modes that cannot
    /// carry computer audio turn off.
    void setOtherMode(OperatingMode mode, std::int64_t dataMode,
                      CommandPace pace = CommandPace::atOnce);
    void setRit(bool on, CommandPace pace = CommandPace::atOnce);
    void setXit(bool on, CommandPace pace = CommandPace::atOnce);
    /// Signed Hz, shared by RIT and ∆TX; held to ±`ritOffsetLimit`.
    void setRitOffset(std::int64_t hertz, CommandPace pace = CommandPace::coalesced);
    void clearRitOffset();
    static constexpr std::int64_t ritOffsetLimit = 9'999;
    /// Main or sub on the IC-7760; false, and nothing sent, on a model with one receiver or
    /// while not connected.
    bool selectReceiver(Receiver receiver);
    /// Whether the model has a sub receiver to select.
    static bool hasSubReceiver(RadioModel model) { return model == RadioModel::ic7760; }

    // Scope.
    /// Switches the scope and its data output on.
    void enableScope() { scope_.enable(); }
    /// Half-span in Hz; the new span shows with the radio's next sweep.
    void setScopeSpan(std::int64_t halfSpan);
    void setScopeCentered(bool isCentered);
    /// One standard span narrower or wider; needs a published spectrum in centre mode.
    void zoom(bool in);
    /// The half-span a zoom step picks for a spectrum `width` Hz wide; none at either end.
    static std::optional<std::int64_t> zoomedHalfSpan(std::int64_t width, bool in) {
        return ScopeSession::zoomedHalfSpan(width, in);
    }

    // The front panel (RadioControllerFrontPanel.cpp); each does nothing unless connected, and a
    // refusal says why in `panelIssue`. Its levels go through `setLevel`.
    /// One of the radio's switches, the value held to its range (see `functionCode`). VOX is
    /// never switched on from here: keyed by any sound in the room, it would transmit
    /// whatever the microphone hears. A tuner value of 2 starts a tune (see `startTuning`).
    void setFunction(RadioFunction function, std::int64_t value,
                     CommandPace pace = CommandPace::atOnce);
    /// The antenna tuner's tune (1C 01 02); the tuner then reports tuning, and on or off when
    /// done. Refused on a model without a tuner.
    void startTuning();
    /// Sends the text with the radio's keyer, in messages of up to 30 characters, in order and
    /// after what is still being sent. Refused outside CW and CW-R, outside the amateur bands
    /// where the radio transmits, and when the text holds a character the keyer cannot send
    /// (nothing of it is sent then).
    void sendMorse(const QString &text);
    /// Stops the keyer at once (17 FF) and drops what waits.
    void stopMorse();
    bool isSendingMorse() const { return morse_.isSending(); }
    /// Why the last front-panel operation was refused; dismissed by the windows.
    const std::optional<QString> &panelIssue() const { return panelIssue_; }
    void clearPanelIssue() { setPanelIssue(std::nullopt); }

signals:
    void statusChanged();
    /// `fields` names every field whose value changed, never none.
    void stateChanged(orvane::RadioStateFields fields);
    void spectrumChanged();
    void modelChanged();
    void audioIssueChanged();
    void transmitRequestedChanged();
    void transmitConfirmedChanged();
    void transmitIssueChanged();
    void mutedChanged();
    void speakerVolumeChanged();
    void activityChanged();
    void disconnectingChanged();
    void scopeStalledChanged();
    void sendingMorseChanged();
    void panelIssueChanged();

private:
    void setPanelIssue(std::optional<QString> text);
    /// A refusal of the radio's own, for what the front panel sent last.
    void panelAnswered(const CIVFrame &frame);

    void setStatus(Status status);
    void setModel(RadioModel model);
    /// Recomputes `activity` and `isDisconnecting` from the pieces' progress.
    void updateProgress();

    /// Builds and opens the transport for `settings`; false (and failed) when it cannot be built.
    bool startAttempt(AppSettings &settings);
    void opened(const OpenResult &result);
    /// The radio's first answer after the transport opened: the connection stands.
    void answered();
    /// A busy answer to the login: true when it is worth another try.
    bool waitsForRelease();
    void retryLogin();
    /// The radio (host and control port) of the current network connection, for its marker.
    struct RadioKey {
        QString host;
        std::uint16_t port = 0;
    };
    std::optional<RadioKey> radioKey() const;
    /// Our goodbye ends the session: the radio holds nothing of ours afterwards.
    void forgetSession();
    void receive(const Bytes &chunk);
    void linkEnded();
    void radioSilent();
    /// What disconnect and shutdown share: the operator's end of a connection (the transmitter
    /// unkeyed, the scope's data turned off, the session forgotten) followed by the teardown,
    /// or the end of a wait for a busy radio. `endTransport` runs only when there is a
    /// transport; false when there was none.
    bool endSession(const std::function<void()> &endTransport);
    /// Ends the connection, releasing in a fixed order what it owns; `endTransport` ends the
    /// transport itself (a close, or a goodbye).
    void teardown(const std::function<void()> &endTransport);

    /// Stores a value the operator set, and notes it so stale replies cannot undo it.
    void setLocally(const StateUpdate &update);
    void setState(const RadioState &state);
    /// Sends a command at once, after whatever waits in the command queue's slots.
    void send(const CIVCommand &command);
    /// Sends as `pace` asks: at once, or through the command queue's slot for its key, a
    /// program's within its budget.
    void send(const CIVCommand &command, CommandPace pace);
    /// Puts the command on the line, whatever waits.
    void transmitFrame(const CIVCommand &command);
    /// After a VFO or receiver change whose result `state` cannot foresee: reads what the
    /// selected receiver's VFOs now hold, at once rather than in the slow list's turn.
    void readVfos();
    /// Moves the selected VFO's fields and the other VFO's fields as the radio just did.
    void exchangeLocally();
    /// The unselected VFO's data mode, in the mode it has; nothing while that is unknown.
    void setOtherDataMode(std::int64_t value);
    /// A CI-V client's key, through the same rules as a rigctl program's.
    CivMultiplexer::KeyStart civClientKey();
    CivMultiplexer::KeyAnswer civKeyState() const;
    /// A CI-V client's setting that the radio took, into `state` as the radio's report of it.
    void takeClientSet(const CIVFrame &request);

    Clock &clock_;

    Status status_;
    RadioState state_;
    RadioModel model_ = RadioModel::ic705;
    RadioModel selectedModel_ = RadioModel::ic705;
    std::optional<QString> activity_;
    bool isDisconnecting_ = false;
    /// What `activity` says while connecting, fixed when the connection starts.
    QString connectingText_;

    /// The settings of the current connection; null without one.
    QPointer<AppSettings> sessionSettings_;
    /// The buffer the network transport fills with receive audio; none over USB.
    std::shared_ptr<AudioRingBuffer> networkAudio_;
    std::uint8_t radioAddress_ = 0xA4;
    CIVParser parser_;
    std::int64_t damagedReplies_ = 0;

    std::shared_ptr<const SessionMarkers> markers_;
    /// The marker the current connection set, removed by our goodbye.
    std::optional<RadioKey> markedRadio_;

    std::function<void(bool)> programKeyAudio_;
    /// Goes after transmit control, whose last signals it hears.
    CivMultiplexer civ_;

    // The pieces. The transports go last: transmit control's gate must close before them.
    TransportKeeper transports_;
    CommandQueue commands_;
    PollLoop poll_;
    bool isNetworkSession_ = false;
    /// The transport is open and the radio has not answered yet: still connecting.
    bool isAwaitingAnswer_ = false;
    ScopeSession scope_;
    ReceiveAudioSession receiveAudio_;
    TransmitControl transmit_;
    BusyRetry busyRetry_;
    LinkHealth health_;
    MorseSender morse_;
    std::optional<QString> panelIssue_;
    /// What the front panel sent last whose FB or FA has not come yet.
    enum class PanelAnswer { none, morse, tune };
    PanelAnswer awaitedAnswer_ = PanelAnswer::none;
};

} // namespace orvane
