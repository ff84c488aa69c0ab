#include "TransmitControl.h"

#include "protocol/CIVCommandCodes.h"
#include "protocol/TransmitCoverage.h"
#include "settings/AppSettings.h"
#include "transport/RadioTransport.h"

#include <QPointer>

#include <mutex>
#include <utility>

namespace orvane {

namespace {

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

QString timeLimitText() {
    const auto minutes =
        std::chrono::duration_cast<std::chrono::minutes>(TransmitControl::transmitLimit);
    return QStringLiteral("Transmit was turned off automatically after %1 minutes.")
        .arg(minutes.count());
}

} // namespace

/// The microphone path hands its blocks to the transport from the capture thread; the transport
/// is taken out under the lock before it may be destroyed.
struct TransmitControl::Gate {
    std::mutex lock;
    RadioTransport *transport = nullptr;

    void send(std::span<const std::uint8_t> block) {
        std::lock_guard guard(lock);
        if (transport != nullptr)
            transport->sendAudio(Bytes(block.begin(), block.end()));
    }
};

TransmitControl::TransmitControl(Clock &clock, std::shared_ptr<AudioFactory> audio, Session session,
                                 QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , audio_(std::move(audio))
    , session_(std::move(session))
    , watchdog_(clock.makeTimer([this] { watchdogFired(); }))
    , restTimer_(clock.makeTimer([this] { keyWhenRested(restingAttempt_); })) {}

TransmitControl::~TransmitControl() {
    closeGate();
    // Audio objects block while they stop, so even now they stop off the GUI thread.
    if (audioPath_)
        audio_->stop(std::move(audioPath_), {});
}

void TransmitControl::setRequested(bool isRequested) {
    if (isRequested_ == isRequested)
        return;
    isRequested_ = isRequested;
    emit requestedChanged();
}

void TransmitControl::setIssue(std::optional<QString> text) {
    if (issue_ == text)
        return;
    issue_ = std::move(text);
    emit issueChanged();
}

bool TransmitControl::isCurrent(std::uint64_t attempt) const {
    // Every end of the connection clears the request, so a start still requested belongs to the
    // current connection.
    return attempt == attempt_ && isRequested_ && session_.transport() != nullptr &&
           session_.settings() != nullptr;
}

bool TransmitControl::isInVoiceMode() const {
    const auto modeCode = transmitModeCode(session_.state());
    const auto mode = modeCode && *modeCode >= 0 && *modeCode <= 0xFF
                          ? operatingMode(static_cast<std::uint8_t>(*modeCode))
                          : std::nullopt;
    return mode && canTransmitComputerAudio(*mode);
}

bool TransmitControl::isInKeyedMode() const {
    const auto modeCode = transmitModeCode(session_.state());
    return modeCode == code(OperatingMode::cw) || modeCode == code(OperatingMode::cwR);
}

std::optional<QString> TransmitControl::bandRefusal() const {
    const auto &state = session_.state();
    const auto hertz = transmitFrequency(state);
    const auto model = session_.model();
    // Keying on the selected VFO itself is left to the radio, which refuses out of band and is
    // told apart by the watchdog; split and ∆TX move the key where the operator may not look.
    if (!hertz || hertz == state.frequency || isTransmittable(model, *hertz))
        return std::nullopt;
    return QStringLiteral("%1 MHz is outside the %2's transmit bands. Tune the transmit "
                          "frequency into a band before transmitting.")
        .arg(QString::fromStdString(transmitFrequencyText(session_.state())),
             QString::fromUtf8(rawValue(model).data(),
                               static_cast<qsizetype>(rawValue(model).size())));
}

void TransmitControl::start(Keyer keyer) {
    if (!session_.isConnected() || isRequested_ || session_.transport() == nullptr ||
        session_.settings() == nullptr)
        return;
    awaitsRelease_ = false;
    setRequested(true);
    setIssue(std::nullopt);

    const std::uint64_t attempt = ++attempt_;
    if (const auto refusal = bandRefusal()) {
        stop();
        setIssue(*refusal);
        return;
    }
    // A program keying in CW sends the carrier itself, as through rigctld: no audio path and
    // no data mode, on either link.
    if (keyer == Keyer::program && isInKeyedMode()) {
        closeGate();
        startToken_ = session_.token();
        keyWhenRested(attempt);
        return;
    }
    if (keyer == Keyer::program && !session_.transport()->enablesTransmitAudio()) {
        if (!isInVoiceMode()) {
            stop();
            setIssue(modeText);
            return;
        }
        closeGate();
        switchDataModeOn();
        startToken_ = session_.token();
        keyWhenRested(attempt);
        return;
    }
    QPointer<TransmitControl> self(this);
    audio_->requestMicrophoneAccess([self, attempt](bool granted) {
        if (self)
            self->permitted(attempt, granted);
    });
}

void TransmitControl::permitted(std::uint64_t attempt, bool granted) {
    if (!granted) {
        // Refused, the message stands even when the button was released meanwhile.
        if (attempt == attempt_) {
            stop();
            setIssue(microphoneText);
        }
        return;
    }
    if (!isCurrent(attempt))
        return;

    if (!isInVoiceMode()) {
        stop();
        setIssue(modeText);
        return;
    }

    RadioTransport *transport = session_.transport();
    if (transport->enablesTransmitAudio()) {
        auto gate = std::make_shared<Gate>();
        gate->transport = transport;
        TransmitAudio::Destination destination = TransmitAudio::Network{
            [gate](std::span<const std::uint8_t> block) { gate->send(block); }};
        proceed(attempt, std::move(destination), std::move(gate));
        return;
    }
    // Looking for the device asks the audio system, which may stall: never on the GUI thread.
    QPointer<TransmitControl> self(this);
    audio_->findRadioOutput(session_.settings()->radioAudioDeviceUID().toStdString(),
                            [self, attempt](std::optional<std::string> output) {
                                if (self)
                                    self->outputFound(attempt, std::move(output));
                            });
}

void TransmitControl::outputFound(std::uint64_t attempt, std::optional<std::string> output) {
    if (!isCurrent(attempt))
        return;
    if (!output) {
        stop();
        setIssue(noOutputText);
        return;
    }
    proceed(attempt, TransmitAudio::UsbOutput{*output}, nullptr);
}

void TransmitControl::proceed(std::uint64_t attempt, TransmitAudio::Destination destination,
                              std::shared_ptr<Gate> gate) {
    closeGate();
    gate_ = std::move(gate);
    switchDataModeOn();

    const auto *settings = session_.settings();
    QPointer<TransmitControl> self(this);
    const auto factory = audio_;
    audio_->buildTransmit(
        settings->inputDeviceUID().toStdString(), std::move(destination),
        settings->microphoneGainDB(),
        [self, factory, attempt](AudioResult<std::unique_ptr<SessionAudio>> result) {
            if (self)
                self->built(attempt, std::move(result));
            else if (result.ok())
                factory->stop(result.take(), {});
        });
}

void TransmitControl::built(std::uint64_t attempt,
                            AudioResult<std::unique_ptr<SessionAudio>> result) {
    const bool isStillWanted = attempt == attempt_ && isRequested_;
    if (!result.ok()) {
        if (isStillWanted) {
            stop();
            setIssue(QStringLiteral("Couldn't start transmit audio: ") +
                     QString::fromStdString(result.error().description()));
        }
        return;
    }
    if (!isStillWanted || session_.transport() == nullptr) {
        audio_->stop(result.take(), {});
        return;
    }
    audioPath_ = result.take();
    startToken_ = session_.token();
    keyWhenRested(attempt);
}

void TransmitControl::switchDataModeOn() {
    const auto &state = session_.state();
    // With split on, the audio goes out on the other VFO, whose own data mode carries it.
    isDataModeOnOther_ = state.split.value_or(false);
    dataModeBefore_ = (isDataModeOnOther_ ? state.otherDataMode : state.dataMode).value_or(0);
    if (*dataModeBefore_ != 1)
        (isDataModeOnOther_ ? session_.setOtherDataMode : session_.setDataMode)(1);
}

void TransmitControl::keyWhenRested(std::uint64_t attempt) {
    if (attempt != attempt_ || !isRequested_ || session_.token() != startToken_)
        return;
    if (unkeyedAt_ && clock_.now() < *unkeyedAt_ + rekeyPause) {
        restingAttempt_ = attempt;
        restTimer_->start(*unkeyedAt_ + rekeyPause);
        return;
    }
    keyRadio();
}

void TransmitControl::keyRadio() {
    session_.send(civ::setTransmitting(true));
    isKeySent_ = true;
    isKeyed_ = true;
    // Set locally, so the poll replies of the next second cannot reset it.
    session_.setLocally({RadioStateField::isTransmitting, 1});
    startToken_ = session_.token();
    isWatchdogPastStart_ = false;
    watchdog_->start(clock_.now() + startLimit);
}

void TransmitControl::setConfirmed(bool isConfirmed) {
    if (isConfirmed_ == isConfirmed)
        return;
    isConfirmed_ = isConfirmed;
    emit confirmedChanged();
}

void TransmitControl::endConfirmation() {
    isKeySent_ = false;
    setConfirmed(false);
}

void TransmitControl::radioAnswered(const CIVFrame &frame) {
    if (!isRequested_ || !isKeySent_ || isConfirmed_ || session_.token() != startToken_)
        return;
    if (frame.command == civcode::refused) {
        // The radio answers in the order it was asked, and the data-mode command before the key
        // is one it takes in every voice mode: a refusal before the key took is the key's, as
        // outside a band.
        stop();
        setIssue(notKeyedText);
        return;
    }
    if (frame.command == civcode::transmit && frame.payload.size() == 2 &&
        frame.payload[0] == civcode::transmitState && frame.payload[1] == civcode::on)
        setConfirmed(true);
}

void TransmitControl::watchdogFired() {
    if (!isRequested_ || session_.token() != startToken_)
        return;
    if (!isWatchdogPastStart_) {
        if (!session_.state().isTransmitting) {
            stop();
            awaitsRelease_ = true;
            setIssue(notKeyedText);
            return;
        }
        isWatchdogPastStart_ = true;
        watchdog_->start(clock_.now() + (transmitLimit - startLimit));
        return;
    }
    stop();
    awaitsRelease_ = true;
    setIssue(timeLimitText());
}

void TransmitControl::stop() {
    awaitsRelease_ = false;
    if (!isRequested_)
        return;
    // The confirmation goes first: whoever hears the request end must not see a key that took.
    endConfirmation();
    setRequested(false);
    // Sent even when the start never keyed, so a refused start always leaves the radio unkeyed.
    session_.send(civ::setTransmitting(false));
    if (std::exchange(isKeyed_, false))
        unkeyedAt_ = clock_.now();
    session_.setLocally({RadioStateField::isTransmitting, 0});
    finish();
}

void TransmitControl::finish() {
    endConfirmation();
    setRequested(false);
    watchdog_->cancel();
    restTimer_->cancel();
    // The end of a connection unkeys the radio as well, and a new connection owes no unkey.
    isKeyed_ = false;
    awaitsRelease_ = false;
    if (dataModeBefore_) {
        const auto before = *dataModeBefore_;
        dataModeBefore_.reset();
        const auto &state = session_.state();
        if (isDataModeOnOther_ && state.otherDataMode != before)
            session_.setOtherDataMode(before);
        else if (!isDataModeOnOther_ && state.dataMode != before)
            session_.setDataMode(before);
    }
    closeGate();
    if (audioPath_)
        audio_->stop(std::move(audioPath_), {});
}

void TransmitControl::closeGate() {
    const auto gate = std::move(gate_);
    if (!gate)
        return;
    std::lock_guard guard(gate->lock);
    gate->transport = nullptr;
}

} // namespace orvane
