/*
 * Ties the parts of a simulated transceiver together behind one object that takes bytes and the
 * time and hands whole frames to a sink per link. Bytes go through a parser per link to handle,
 * which logs the frame, lets answer act on the settings, scope and transmitter, and sends the
 * reply back on the same link. Changes by hand go through frontPanel, which reports them on both
 * links. Work that depends on time runs in advance, and nextDeadline tells the caller when to call
 * it next. Meters are stored values, so whatever changes the radio refreshes them afterwards.
 */
#include "SimulatedRadio.h"

#include "CommandDescription.h"
#include "RadioCommands.h"
#include "RadioCoverage.h"
#include "RadioFrame.h"
#include "RadioSettings.h"
#include "ReceiveAudio.h"
#include "SimulatedScope.h"
#include "SimulatedTransmitter.h"

#include "protocol/BCD.h"
#include "protocol/CIVParser.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::sim {

namespace {

// The front end's gain by preamp setting, dB.
constexpr std::array<double, 3> preampGainDb = {0.0, 10.0, 16.0};
// Stations this close to the power-on frequency are the ones the front-panel operator visits.
constexpr std::int64_t retuneReach = 25'000;

// The cast cuts towards zero to whole clock ticks.
Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

// S-meter reading for a level at the receiver: S9 (120) is -73 dBm, 6 dB per S-unit below it
// (S0 at -127 dBm) and 60 dB from S9 to the 241 of S9 + 60 dB.
std::int64_t sMeterReading(double dbm) {
    // The scale has two slopes that meet at -73 dBm: -100 dBm reads 120 - 27 * 120 / 54 = 60, and
    // -43 dBm reads 120 + 30 * 121 / 60 = 180.5, rounded to 181.
    const double reading =
        dbm <= -73.0 ? 120.0 + (dbm + 73.0) * 120.0 / 54.0 : 120.0 + (dbm + 73.0) * 121.0 / 60.0;
    // The clamp keeps the reading on the meter's 0...255 scale: levels under -127 dBm read 0, and
    // from about -6 dBm up the meter stays at 255.
    return std::clamp<std::int64_t>(std::lround(reading), 0, 255);
}

} // namespace

// Everything the radio owns. The parts do not call each other from here: the methods below pass
// state between them, with the settings as the place where the outcome is kept.
struct SimulatedRadio::Impl {
    // The settings may hold the requested frequency to the model's range, so the band and the home
    // frequency are built from the settings' value and not from the option.
    Impl(RadioOptions options, MonotonicTime now)
        : options(options)
        , address(options.civAddress.value_or(defaultCIVAddress(options.model)))
        , settings(options.model, options.initialFrequency)
        , band(options.model, *settings.state().frequency, options.seed)
        , scope(options.model, options.scopeRate)
        , audio(options.seed)
        , scopeNoise(options.seed ^ 0x5C0BEULL)
        , start(now)
        , latest(now)
        , home(*settings.state().frequency) {
        // A period of 0 leaves the deadline empty, and an empty deadline is what advance and
        // nextDeadline take as never.
        if (options.retuneEverySeconds > 0.0)
            nextRetune = now + seconds(options.retuneEverySeconds);
        if (options.scopeStopsAfterSeconds > 0.0)
            scopeStopsAt = now + seconds(options.scopeStopsAfterSeconds);
        // Comes last because it reads the settings, the band, the transmitter and the start time,
        // and gives the first state query real meter values.
        refreshMeters(now);
    }

    // The time base for the band: 0 at construction, so the same seed and the same elapsed time do
    // not depend on the clock's origin.
    double radioSeconds(MonotonicTime now) const {
        return std::chrono::duration<double>(now - start).count();
    }
    // Keeps the largest time seen, so an older time never moves it back. Calls that carry no time
    // of their own use it.
    void noteTime(MonotonicTime now) { latest = std::max(latest, now); }

    // Preamp gain less attenuation: preamp 1 with 20 dB of attenuation gives 10 - 20 = -10 dB. The
    // S meter and the scope both use it, so they move together when either setting changes.
    double frontEndGainDb() const {
        const auto &state = settings.state();
        // Holds the index inside the three-entry gain table.
        const auto preamp = static_cast<std::size_t>(std::clamp<std::int64_t>(*state.preamp, 0, 2));
        return preampGainDb[preamp] - static_cast<double>(*state.attenuator);
    }

