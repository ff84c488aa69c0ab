/*
 * Carries a connection from connect through opened to teardown, and owns the transports along the
 * way. transport_ names the current one, while transports_ also keeps ended ones alive until their
 * last callback has come. Callbacks carry the transport they belong to and compare it with
 * transport_, so late news from an ended connection can't disturb a new one. The ways of ending a
 * session (disconnect, shutdown, a failed open, a lost link) meet in teardown, and objects are
 * freed later by releaseFinished. Connection tests use transports of their own and leave the
 * session alone.
 */
#include "RadioController.h"

#include "audio/AudioRingBuffer.h"
#include "settings/AppSettings.h"

#include <algorithm>

namespace orvane {

namespace {

constexpr double networkAudioSampleRate = 48'000.0;

// Shows just the last part of the port's path: "/dev/ttyUSB0" becomes "ttyUSB0". A name without a
// slash, such as "COM3", is kept whole, because lastIndexOf gives -1 and the text is then taken
// from position 0.
QString connectingText(const AppSettings &settings) {
    if (settings.connectionType() == ConnectionType::network)
        return QStringLiteral("Connecting to %1 and logging in\u2026").arg(settings.host());
    const QString path = settings.serialPort();
    const QString port = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("Opening USB serial port %1\u2026 This can take several seconds.")
        .arg(port);
}

// clearCancelProgress recognises this text by its first word, so the two must be changed together.
const QString cancellingText =
    QStringLiteral("Cancelling\u2026 waiting for the port to finish opening.");
const QString lostText = QStringLiteral("The connection to the radio was lost.");

QString fromStd(const std::string &text) {
    return QString::fromStdString(text);
}

} // namespace

RadioController::RadioController(Clock &clock, TransportFactory factory,
                                 std::shared_ptr<AudioFactory> audio, QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , factory_(std::move(factory))
    , audio_(std::move(audio))
    , lastFrameReceived_(clock.now())
    , lastScopeFrame_(clock.now())
    , lastScopeRequest_(clock.now()) {
    pollTimer_ = clock_.makeTimer([this] { pollTimerFired(); });
    flushTimer_ = clock_.makeTimer([this] { flush(); });
    transmitWatchdog_ = clock_.makeTimer([this] { watchdogFired(); });
}

RadioController::~RadioController() {
    // Transports and tests go first: once they are destroyed nothing of theirs calls back.
    for (const auto &connection : receiveConnections_)
        QObject::disconnect(connection);
    connectionTests_.clear();
    // Audio objects block while they stop, so even now they stop off the GUI thread.
    closeTransmitGate();
    // The completions are empty because there will be no controller left to tell.
    if (transmitAudio_)
        audio_->stop(std::move(transmitAudio_), {});
    if (player_)
        audio_->stop(std::move(player_), {});
    if (capture_)
        audio_->stop(std::move(capture_), {});
    transports_.clear();
    transport_ = nullptr;
}

// While a session is active the choice is only stored; teardown applies it once the session ends.
void RadioController::setSelectedModel(RadioModel model) {
    selectedModel_ = model;
    if (!status_.isActive())
        setModel(model);
}

void RadioController::setSpectrumDisplaySettings(const SpectrumDisplaySettings &settings) {
    spectrumProcessor_.setSettings(settings);
}

// As in the other setters here, an equal value is ignored, and the new one is stored before the
// signal so that slots reading it back see the change.
void RadioController::setStatus(Status status) {
    if (status_ == status)
        return;
    status_ = std::move(status);
    emit statusChanged();
}

void RadioController::setModel(RadioModel model) {
    if (model_ == model)
        return;
    model_ = model;
    emit modelChanged();
}

void RadioController::setActivity(std::optional<QString> text) {
    if (activity_ == text)
        return;
    activity_ = std::move(text);
    emit activityChanged();
}

void RadioController::setDisconnecting(bool isDisconnecting) {
    if (isDisconnecting_ == isDisconnecting)
        return;
    isDisconnecting_ = isDisconnecting;
    emit disconnectingChanged();
}

void RadioController::setAudioIssue(std::optional<QString> text) {
    if (audioIssue_ == text)
        return;
    audioIssue_ = std::move(text);
    emit audioIssueChanged();
}

void RadioController::setTransmitIssue(std::optional<QString> text) {
    if (transmitIssue_ == text)
        return;
    transmitIssue_ = std::move(text);
    emit transmitIssueChanged();
}

void RadioController::setSpectrum(std::optional<SpectrumFrame> spectrum) {
    if (spectrum_ == spectrum)
        return;
    spectrum_ = std::move(spectrum);
    emit spectrumChanged();
}

void RadioController::connect(AppSettings &settings) {
    // isDisconnecting_ stays set while a cancelled port is still opening or old audio is stopping,
    // and a new connection has to wait for both.
    if (status_.isActive() || isDisconnecting_)
        return;
    std::shared_ptr<AudioRingBuffer> networkAudio;
    if (settings.connectionType() == ConnectionType::network)
        networkAudio = std::make_shared<AudioRingBuffer>(networkAudioSampleRate);
    // The factory runs before anything is reset, so if it fails the last session's state and model
    // remain and only the status changes.
    auto built = factory_(settings, networkAudio, true);
    if (auto *error = std::get_if<TransportError>(&built)) {
        setStatus(Status::failed(fromStd(error->description())));
        return;
    }
    auto transport = std::move(std::get<std::unique_ptr<RadioTransport>>(built));

    setModel(settings.rigModel());
    radioAddress_ = settings.civAddress();
    resetSessionState();

    sessionSettings_ = &settings;
    ++connectionSerial_;
    networkAudio_ = std::move(networkAudio);
    setStatus(Status::connecting());
    // The transport is current and listed as opening before open is called, because opened looks
    // it up in both places. The activity text is also set first, since opened clears it.
    transport_ = transport.get();
    transports_.push_back(OwnedTransport{std::move(transport), true, false, false});
    setActivity(connectingText(settings));

    RadioTransport *opening = transport_;
    QPointer<RadioController> self(this);
    opening->open([self, opening](OpenResult result) {
        if (self)
            self->opened(opening, result);
    });
}

// Clears what the previous session left behind. The parser is replaced too, so nothing it holds
// from the old byte stream can mix with the new one.
void RadioController::resetSessionState() {
    if (state_ != RadioState{}) {
        state_ = RadioState{};
        emit stateChanged();
    }
    setSpectrum(std::nullopt);
    waterfall_.reset();
    spectrumProcessor_.reset();
    refreshLimit_.reset();
    parser_ = CIVParser{};
    scope_.reset();
    setAudioIssue(std::nullopt);
    setTransmitIssue(std::nullopt);
}

// Handles four cases: success or failure, for a transport that is still current or one that was
// cancelled meanwhile.
void RadioController::opened(RadioTransport *transport, const OpenResult &result) {
    if (auto *entry = owned(transport)) {
        entry->isOpening = false;
        // releaseFinished passes over a transport that is still opening, so one retired during
        // that time needs another release pass now.
        if (entry->isRetired)
            scheduleRelease();
    }
    if (!result.isOpened()) {
        if (transport_ == transport) {
            // Only a status of connecting turns into a failure, with noResponse standing in when
            // the result carries no error.
            if (status_.isConnecting()) {
                const auto error = result.error().value_or(TransportError::noResponse());
                setStatus(Status::failed(fromStd(error.description())));
            }
            teardown(true);
        } else {
            clearCancelProgress();
        }
        return;
    }
    if (transport_ != transport) {
        // The user cancelled while the port was opening: it must not stay open.
        transport->close();
        clearCancelProgress();
        return;
    }

    setStatus(Status::connected());
    setActivity(std::nullopt);
    // Both timestamps restart here, so time spent opening the port isn't counted as silence from
    // the radio.
    lastFrameReceived_ = clock_.now();
    startPolling();
    lastScopeFrame_ = clock_.now();
    enableScope();
    if (sessionSettings_)
        startReceiveAudio(*sessionSettings_, networkAudio_);

    // The connections are kept so that teardown can cut them before it closes the transport.
    receiveConnections_.push_back(
        QObject::connect(transport, &RadioTransport::incomingChunk, this,
                         [this, transport](const Bytes &chunk) { receive(transport, chunk); }));
    receiveConnections_.push_back(
        QObject::connect(transport, &RadioTransport::incomingFinished, this,
                         [this, transport] { incomingEnded(transport); }));
}

void RadioController::receive(RadioTransport *transport, const Bytes &chunk) {
    if (transport_ != transport)
        return;
    parser_.parse(chunk, [this, transport](const CIVFrame &frame) {
        // A frame never ends the connection, but stay exact should that change.
        if (transport_ == transport)
            handleFrame(frame);
    });
}

void RadioController::incomingEnded(RadioTransport *transport) {
    if (transport_ != transport)
        return;
    // The status is set before teardown, which doesn't touch it, so the reason stays visible
    // afterwards.
    if (status_.isConnected())
        setStatus(Status::failed(lostText));
    teardown(true);
}

void RadioController::clearCancelProgress() {
    // The check on the text keeps a late open result from clearing a flag that stopReceiveAudio
    // set for its own stop.
    if (activity_ && activity_->startsWith(QStringLiteral("Cancelling"))) {
        setDisconnecting(false);
        setActivity(std::nullopt);
    }
}

void RadioController::disconnect() {
    if (transport_ == nullptr)
        return;
    stopTransmit();
    // The old status is copied because it decides the steps on both sides of the change below.
    const Status before = status_;
    if (before.isConnected())
        sendScopeDataOff();
    setStatus(Status::disconnected());
    teardown(true);
    // These come after teardown, which clears the activity. They last until opened reports on the
    // abandoned transport and calls clearCancelProgress.
    if (before.isConnecting()) {
        setDisconnecting(true);
        setActivity(cancellingText);
    }
}

// Ends the session like disconnect but lets the transport close gracefully, then runs `done`.
// Without a transport `done` runs at once, and it also runs if the controller is destroyed before
// the close completes.
void RadioController::shutdown(std::function<void()> done) {
    if (transport_ == nullptr) {
        if (done)
            done();
        return;
    }
    RadioTransport *transport = transport_;
    stopTransmit();
    if (status_.isConnected())
        sendScopeDataOff();
    setStatus(Status::disconnected());
    // The mark has to be set before teardown retires the transport, or a release pass could free
    // it in the middle of its graceful close.
    if (auto *entry = owned(transport))
        entry->isSayingGoodbye = true;
    teardown(false);

    QPointer<RadioController> self(this);
    transport->closeGracefully([self, transport, done = std::move(done)] {
        if (self) {
            if (auto *entry = self->owned(transport)) {
                entry->isSayingGoodbye = false;
                self->scheduleRelease();
            }
        }
        if (done)
            done();
    });
}

// Ends the session without setting the status, which is left to the caller. `closing` is false
// when the caller closes the transport itself, as shutdown does.
void RadioController::teardown(bool closing) {
    pollTimer_->cancel();
    flushTimer_->cancel();
    for (const auto &connection : receiveConnections_)
        QObject::disconnect(connection);
    receiveConnections_.clear();
    // Frames still waiting belong to this connection and must not reach the next one.
    pendingCommands_.clear();
    recentlySet_.clear();

    finishTransmit();

    RadioTransport *transport = transport_;
    if (closing && transport != nullptr)
        transport->close();
    transport_ = nullptr;
    sessionSettings_ = nullptr;
    retire(transport);

    // Applies a model that was chosen while the session was active.
    if (selectedModel_ != model_)
        setModel(selectedModel_);
    // This must come before stopReceiveAudio, which may set a disconnecting text that has to stay.
    setActivity(std::nullopt);
    networkAudio_.reset();
    stopReceiveAudio();
}

// Returns null for a transport that isn't listed. Use the pointer at once, since adding or
// releasing entries may move it.
RadioController::OwnedTransport *RadioController::owned(RadioTransport *transport) {
    auto found =
        std::find_if(transports_.begin(), transports_.end(),
                     [transport](const auto &entry) { return entry.transport.get() == transport; });
    return found == transports_.end() ? nullptr : &*found;
}

void RadioController::retire(RadioTransport *transport) {
    if (auto *entry = owned(transport)) {
        entry->isRetired = true;
        scheduleRelease();
    }
}

void RadioController::scheduleRelease() {
    // Ended transports and tests are destroyed from the event loop, never inside one of their
    // own signals or completions.
    if (isReleaseScheduled_)
        return;
    // Several requests before the event loop runs share one pass. The queued call is tied to this
    // object, so Qt drops it if the controller is destroyed first.
    isReleaseScheduled_ = true;
    QMetaObject::invokeMethod(this, &RadioController::releaseFinished, Qt::QueuedConnection);
}

void RadioController::releaseFinished() {
    // Cleared first, so a request made while objects are being destroyed below schedules a new
    // pass.
    isReleaseScheduled_ = false;
    spentTimers_.clear();
    // A transport cancelled while opening survives the pass that retire schedules, because
    // isOpening is still set; opened clears that flag and schedules the pass that frees it.
    std::erase_if(transports_, [](const OwnedTransport &entry) {
        return entry.isRetired && !entry.isOpening && !entry.isSayingGoodbye;
    });
    std::erase_if(connectionTests_, [](const auto &test) { return test->isFinished(); });
}

// Tries the settings on a separate transport with no audio buffer, leaving transport_ and the
// status untouched. If the factory fails, `completion` runs before this returns.
void RadioController::testConnection(const AppSettings &settings,
                                     ConnectionTest::Completion completion) {
    auto built = factory_(settings, nullptr, false);
    if (auto *error = std::get_if<TransportError>(&built)) {
        if (completion)
            completion(*error);
        return;
    }
    QPointer<RadioController> self(this);
    auto test = std::make_unique<ConnectionTest>(
        clock_, std::move(std::get<std::unique_ptr<RadioTransport>>(built)), settings.civAddress(),
        [self, completion = std::move(completion)](ConnectionTest::Result result) {
            if (self)
                self->scheduleRelease();
            if (completion)
                completion(std::move(result));
        });
    // The test is stored before it starts, so it has an owner even if it finishes at once. The
    // plain pointer is needed because ownership has moved into the list.
    ConnectionTest *started = test.get();
    connectionTests_.push_back(std::move(test));
    started->start();
}

} // namespace orvane
