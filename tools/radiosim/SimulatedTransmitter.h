#pragma once

#include "SimulatedKeyer.h"

#include "protocol/Clock.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orvane::sim {

/// The transmitter: whether it may key, how long it has been keyed, the audio it is given and
/// the meters it shows while keyed. Meters use the radio's 0...255 scale.
///
/// Output power follows the RF power setting and, in SSB and AM, the transmit audio: peaks at
/// half of full scale or more give the full set power in SSB, no audio gives none (a silent
/// microphone puts nothing on the air). FM keeps a steady carrier at the set power, AM a
/// carrier at a quarter of it that the audio raises; CW keyed from CI-V is key up, with no
/// output (the key or a keyer sends the Morse, not the audio). Audio counts as gone 250 ms after
/// the last samples. The SWR stays at a plausible 1.2:1 while keyed; ALC rises with audio peaks
/// from -10 dBFS to the top of its zone at full scale.
///
/// CI-V text (17) is sent by the keyer: with break-in on it keys the transmitter for the
/// message, the output at the set power while the key is down and none while it is up, and
/// unkeys when the message ends; with break-in off the radio only sounds its sidetone. A tune
/// keys a carrier at a tenth of full power for `tuneLength`, the SWR falling from 3:1 to the
/// steady 1.2:1 as the tuner finds its match. The speech compressor, while on, shows on its
/// meter how far it lifts the speech.
class SimulatedTransmitter {
public:
    /// Keyed for this long without a release, the radio logs it.
    static constexpr Duration longKeying = std::chrono::seconds(180);
    /// How long the tuner takes to find its match.
    static constexpr Duration tuneLength = std::chrono::seconds(2);

    /// Why the radio stays in receive when keyed at this frequency in this mode: a mode it
    /// does not key in from CI-V (only SSB, AM, FM and CW), or outside the model's transmit
    /// bands. None when it may transmit.
    static std::optional<std::string> refusal(RadioModel model, std::int64_t frequency,
                                              std::uint8_t modeCode);

    bool isKeyed() const { return keyedAt_.has_value(); }
    void key(MonotonicTime now);
    void unkey(MonotonicTime now);

    /// 16-bit transmit audio; measured only while keyed.
    void acceptAudio(std::span<const std::int16_t> samples, MonotonicTime now);

    /// Sends a CI-V message; keys the transmitter for it when `breakIn` is on.
    void sendMorse(std::string_view message, std::int64_t wordsPerMinute, bool breakIn,
                   MonotonicTime now);
    /// 17 FF, and an unkey: the keyer drops what it holds.
    void stopMorse(MonotonicTime now);
    bool isSendingMorse(MonotonicTime now) const { return keyer_.isSending(now); }
    /// Keys a tuning carrier for `tuneLength`.
    void startTune(MonotonicTime now);
    bool isTuning() const { return tuneStartedAt_.has_value(); }

    /// What ended by `now` that the radio must show: a message sent (the transmitter unkeyed)
    /// or a tune done.
    struct Finished {
        bool morse = false;
        bool tune = false;
    };
    Finished finish(MonotonicTime now);

    struct Meters {
        std::int64_t power = 0;
        std::int64_t swr = 0;
        std::int64_t alc = 0;
        std::int64_t compression = 0;
    };
    /// All zero in receive.
    Meters meters(const RadioState &state, MonotonicTime now) const;

    /// The long-keying report once it falls due (once per keying), else nothing.
    std::optional<std::string> advance(MonotonicTime now);
    std::optional<MonotonicTime> nextDeadline() const;

    /// Seconds keyed in all, including the current keying up to `now`.
    double transmitSeconds(MonotonicTime now) const;
    std::int64_t audioSamples() const { return audioSamples_; }
    /// Largest |sample| of the transmit audio, 0...1.
    double audioPeak() const { return audioPeak_; }

private:
    SimulatedKeyer keyer_;
    /// The keyer keyed the transmitter and unkeys it when the message ends.
    bool keyedByKeyer_ = false;
    std::optional<MonotonicTime> tuneStartedAt_;
    std::optional<MonotonicTime> keyedAt_;
    bool longKeyingReported_ = false;
    Duration keyedBefore_{};
    // Recent audio: a peak that decays over about 300 ms, as an ALC and a PEP meter follow it.
    double recentPeak_ = 0.0;
    std::optional<MonotonicTime> lastAudio_;
    std::int64_t audioSamples_ = 0;
    double audioPeak_ = 0.0;
};

} // namespace orvane::sim