    // Works out the S meter, squelch, transmit meters and keyed time for this moment and stores
    // them. Between calls the stored values stand still, so it has to run before a reply that may
    // read them and after a change that may move them.
    void refreshMeters(MonotonicTime now) {
        const auto &state = settings.state();
        double level = SimulatedBand::noiseFloorDbm(*state.frequency);
        if (const auto range = passband(state)) {
            // Only the strongest station in the passband counts. Its power is added to the noise
            // in linear units, since decibels do not add: noise and station both at -120 dBm give
            // about -117 dBm.
            if (const auto strongest = band.strongestIn(*range, radioSeconds(now)))
                level = 10.0 * std::log10(std::pow(10.0, level / 10.0) +
                                          std::pow(10.0, *strongest / 10.0));
        }
        // With split on the transmitter works in the other VFO's mode.
        auto transmitting = state;
        // Only the mode is swapped in this copy; power level and compressor settings stay those of
        // the current state.
        transmitting.modeCode = settings.transmitVfo().modeCode;
        const auto meters = transmitter.meters(transmitting, now);
        const auto sMeter = sMeterReading(level + frontEndGainDb());
        settings.setMeters(sMeter, meters.power, meters.swr, meters.alc);
        // The squelch opens for a signal that lifts the S meter to its level.
        settings.setPanelMeters(sMeter >= *state.squelch, meters.compression);
        counters.transmitSeconds = transmitter.transmitSeconds(now);
    }

    // A link with no sink attached drops the bytes silently, so callers need not check first.
    void send(Link link, Bytes bytes) {
        if (auto &sink = sinks[static_cast<std::size_t>(index(link))])
            sink(std::move(bytes));
    }

    // Takes one whole frame from a link's parser. Frames for another address leave no trace, while
    // each one for this radio is counted and logged before the faults are applied, so the log also
    // holds requests it did not act on.
    void handle(Link link, const CIVFrame &frame, MonotonicTime now) {
        if (frame.to != address)
            return;
        ++counters.framesReceived;
        commandLog.push_back(frame);
        // The test runs left to right, so requests are tallied only when the radio answers at all
        // and N is above 1. With N = 3 the tally reaches 1 and 2 unanswered, and the third request
        // is carried out.
        if (!options.answersCIV ||
            (options.answerEveryNth > 1 && ++heard % options.answerEveryNth != 0)) {
            // The listener still hears of a missed request, with no reply to describe.
            if (traffic)
                traffic(describeExchange(frame, std::nullopt));
            return;
        }
        // Brings the meters up to this moment first, so that a request for a meter reads the
        // current value and not that of the last advance.
        refreshMeters(now);
        RadioParts parts{settings, scope, transmitter, address, events};
        const auto reply = answer(parts, link, frame, now);
        if (traffic)
            traffic(describeExchange(frame, reply));
        // The sender's address becomes the destination, so a reply reaches whichever controller
        // asked, on the link it used.
        send(link, radioFrame(frame.from, address, reply.body));
        ++counters.framesAnswered;
        // The command may have keyed the transmitter or changed the frequency or gain, which the
        // meters have to follow.
        refreshMeters(now);
    }

    // Reports a change nobody asked for: the same body goes to both links, addressed to all
    // listeners.
    void transceive(std::uint8_t command, ByteView payload) {
        Bytes body = {command};
        append(body, payload);
        for (const auto link : {Link::serial, Link::network})
            send(link, radioFrame(broadcastAddress, address, body));
    }

