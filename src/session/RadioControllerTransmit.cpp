/*
 * Keys the radio for computer audio and makes sure it is unkeyed again. A start runs in
 * asynchronous steps, from microphone permission through building the audio to the transmit
 * command, and the later steps check that the attempt they belong to is still wanted. From then on
 * a two-stage watchdog limits the transmission. Failures and time-outs go through stopTransmit,
 * which unkeys the radio before finishTransmit restores the data mode, closes the gate and stops
 * the audio.
 */
#include "RadioController.h"

#include "settings/AppSettings.h"

#include <mutex>

namespace orvane {

namespace {

constexpr std::uint8_t transmitCommand = 0x1C;
constexpr std::uint8_t transmitOn[] = {0x00, 0x01};
constexpr std::uint8_t transmitOff[] = {0x00, 0x00};

const QString microphoneText = QStringLiteral(
    "Microphone access is off. Allow it in System Settings \u203A Privacy & Security \u203A "
    "Microphone.");
const QString modeText =
    QStringLiteral("Select LSB, USB, AM, or FM before transmitting computer audio.");
const QString noOutputText = QStringLiteral(
    "No radio USB audio output was found to send microphone audio to. Choose the radio's device "
    "in Settings \u203A Audio.");
const QString notKeyedText = QStringLiteral(
    "The radio didn't go into transmit. Check it's on a band and mode where transmitting is "
    "allowed.");

// The number follows transmitLimit, cut to whole minutes: a limit of 90 seconds would read as 1.
QString timeLimitText() {
    const auto minutes =
        std::chrono::duration_cast<std::chrono::minutes>(RadioController::transmitLimit);
    return QStringLiteral("Transmit was turned off automatically after %1 minutes.")
        .arg(minutes.count());
}

} // namespace

/// The microphone path hands its blocks to the transport from the capture thread; the transport
/// is taken out under the lock before it may be destroyed.
struct RadioController::TransmitGate {
    std::mutex lock;
    RadioTransport *transport = nullptr;

