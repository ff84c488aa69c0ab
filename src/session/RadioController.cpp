#include "RadioController.h"

#include "PollList.h"

#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "protocol/ReplyDecoding.h"
#include "settings/AppSettings.h"
#include "settings/EnteredText.h"

#include <algorithm>

namespace orvane {

namespace {

QString connectingText(const AppSettings &settings) {
    if (settings.connectionType() == ConnectionType::network)
        return QStringLiteral("Connecting to %1 and logging in\u2026").arg(settings.host());
    const QString path = settings.serialPort();
    const QString port = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("Opening USB serial port %1\u2026 This can take several seconds.")
        .arg(port);
}

const QString cancellingText =
    QStringLiteral("Cancelling\u2026 waiting for the port to finish opening.");
const QString disconnectingText = QStringLiteral("Disconnecting\u2026");
const QString startingAudioText = QStringLiteral("Starting receiver audio\u2026");
const QString lostText = QStringLiteral("The connection to the radio was lost.");

QString retryingAudioText(int attempt) {
    return startingAudioText + QStringLiteral(" The audio system is busy; retrying (%1 of %2).")
                                   .arg(attempt)
                                   .arg(RadioController::audioAttempts - 1);
}

QString releasingText(int seconds) {
    return QStringLiteral("The radio is still releasing this computer's earlier session. "
                          "Retrying in %1 s\u2026")
        .arg(seconds);
}

QString failureText(const TransportError &error) {
    return QString::fromStdString(error.description());
}

} // namespace

RadioController::RadioController(Clock &clock, TransportFactory factory,
                                 std::shared_ptr<AudioFactory> audio, QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , civ_(clock, {.toRadio = [this](const Bytes &frame) { transports_.send(frame); },
                   .toSession = [this](const CIVFrame &frame) { handleFrame(frame); },
                   .radioHeard = [this] { poll_.frameReceived(); },
                   .key = [this] { return civClientKey(); },
                   .keyState = [this] { return civKeyState(); },
                   .unkey = [this] { stopTransmit(); },
                   .clientSet = [this](const CIVFrame &request) { takeClientSet(request); }})
    , transports_(clock, std::move(factory))
    , commands_(clock, [this](const CIVCommand &command) { transmitFrame(command); })
    // A read overtakes nothing the operator set, and waits for nothing: it only asks.
    , poll_(clock, {.send =
                        [this](const CIVCommand &request) {
                            civ_.sendOwn(request.frame(radioAddress_), CivMultiplexer::Own::poll);
                        },
                    .isTransmitting = [this] { return state_.isTransmitting; },
                    .radioSilent = [this] { radioSilent(); },
                    .cycleEnded =
                        [this] {
                            if (scope_.enableIfStalled())
                                emit scopeStalledChanged();
                        },
                    .extraSlowSettings = [this] { return panelSettings(state_, model_); },
                    .watchedReads = [this] { return watchedReads(state_, model_); }})
    , scope_(clock, [this](const CIVCommand &command) { send(command); })
    , receiveAudio_(clock, audio, [this] { return transports_.token(); })
    , transmit_(clock, audio,
                {.isConnected = [this] { return status_.isConnected(); },
                 .token = [this] { return transports_.token(); },
                 .transport = [this] { return transports_.current(); },
                 .settings = [this]() -> const AppSettings * { return sessionSettings_.data(); },
                 .state = [this]() -> const RadioState & { return state_; },
                 .send = [this](const CIVCommand &command) { send(command); },
                 .setLocally = [this](const StateUpdate &update) { setLocally(update); },
                 .setDataMode = [this](std::int64_t value) { setDataMode(value); },
                 .model = [this] { return model_; },
                 .setOtherDataMode = [this](std::int64_t value) { setOtherDataMode(value); }})
    , busyRetry_(clock, [this] { retryLogin(); })
    , health_(clock, {.transport = [this] { return transports_.current(); },
                      .token = [this] { return transports_.token(); },
                      .replyTime = [this](MonotonicTime now,
                                          Duration window) { return poll_.replyTime(now, window); },
                      .damagedFrames = [this] { return damagedFrames(); }})
    , morse_(clock, {.send =
                         [this](const CIVCommand &command) {
                             awaitedAnswer_ = PanelAnswer::morse;
                             send(command);
                         },
                     .wordsPerMinute =
                         [this] {
                             // Unknown, the slowest speed: a message then never overruns the
                             // keyer's buffer.
                             return keySpeedWpm(state_.keySpeed.value_or(0));
                         },
                     .sendingChanged = [this] { emit sendingMorseChanged(); }}) {
    scope_.setModel(model_);
    QObject::connect(&transports_, &TransportKeeper::cancellingChanged, this,
                     &RadioController::updateProgress);
    QObject::connect(&receiveAudio_, &ReceiveAudioSession::progressChanged, this,
                     &RadioController::updateProgress);
    QObject::connect(&busyRetry_, &BusyRetry::changed, this, &RadioController::updateProgress);
    QObject::connect(&receiveAudio_, &ReceiveAudioSession::issueChanged, this,
                     &RadioController::audioIssueChanged);
    QObject::connect(&receiveAudio_, &ReceiveAudioSession::mutedChanged, this,
                     &RadioController::mutedChanged);
    QObject::connect(&receiveAudio_, &ReceiveAudioSession::volumeChanged, this,
                     &RadioController::speakerVolumeChanged);
    QObject::connect(&transmit_, &TransmitControl::requestedChanged, this,
                     &RadioController::transmitRequestedChanged);
    QObject::connect(&transmit_, &TransmitControl::issueChanged, this,
                     &RadioController::transmitIssueChanged);
    QObject::connect(&transmit_, &TransmitControl::confirmedChanged, this,
                     &RadioController::transmitConfirmedChanged);
    for (const auto signal :
         {&TransmitControl::requestedChanged, &TransmitControl::confirmedChanged})
        QObject::connect(&transmit_, signal, this, [this] { civ_.keyChanged(); });
}

RadioController::~RadioController() {
    // The microphone's thread must stop reaching the transport before the transports go.
    transmit_.closeGate();
}

void RadioController::setSelectedModel(RadioModel model) {
    selectedModel_ = model;
    if (!status_.isActive())
        setModel(model);
}

void RadioController::setStatus(Status status) {
    if (status_ == status)
        return;
    status_ = std::move(status);
    emit statusChanged();
    updateProgress();
}

void RadioController::setModel(RadioModel model) {
    if (model_ == model)
        return;
    model_ = model;
    scope_.setModel(model);
    emit modelChanged();
}

void RadioController::updateProgress() {
    std::optional<QString> activity;
    if (transports_.isCancelling())
        activity = cancellingText;
    else if (busyRetry_.isWaiting())
        activity = releasingText(busyRetry_.secondsLeft());
    else if (status_.isConnecting())
        activity = connectingText_;
    else if (receiveAudio_.isStopping())
        activity = disconnectingText;
    else if (const auto progress = receiveAudio_.startProgress())
        activity = *progress == 0 ? startingAudioText : retryingAudioText(*progress);
    if (activity_ != activity) {
        activity_ = std::move(activity);
        emit activityChanged();
    }
    const bool isDisconnecting = transports_.isCancelling() || receiveAudio_.isStopping();
    if (isDisconnecting_ != isDisconnecting) {
        isDisconnecting_ = isDisconnecting;
        emit disconnectingChanged();
    }
}

void RadioController::connect(AppSettings &settings) {
    if (status_.isActive() || isDisconnecting_)
        return;
    busyRetry_.stop();
    markedRadio_.reset();
    startAttempt(settings);
}

bool RadioController::startAttempt(AppSettings &settings) {
    std::shared_ptr<AudioRingBuffer> networkAudio;
    if (settings.connectionType() == ConnectionType::network)
        networkAudio = std::make_shared<AudioRingBuffer>(audioSampleRate);
    if (const auto error = transports_.build(settings, networkAudio)) {
        busyRetry_.stop();
        setStatus(Status::failed(failureText(*error)));
        return false;
    }

    setModel(settings.rigModel());
    radioAddress_ = settings.civAddress();
    civ_.setRadioAddress(radioAddress_);
    isNetworkSession_ = settings.connectionType() == ConnectionType::network;
    commands_.setProgramRate(CommandQueue::programRate(
        isNetworkSession_ ? std::nullopt : std::optional<std::int64_t>(settings.baudRate())));
    setState(RadioState{});
    const bool wasStalled = scope_.isStalled();
    if (scope_.reset())
        emit spectrumChanged();
    if (wasStalled)
        emit scopeStalledChanged();
    parser_ = CIVParser{};
    damagedReplies_ = 0;
    receiveAudio_.clearIssue();
    transmit_.clearIssue();

    sessionSettings_ = &settings;
    networkAudio_ = std::move(networkAudio);
    connectingText_ = connectingText(settings);
    setStatus(Status::connecting());
    transports_.open({.opened = [this](const OpenResult &result) { opened(result); },
                      .received = [this](const Bytes &chunk) { receive(chunk); },
                      .ended = [this] { linkEnded(); }});
    return true;
}

std::optional<RadioController::RadioKey> RadioController::radioKey() const {
    if (!isNetworkSession_ || !sessionSettings_)
        return std::nullopt;
    // The same radio the transport was built for: trimmed host, the control port's default.
    const auto port =
        static_cast<std::uint16_t>(std::clamp<std::int64_t>(sessionSettings_->port(), 0, 65535));
    return RadioKey{trimmedOfBlanks(sessionSettings_->host()).toLower(),
                    port != 0 ? port : std::uint16_t{50001}};
}

bool RadioController::waitsForRelease() {
    if (!markers_)
        return false;
    const auto key = radioKey();
    if (!key || !markers_->isSet(key->host, key->port))
        return false;
    if (busyRetry_.busyAnswered())
        return true;
    // Our earlier session would have been let go by now: someone else holds the radio, and the
    // next busy answer is theirs, reported at once.
    markers_->clear(key->host, key->port);
    return false;
}

void RadioController::retryLogin() {
    // Disconnect stops the wait, so the settings are still the connection's.
    if (!status_.isConnecting() || !sessionSettings_ || transports_.current() != nullptr) {
        busyRetry_.stop();
        return;
    }
    startAttempt(*sessionSettings_);
}

void RadioController::forgetSession() {
    busyRetry_.stop();
    if (markers_ && markedRadio_)
        markers_->clear(markedRadio_->host, markedRadio_->port);
    markedRadio_.reset();
}

void RadioController::opened(const OpenResult &result) {
    if (!result.isOpened()) {
        const auto &error = result.error();
        if (status_.isConnecting() && error && error->kind() == TransportError::Kind::radioBusy &&
            waitsForRelease()) {
            // Only the transport goes: the connection itself waits for the next try.
            transports_.end();
            networkAudio_.reset();
            updateProgress();
            return;
        }
        busyRetry_.stop();
        if (status_.isConnecting())
            setStatus(
                Status::failed(failureText(result.error().value_or(TransportError::noResponse()))));
        teardown([this] { transports_.end(); });
        return;
    }
    busyRetry_.stop();
    // Before anyone hears of the connection: a process killed right after must leave it behind.
    if (markers_) {
        markedRadio_ = radioKey();
        if (markedRadio_)
            markers_->set(markedRadio_->host, markedRadio_->port);
    }
    // An open port says nothing of the radio: with a wrong address or a radio switched off it
    // opens all the same. The connection stands once the radio answers the first poll.
    isAwaitingAnswer_ = true;
    poll_.start();
}

void RadioController::answered() {
    isAwaitingAnswer_ = false;
    setStatus(Status::connected());
    health_.start(isNetworkSession_ ? LinkHealthReport::Medium::network
                                    : LinkHealthReport::Medium::usb,
                  networkAudio_);
    scope_.start();
    if (sessionSettings_)
        receiveAudio_.start(*sessionSettings_, networkAudio_);
}

void RadioController::receive(const Bytes &chunk) {
    const auto token = transports_.token();
    parser_.parse(chunk, [this, token](const CIVFrame &frame) {
        // A frame never ends the connection, but stay exact should that change.
        if (transports_.token() == token)
            civ_.radioFrame(frame);
    });
}

void RadioController::linkEnded() {
    if (status_.isConnected() || isAwaitingAnswer_)
        setStatus(Status::failed(lostText));
    teardown([this] { transports_.end(); });
}

void RadioController::radioSilent() {
    // A network radio that answered and then fell silent has lost the link (a Wi-Fi gone bad,
    // the radio switched off); the address and baud-rate hint is for one that never answered.
    if (isNetworkSession_ && poll_.hasHeardAnswer())
        setStatus(Status::failed(lostText));
    else
        setStatus(Status::failed(failureText(TransportError::noResponse())));
    teardown([this] { transports_.end(); });
}

void RadioController::disconnect() {
    endSession([this] { transports_.end(); });
}

void RadioController::shutdown(std::function<void()> done) {
    if (!endSession([this, &done] { transports_.sayGoodbye(std::move(done)); }) && done)
        done();
}

bool RadioController::endSession(const std::function<void()> &endTransport) {
    if (transports_.current() == nullptr) {
        // Between two tries for a busy radio there is no transport, only the wait, and nothing
        // to say goodbye on.
        if (busyRetry_.isWaiting()) {
            busyRetry_.stop();
            setStatus(Status::disconnected());
            sessionSettings_ = nullptr;
            if (selectedModel_ != model_)
                setModel(selectedModel_);
        }
        return false;
    }
    forgetSession();
    // What still waits in the slots is dropped, not sent ahead of the goodbye: the operator
    // ended the connection, and the unkey below must not wait behind a frequency.
    commands_.clear();
    stopTransmit();
    // The keyer would go on sending what it holds after we are gone.
    if (morse_.isSending())
        morse_.stop();
    if (status_.isConnected())
        scope_.sendDataOff();
    setStatus(Status::disconnected());
    teardown(endTransport);
    return true;
}

void RadioController::teardown(const std::function<void()> &endTransport) {
    isAwaitingAnswer_ = false;
    health_.stop();
    poll_.stop();
    commands_.clear();
    transmit_.finish();
    morse_.cancel();
    awaitedAnswer_ = PanelAnswer::none;
    civ_.reset();
    endTransport();
    sessionSettings_ = nullptr;
    networkAudio_.reset();
    if (selectedModel_ != model_)
        setModel(selectedModel_);
    receiveAudio_.stop();
    updateProgress();
}

void RadioController::retryAudio() {
    if (!status_.isConnected() || transports_.current() == nullptr)
        return;
    receiveAudio_.retry();
}

void RadioController::handleFrame(const CIVFrame &frame) {
    // Our own requests come back as an echo on the USB line.
    if (frame.from == controllerAddress)
        return;
    if (frame.to != controllerAddress && frame.to != broadcastAddress)
        return;
    // Only what answers us shows that the radio still hears us: the scope's waveform and the
    // broadcast reports keep coming over a link whose other direction is gone.
    const bool isWaveform = frame.command == civcode::scope && !frame.payload.empty() &&
                            frame.payload[0] == civcode::scopeWaveform;
    if (frame.to == controllerAddress && !isWaveform) {
        poll_.frameReceived();
        // Only the radio at the address we were given makes the connection.
        if (isAwaitingAnswer_ && frame.from == radioAddress_)
            answered();
    }
    if (frame.command == civcode::scope) {
        const bool wasStalled = scope_.isStalled();
        if (scope_.take(frame))
            emit spectrumChanged();
        if (wasStalled && !scope_.isStalled())
            emit scopeStalledChanged();
        return;
    }
    const auto updates = decodeReply(frame, model_);
    if (updates.isDamaged()) {
        // Nothing on a serial line tells a lost byte; shown, such a frame would also become
        // the base of the next tuning step.
        ++damagedReplies_;
        return;
    }
    if (frame.to == controllerAddress) {
        transmit_.radioAnswered(frame);
        panelAnswered(frame);
    }
    RadioStateFields changed;
    for (const auto &update : updates) {
        // A reply still on its way when the operator changed the field would undo the change.
        if (!commands_.isSuppressed(update.field) && state_.assign(update))
            changed.insert(update.field);
    }
    if (!changed.empty())
        emit stateChanged(changed);
}

void RadioController::setLocally(const StateUpdate &update) {
    commands_.markSet(update.field);
    if (state_.assign(update))
        emit stateChanged({update.field});
}

void RadioController::setState(const RadioState &state) {
    const auto changed = changedFields(state_, state);
    if (changed.empty())
        return;
    state_ = state;
    emit stateChanged(changed);
}

void RadioController::send(const CIVCommand &command) {
    commands_.sendNow(command);
}

void RadioController::transmitFrame(const CIVCommand &command) {
    civ_.sendOwn(command.frame(radioAddress_), CivMultiplexer::Own::command);
}

} // namespace orvane