    // Routes one field to its setter, then compares the state before and after to decide what to
    // report. The comparison also catches a field the setter changed along with the requested one.
    bool frontPanel(StateUpdate change, MonotonicTime now) {
        // This is a copy, while the state read after the change is a reference to the live
        // settings. Making this a reference too would compare the state with itself and report
        // nothing.
        const auto before = settings.state();
        bool accepted = false;
        switch (change.field) {
        case RadioStateField::frequency:
            accepted = settings.setFrequency(change.value);
            break;
        case RadioStateField::modeCode:
            // The range is checked before the value is narrowed to a byte; otherwise 256 would
            // wrap to mode code 0.
            accepted = change.value >= 0 && change.value <= 255 &&
                       settings.setMode(static_cast<std::uint8_t>(change.value), std::nullopt);
            break;
        case RadioStateField::filter:
            // The filter is set together with the mode, so the current mode is passed again
            // unchanged.
            accepted = settings.setMode(*before.modeCode, change.value);
            break;
        case RadioStateField::filterWidthIndex:
            accepted = settings.setFilterWidthIndex(change.value);
            break;
        case RadioStateField::dataMode:
            accepted = settings.setDataMode(change.value, std::nullopt);
            break;
        case RadioStateField::powerLevel:
            accepted = settings.setLevel(0x0A, change.value);
            break;
        case RadioStateField::afGain:
            accepted = settings.setLevel(0x01, change.value);
            break;
        case RadioStateField::rfGain:
            accepted = settings.setLevel(0x02, change.value);
            break;
        case RadioStateField::preamp:
            accepted = settings.setPreamp(change.value);
            break;
        case RadioStateField::attenuator:
            accepted = settings.setAttenuator(change.value);
            break;
        case RadioStateField::agc:
            accepted = settings.setAgc(change.value);
            break;
        case RadioStateField::split:
            // The setter gives no verdict, so the change counts as accepted; any value other than
            // 0 means on.
            settings.setSplit(change.value != 0);
            accepted = true;
            break;
        default:
            accepted = panelControl(change);
            if (!accepted) // meters and the transmit state are not front-panel settings
                return false;
            break;
        }
        if (!accepted)
            return false;
        const auto &after = settings.state();
        // Setting the frequency it already has is accepted but sends no report. Five BCD bytes
        // hold ten digits, lowest pair first: 14,200,000 Hz goes out as 00 00 20 14 00.
        if (after.frequency != before.frequency)
            transceive(0x00, bcdLittleEndian(*after.frequency, 5));
        // Mode and filter share one report, so a change of either sends both.
        if (after.modeCode != before.modeCode || after.filter != before.filter)
            transceive(0x01, Bytes{*after.modeCode, static_cast<std::uint8_t>(*after.filter)});
        refreshMeters(now);
        return true;
    }

    // The front panel's levels and switches, changed by hand.
    bool panelControl(StateUpdate change) {
        // Levels and switches are found by their state field in the same tables that hold their
        // command codes, so an entry added there can be set from the panel too.
        for (const auto level : radioLevels) {
            if (levelCode(level).field == change.field)
                return settings.setLevel(levelCode(level).subCommand, change.value);
        }
        for (const auto function : radioFunctions) {
            // A tune is the tuner's own doing, not a setting.
            if (functionCode(function).field == change.field)
                return !(function == RadioFunction::tuner && change.value == 2) &&
                       settings.setFunction(function, change.value);
        }
        return false;
    }

