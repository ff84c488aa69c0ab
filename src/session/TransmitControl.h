#pragma once

#include "AudioFactory.h"
#include "protocol/CIVCommands.h"
#include "protocol/CIVFrame.h"
#include "protocol/Clock.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class AppSettings;
class RadioTransport;

/// Keys the transmitter with the operator's microphone: the checks before keying (microphone
/// access, a voice mode, somewhere to send the audio), the radio's data mode switched on so it
/// takes its audio from the computer and restored afterwards, the microphone path, the keying
/// commands, and a watchdog that unkeys a radio that did not go into transmit or has been
/// transmitting for `transmitLimit`. Every failure unkeys first, then says why in `issue`.
///
/// Lives on the GUI thread; builds and stops its audio off it through the audio factory.
class TransmitControl : public QObject {
    Q_OBJECT

public:
    /// A keyed radio must report transmitting within this long.
    static constexpr std::chrono::seconds startLimit{2};
    /// Transmission is ended after this long in all.
    static constexpr std::chrono::seconds transmitLimit{180};
    /// The transmit relay rests at least this long between an unkey and the next key, so that a
    /// program keying in a loop changes it at most a few times a second; a key within it waits.
    static constexpr std::chrono::milliseconds rekeyPause{500};

    /// What transmit control needs of the session it belongs to.
    struct Session {
        std::function<bool()> isConnected;
        /// The current connection's token, 0 without one (see `TransportKeeper::token`).
        std::function<std::uint64_t()> token;
        std::function<RadioTransport *()> transport;
        std::function<const AppSettings *()> settings;
        std::function<const RadioState &()> state;
        std::function<void(const CIVCommand &command)> send;
        /// Sets a field as the operator would, so the next second of replies cannot undo it.
        std::function<void(const StateUpdate &update)> setLocally;
        /// The session's own data-mode command, which sends only while connected.
        std::function<void(std::int64_t value)> setDataMode;
        /// The model of the connection, whose transmit bands keying must keep to.
        std::function<RadioModel()> model;
        /// The data mode of the unselected VFO, which keying with split on transmits on.
        std::function<void(std::int64_t value)> setOtherDataMode;
    };

    /// Who keys: the operator with the microphone, or another program that sends its own audio.
    enum class Keyer { operatorMicrophone, program };

    TransmitControl(Clock &clock, std::shared_ptr<AudioFactory> audio, Session session,
                    QObject *parent = nullptr);
    ~TransmitControl() override;

    bool isRequested() const { return isRequested_; }
    /// The key went out and the radio has since reported transmitting.
    bool isConfirmed() const { return isConfirmed_; }
    /// The watchdog ended the last key, and no stop (an unkey, even with nothing keyed) nor a
    /// start of the operator's has come since.
    bool awaitsRelease() const { return awaitsRelease_; }
    const std::optional<QString> &issue() const { return issue_; }
    void clearIssue() { setIssue(std::nullopt); }

    /// The transmit button while not requested: checks, data mode on, microphone path, then keys.
    /// A program's key over a link without transmit audio (USB) has no audio path of ours: the
    /// program plays into the radio's own sound device, so neither the microphone nor that device
    /// is looked for. A program's key in CW sends the carrier alone, with no audio at all.
    void start(Keyer keyer = Keyer::operatorMicrophone);
    /// The transmit button while requested, and every failed check: unkeys, then data mode back.
    void stop();
    /// The clean-up shared by `stop` and the end of a connection: request off, watchdog
    /// cancelled, data mode restored, microphone path stopped. Sends no transmit off.
    void finish();
    /// Closes the microphone path's way into the transport; after this no block of audio
    /// reaches it, from any thread.
    void closeGate();
    /// Every frame the radio sends us, before any rule about stale replies: a report that it
    /// transmits confirms the key, and a refusal before that ends it.
    void radioAnswered(const CIVFrame &frame);

signals:
    void requestedChanged();
    void issueChanged();
    void confirmedChanged();

private:
    struct Gate;

    void setRequested(bool isRequested);
    void setIssue(std::optional<QString> text);
    void permitted(std::uint64_t attempt, bool granted);
    void outputFound(std::uint64_t attempt, std::optional<std::string> output);
    void proceed(std::uint64_t attempt, TransmitAudio::Destination destination,
                 std::shared_ptr<Gate> gate);
    void built(std::uint64_t attempt, AudioResult<std::unique_ptr<SessionAudio>> built);
    /// Whether the mode keying would transmit in carries audio from the computer.
    bool isInVoiceMode() const;
    /// Whether the mode keyed is CW, whose carrier a program's key sends without audio.
    bool isInKeyedMode() const;
    /// Why keying with split or ∆TX would put a signal outside the model's transmit bands, naming
    /// where; none when it would not, while that frequency is unknown, or when it is the selected
    /// VFO's own (the radio refuses that itself).
    std::optional<QString> bandRefusal() const;
    /// Data mode on, as every path does before it keys.
    void switchDataModeOn();
    /// Sends the key and arms the watchdog.
    void keyRadio();
    void setConfirmed(bool isConfirmed);
    /// The request ends: no key is out any more.
    void endConfirmation();
    void watchdogFired();
    /// Sends transmit on once the relay has rested `rekeyPause` since the last unkey.
    void keyWhenRested(std::uint64_t attempt);
    /// Whether the start `attempt` still stands: the last one pressed, not released since, and
    /// its connection still the current one.
    bool isCurrent(std::uint64_t attempt) const;

    Clock &clock_;
    std::shared_ptr<AudioFactory> audio_;
    Session session_;

    bool isRequested_ = false;
    std::optional<QString> issue_;
    std::shared_ptr<Gate> gate_;
    std::unique_ptr<SessionAudio> audioPath_;
    std::optional<std::int64_t> dataModeBefore_;
    /// The data mode was switched on the unselected VFO, the one split transmits on.
    bool isDataModeOnOther_ = false;
    /// Counts starts, so that a start pressed again while an earlier one is under way wins.
    std::uint64_t attempt_ = 0;
    /// The connection the start was pressed on.
    std::uint64_t startToken_ = 0;
    bool isWatchdogPastStart_ = false;
    /// The key command went out for the current request.
    bool isKeySent_ = false;
    bool isConfirmed_ = false;
    bool awaitsRelease_ = false;
    /// Transmit on went out and no transmit off since.
    bool isKeyed_ = false;
    std::optional<MonotonicTime> unkeyedAt_;
    /// The start whose transmit on waits for the relay's rest.
    std::uint64_t restingAttempt_ = 0;
    // Made once and only armed and cancelled: a timer is never destroyed from its own callback.
    std::unique_ptr<Timer> watchdog_;
    std::unique_ptr<Timer> restTimer_;
};

} // namespace orvane