    void send(std::span<const std::uint8_t> block) {
        // Held for the whole send, so closeTransmitGate waits for a block in progress and no block
        // can reach the transport once it has returned.
        std::lock_guard guard(lock);
        if (transport != nullptr)
            transport->sendAudio(Bytes(block.begin(), block.end()));
    }
};

void RadioController::startTransmit() {
    if (!status_.isConnected() || isTransmitRequested_ || transport_ == nullptr ||
        !sessionSettings_)
        return;
    // Set before permission is asked for, so a second press is ignored while the answer is
    // pending.
    isTransmitRequested_ = true;
    emit transmitRequestedChanged();
    setTransmitIssue(std::nullopt);

    const std::uint64_t attempt = ++transmitAttempt_;
    QPointer<RadioController> self(this);
    audio_->requestMicrophoneAccess([self, attempt](bool granted) {
        if (self)
            self->transmitPermitted(attempt, granted);
    });
}

void RadioController::transmitPermitted(std::uint64_t attempt, bool granted) {
    // The start belongs to the connection current when it was pressed; a later press restarts.
    const bool isCurrent = attempt == transmitAttempt_;
    if (!granted) {
        if (isCurrent) {
            stopTransmit();
            setTransmitIssue(microphoneText);
        }
        return;
    }
    if (!isCurrent || !isTransmitRequested_ || transport_ == nullptr || !sessionSettings_)
        return;

    // A mode that is not known yet is refused just like one that cannot carry computer audio.
    const auto mode = state_.modeCode ? operatingMode(*state_.modeCode) : std::nullopt;
    if (!mode || !canTransmitComputerAudio(*mode)) {
        stopTransmit();
        setTransmitIssue(modeText);
        return;
    }

    TransmitAudio::Destination destination;
    // On the USB path the gate keeps its null transport, and the audio goes to the output device
    // instead.
    auto gate = std::make_shared<TransmitGate>();
    if (transport_->enablesTransmitAudio()) {
        gate->transport = transport_;
        destination = TransmitAudio::Network{
            [gate](std::span<const std::uint8_t> block) { gate->send(block); }};
    } else {
        const auto output =
            audio_->outputDeviceUID(sessionSettings_->radioAudioDeviceUID().toStdString());
        if (!output) {
            stopTransmit();
            setTransmitIssue(noOutputText);
            return;
        }
        destination = TransmitAudio::UsbOutput{*output};
    }
    // An earlier gate is closed before it is replaced; otherwise audio still holding it could go
    // on sending to the transport.
    closeTransmitGate();
    transmitGate_ = gate;

    // An unknown data mode is remembered as 0, and that is what finishTransmit then restores.
    dataModeBeforeTransmit_ = state_.dataMode.value_or(0);
    if (*dataModeBeforeTransmit_ != 1)
        setDataMode(1);

    QPointer<RadioController> self(this);
    // The copy lets the callback stop finished audio even when the controller is gone by then.
    const auto factory = audio_;
    audio_->buildTransmit(
        sessionSettings_->inputDeviceUID().toStdString(), std::move(destination),
        sessionSettings_->microphoneGainDB(),
        [self, factory, attempt](AudioResult<std::unique_ptr<SessionAudio>> built) {
            if (self)
                self->transmitAudioBuilt(attempt, std::move(built));
            else if (built.ok())
                factory->stop(built.take(), {});
        });
}

void RadioController::transmitAudioBuilt(std::uint64_t attempt,
                                         AudioResult<std::unique_ptr<SessionAudio>> built) {
    // Both tests are needed. A stop clears the request but leaves the number alone; a stop
    // followed by a new press sets the request again but raises the number, so audio built for
    // attempt 3 is turned away once attempt 4 is running.
    const bool isCurrent = attempt == transmitAttempt_ && isTransmitRequested_;
    if (!built.ok()) {
        if (isCurrent) {
            stopTransmit();
            setTransmitIssue(QStringLiteral("Couldn't start transmit audio: ") +
                             QString::fromStdString(built.error().description()));
        }
        return;
    }
    // `transport_` is the start's own: every end of the connection clears the request.
    if (!isCurrent || transport_ == nullptr) {
        audio_->stop(built.take(), {});
        return;
    }
    transmitAudio_ = built.take();
    // Sent only now that the audio exists, so a slow or failed build does not key the radio.
    send(transmitCommand, transmitOn);
    // Set locally, so the poll replies of the next second cannot reset it.
    setLocally({RadioStateField::isTransmitting, 1});
    watchdogToken_ = connectionToken();
    isWatchdogPastStart_ = false;
    transmitWatchdog_->start(clock_.now() + transmitStartLimit);
}

void RadioController::watchdogFired() {
    if (!isTransmitRequested_ || connectionToken() != watchdogToken_)
        return;
    if (!isWatchdogPastStart_) {
        // The flag was set locally at the start, so this check means something only if
        // transmitStartLimit outlasts the time in which apply ignores poll replies for the field.
        if (!state_.isTransmitting) {
            stopTransmit();
            setTransmitIssue(notKeyedText);
            return;
        }
        isWatchdogPastStart_ = true;
        // The time already spent is subtracted, so both stages together last transmitLimit from
        // keying.
        transmitWatchdog_->start(clock_.now() + (transmitLimit - transmitStartLimit));
        return;
    }
    stopTransmit();
    setTransmitIssue(timeLimitText());
}

void RadioController::stopTransmit() {
    if (!isTransmitRequested_)
        return;
    // Cleared first, so finishTransmit does not emit the change a second time.
    isTransmitRequested_ = false;
    emit transmitRequestedChanged();
    // Sent even when the start never keyed, so a refused start always leaves the radio unkeyed.
    send(transmitCommand, transmitOff);
    setLocally({RadioStateField::isTransmitting, 0});
    finishTransmit();
}

// Sends no transmit-off command itself; it also clears a request that is still set when it is
// reached without stopTransmit.
void RadioController::finishTransmit() {
    if (isTransmitRequested_) {
        isTransmitRequested_ = false;
        emit transmitRequestedChanged();
    }
    transmitWatchdog_->cancel();
    if (dataModeBeforeTransmit_) {
        const auto before = *dataModeBeforeTransmit_;
        dataModeBeforeTransmit_.reset();
        // A data mode that is currently unknown also differs from the remembered one, so it is
        // written back too.
        if (state_.dataMode != before)
            setDataMode(before);
    }
    // The gate closes before the audio stops, so blocks captured in between are dropped.
    closeTransmitGate();
    if (transmitAudio_)
        audio_->stop(std::move(transmitAudio_), {});
}

void RadioController::closeTransmitGate() {
    // Moving the pointer out leaves the member null, which makes a repeated call harmless.
    const auto gate = std::move(transmitGate_);
    if (!gate)
        return;
    std::lock_guard guard(gate->lock);
    gate->transport = nullptr;
}

} // namespace orvane