    // The operator visits the stations near the power-on frequency in turn, in the mode that
    // suits each: SSB for speech, CW for carriers and Morse.
    void retune(MonotonicTime now) {
        // Distance is measured from the power-on frequency and not the current one, so the round
        // stays the same however far the radio has been tuned since.
        std::vector<const Station *> nearby;
        for (const auto &station : band.stations()) {
            if (std::abs(station.frequency - home) <= retuneReach)
                nearby.push_back(&station);
        }
        if (nearby.empty()) {
            // With no station in reach the operator moves up 1 kHz on each visit instead, so there
            // is still a change to report.
            frontPanel({RadioStateField::frequency, *settings.state().frequency + 1'000}, now);
            return;
        }
        // The running count modulo the list size visits the stations in a circle: with three of
        // them the order is 0, 1, 2, 0.
        const auto &station = *nearby[retunes++ % nearby.size()];
        OperatingMode mode = OperatingMode::cw;
        if (station.kind == StationKind::voice)
            mode = station.upperSideband ? OperatingMode::usb : OperatingMode::lsb;
        // Both changes go through the front panel path, so controllers hear of them as they would
        // of an operator's.
        frontPanel({RadioStateField::frequency, station.frequency}, now);
        frontPanel({RadioStateField::modeCode, code(mode)}, now);
    }

    // The noise blanker and reduction lower the floor on the scope too, and leave the signals
    // that stand well above it.
    void lowerNoise(const ScopeWindow &window, std::span<double> bins) const {
        // Works on levels at the antenna, before front-end gain, because it compares each bin with
        // the band's own noise floor.
        const double reduction = receiverNoiseReductionDb(settings.state());
        if (reduction <= 0.0)
            return;
        // The first and last bins sit on the window's edges, so there is one step fewer than there
        // are bins: 475 bins over 50 kHz are 50,000 / 474, or about 105 Hz, apart.
        const double spacing =
            static_cast<double>(window.upper - window.lower) / static_cast<double>(bins.size() - 1);
        for (std::size_t i = 0; i < bins.size(); ++i) {
            const auto frequency =
                window.lower + static_cast<std::int64_t>(spacing * static_cast<double>(i));
            const double above = bins[i] - SimulatedBand::noiseFloorDbm(frequency);
            // Bins up to 6 dB above the floor get the full reduction and those from 16 dB up none,
            // with a straight slope between. A bin 11 dB above it under a 10 dB reduction drops by
            // 5 dB.
            bins[i] -= reduction * std::clamp((16.0 - above) / 10.0, 0.0, 1.0);
        }
    }

    // Draws one picture of the band and sends it to each link that takes sweeps, so both links
    // show the same noise.
    void sweep(MonotonicTime now) {
        // Asking for the window can move the fixed edges, so it is asked once and the result used
        // for both the bins and the frame headers.
        const auto window = scope.window(*settings.state().frequency);
        std::vector<double> bins(scope.points());
        band.sweep(window.lower, window.upper, bins, radioSeconds(now), scopeNoise);
        lowerNoise(window, bins);
        const double gain = frontEndGainDb();
        const double spacing =
            static_cast<double>(window.upper - window.lower) / static_cast<double>(bins.size() - 1);
        Bytes amplitudes(bins.size());
        for (std::size_t i = 0; i < bins.size(); ++i) {
            const auto frequency =
                window.lower +
                static_cast<std::int64_t>(std::llround(spacing * static_cast<double>(i)));
            // Bins the model cannot receive are drawn at 0, even where the band has signals. The
            // gain is added only here, after the noise reduction.
            amplitudes[i] =
                receives(options.model, frequency) ? SimulatedScope::amplitude(bins[i] + gain) : 0;
        }
        for (const auto link : {Link::serial, Link::network}) {
            if (!scope.isSending(link) || !sinks[static_cast<std::size_t>(index(link))])
                continue;
            for (auto &frame : scope.frames(link, address, window, amplitudes))
                send(link, std::move(frame));
            ++counters.scopeSweepsSent;
        }
    }

    // Runs what has come due, in an order that matters: transmitter first, then the scope fault,
    // the retune and the sweep, with the meters last so they show the result of all of it.
    void advance(MonotonicTime now) {
        noteTime(now);
        // Has to come before finish, which may release the transmitter and clear the keying start
        // this check needs.
        if (auto event = transmitter.advance(now))
            events.push_back(std::move(*event));
        const auto finished = transmitter.finish(now);
        // Value 2 stands for a running tune; when it ends the tuner is left switched on.
        if (finished.tune)
            settings.setFunction(RadioFunction::tuner, 1);
        // Copies the transmitter's own release into the state that controllers read.
        if (finished.tune || finished.morse)
            settings.setTransmitting(transmitter.isKeyed());
        // The deadline is cleared so that the fault happens and is logged once. It comes before
        // the sweep, so a sweep due at the same moment is not sent.
        if (scopeStopsAt && now >= *scopeStopsAt) {
            scopeStopsAt.reset();
            scope.stopForGood();
            events.push_back("Scope stopped sending (fault)");
        }
        if (nextRetune && now >= *nextRetune) {
            // A visit that falls while the radio is transmitting is skipped, not put off; the next
            // one is a period later.
            if (!transmitter.isKeyed())
                retune(now);
            const auto period = seconds(options.retuneEverySeconds);
            // Keeps the original beat unless a whole period was missed, and so never works off a
            // backlog. With a 10 s period and a visit due at 100 s, running at 103 s gives 110 s,
            // and running at 125 s gives 135 s.
            nextRetune = now - *nextRetune < period ? *nextRetune + period : now + period;
        }
        // At most one sweep per call, after the retune so that it shows the new frequency.
        if (const auto due = scope.nextSweep(); due && *due <= now) {
            sweep(now);
            scope.sweepSent(now);
        }
        refreshMeters(now);
    }

    // The earliest of the pending deadlines, or none when nothing is pending. Anything new that
    // advance does on a timer needs its deadline in this list, or a caller sleeping until the
    // deadline wakes too late.
    std::optional<MonotonicTime> nextDeadline() const {
        std::optional<MonotonicTime> next;
        for (const auto &candidate :
             {transmitter.nextDeadline(), scope.nextSweep(), nextRetune, scopeStopsAt}) {
            if (candidate && (!next || *candidate < *next))
                next = candidate;
        }
        return next;
    }

    RadioOptions options;
    std::uint8_t address;
    // Has to stay declared ahead of the band and the home frequency: members are initialised in
    // declaration order, and both read the settings' frequency.
    RadioSettings settings;
    SimulatedBand band;
    SimulatedScope scope;
    SimulatedTransmitter transmitter;
    ReceiveAudio audio;
    // Its seed is the option's seed mixed with a constant, so it differs from the one given to the
    // band and the audio and still repeats from run to run.
    SeededRandom scopeNoise;
    // Indexed by link; an empty function means nothing is attached.
    std::array<Sink, linkCount> sinks;
    // One per link, so that pieces of frames arriving in turn on both links do not get mixed.
    std::array<CIVParser, linkCount> parsers;
    RadioCounters counters;
    std::vector<CIVFrame> commandLog;
    std::vector<std::string> events;
    std::function<void(const std::string &)> traffic;
    MonotonicTime start;
    MonotonicTime latest;    // the latest time the radio was given
    const std::int64_t home; // the power-on frequency, within the model's range
    // Requests tallied for the every-Nth fault; it stays 0 while that fault is off.
    std::int64_t heard = 0;
    std::size_t retunes = 0;
    std::optional<MonotonicTime> nextRetune;
    std::optional<MonotonicTime> scopeStopsAt;
    std::optional<double> audioSeconds; // radio time of the next receive-audio sample
};

SimulatedRadio::SimulatedRadio(RadioOptions options, MonotonicTime now)
    : impl_(std::make_unique<Impl>(options, now)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
SimulatedRadio::~SimulatedRadio() = default;

void SimulatedRadio::attach(Link link, Sink sink) {
    impl_->sinks[static_cast<std::size_t>(index(link))] = std::move(sink);
}

void SimulatedRadio::detach(Link link) {
    impl_->sinks[static_cast<std::size_t>(index(link))] = nullptr;
    impl_->parsers[static_cast<std::size_t>(index(link))] = CIVParser{};
}

void SimulatedRadio::receive(Link link, ByteView bytes, MonotonicTime now) {
    impl_->noteTime(now);
    // One chunk may complete no frame, one or several, and each is handled at the same time value.
    // The callback holds references to the arguments, so it must not outlive this call.
    impl_->parsers[static_cast<std::size_t>(index(link))].parse(
        bytes, [&](const CIVFrame &frame) { impl_->handle(link, frame, now); });
}

void SimulatedRadio::setTrafficListener(std::function<void(const std::string &)> listener) {
    impl_->traffic = std::move(listener);
}

void SimulatedRadio::advance(MonotonicTime now) {
    impl_->advance(now);
}

std::optional<MonotonicTime> SimulatedRadio::nextDeadline() const {
    return impl_->nextDeadline();
}

bool SimulatedRadio::frontPanel(StateUpdate change, MonotonicTime now) {
    impl_->noteTime(now);
    return impl_->frontPanel(change, now);
}

void SimulatedRadio::renderReceiveAudio(std::span<std::int16_t> out) {
    auto &impl = *impl_;
    const double now = impl.radioSeconds(impl.latest);
    // The audio runs on its own sample clock; after a long gap in the calls it starts again
    // from the radio's time, so that keying heard and keying shown never drift apart.
    if (!impl.audioSeconds || std::abs(*impl.audioSeconds - now) > 1.0)
        impl.audioSeconds = now;
    impl.audio.render(out, impl.settings.state(), impl.band, *impl.audioSeconds,
                      impl.frontEndGainDb());
    *impl.audioSeconds += static_cast<double>(out.size()) / ReceiveAudio::sampleRate;
}

void SimulatedRadio::acceptTransmitAudio(std::span<const std::int16_t> samples) {
    auto &impl = *impl_;
    // Audio arrives without a time, so it is stamped with the latest one the radio was given. That
    // stamp decides when the transmitter takes the audio as gone.
    impl.transmitter.acceptAudio(samples, impl.latest);
    impl.counters.transmitAudioSamples = impl.transmitter.audioSamples();
    impl.counters.transmitAudioPeak = impl.transmitter.audioPeak();
}

std::uint8_t SimulatedRadio::civAddress() const {
    return impl_->address;
}
RadioModel SimulatedRadio::model() const {
    return impl_->options.model;
}
// A reference to the live state, valid as long as the radio; callers who want to compare over time
// need a copy.
const RadioState &SimulatedRadio::state() const {
    return impl_->settings.state();
}
// The transmit seconds in here are as fresh as the last meter refresh, while the other counts
// change as things happen.
const RadioCounters &SimulatedRadio::counters() const {
    return impl_->counters;
}
const std::vector<CIVFrame> &SimulatedRadio::commandLog() const {
    return impl_->commandLog;
}
const std::vector<std::string> &SimulatedRadio::eventLog() const {
    return impl_->events;
}
const std::vector<Station> &SimulatedRadio::stations() const {
    return impl_->band.stations();
}

} // namespace orvane::sim
