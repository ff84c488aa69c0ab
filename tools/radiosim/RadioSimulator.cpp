/*
 * Runs one simulated radio on a thread of its own and passes each call from outside over to that
 * thread. `start` makes the thread, builds the Engine on it and copies the serial path and the
 * ports out. While running, the other calls hand a lambda to `thread_->run` and use its result
 * once it returns, so the Engine needs no locks. `stop` saves a last snapshot, destroys the Engine
 * on its own thread and then ends the thread. A null `thread_` means not running, and each call
 * answers that case without touching the Engine.
 */
#include "RadioSimulator.h"

#include "LanEndpoint.h"
#include "RadioDriver.h"

#include "runtime/QtClock.h"
#include "runtime/TransportThread.h"

#include <algorithm>

namespace orvane::sim {

// Joins the radio driver to its serial and LAN sides. Its callbacks capture `this`, so an Engine
// has to stay at one address, which the `unique_ptr` holding it ensures. Members are built in the
// order they are declared: `events` and the listeners exist before `driver`, whose callbacks use
// them.
struct RadioSimulator::Engine {
    Engine(const SimulatorOptions &options, std::function<void(const std::string &)> listener,
           std::function<void(const CIVFrame &, const RadioState &)> commandListener,
           std::function<void(const std::string &)> trafficListener)
        : clock(options.clockRate)
        , listener(std::move(listener))
        , commandListener(std::move(commandListener))
        , driver(
              options.radio, clock, [this](const std::string &line) { note(line); },
              [this](const CIVFrame &frame) {
                  // The listener may be unset, and calling an empty `std::function` throws.
                  // `this->` reaches the member, since the constructor's parameter of the same
                  // name has been moved from.
                  if (this->commandListener)
                      this->commandListener(frame, driver.radio().state());
              }) {
        // Copied, not moved, because the LAN endpoint below takes the same listener.
        if (trafficListener)
            driver.radio().setTrafficListener(trafficListener);
        if (options.serial) {
            serial = std::make_unique<SerialSide>(
                options.serialLine, clock,
                [this](ByteView frame) { driver.receive(Link::serial, frame); },
                [this](const std::string &line) { note(line); });
            // Bytes go both ways: the serial side hands received frames to the driver, and this
            // callback writes the radio's bytes back to the line.
            driver.radio().attach(Link::serial, [this](Bytes bytes) { serial->write(bytes); });
        }
        if (options.lan) {
            auto network = options.network;
            // Set on a copy, so the caller's options keep their own name.
            network.radioName = QString::fromUtf8(rawValue(options.radio.model));
            endpoint = std::make_unique<LanEndpoint>(driver, trafficListener);
            lan = std::make_unique<LanSide>(*endpoint, clock, network);
        }
    }

    ~Engine() {
        // The LAN side and the serial side go first: nothing may reach the radio once it is
        // being taken apart.
        lan.reset();
        // The LAN side was built on `*endpoint`, so the endpoint goes only after it.
        endpoint.reset();
        // The attached callback writes through `serial`, so it is removed before `serial` is
        // destroyed.
        driver.radio().detach(Link::serial);
        serial.reset();
    }

    void note(const std::string &line) {
        events.push_back(line);
        if (listener)
            listener(line);
    }

    SimulatorSnapshot snapshot() {
        SimulatorSnapshot copy;
        auto &radio = driver.radio();
        copy.state = radio.state();
        copy.radio = radio.counters();
        copy.commandLog = radio.commandLog();
        copy.eventLog = events;
        if (serial) {
            copy.serial = serial->counters();
            copy.serialOpen = serial->isOpen();
        }
        if (lan)
            copy.lan = lan->counters();
        return copy;
    }

    QtClock clock; // first: outlives every timer made from it
    std::function<void(const std::string &)> listener;
    std::function<void(const CIVFrame &, const RadioState &)> commandListener;
    std::vector<std::string> events;
    RadioDriver driver;
    std::unique_ptr<SerialSide> serial;
    std::unique_ptr<LanEndpoint> endpoint;
    std::unique_ptr<LanSide> lan;
};

RadioSimulator::RadioSimulator(SimulatorOptions options)
    : options_(std::move(options)) {}

RadioSimulator::~RadioSimulator() {
    stop();
}

void RadioSimulator::setEventListener(std::function<void(const std::string &)> listener) {
    // Read only when `start` builds an Engine, which gets its own copy; a listener set later waits
    // for the next start.
    listener_ = std::move(listener);
}

void RadioSimulator::setCommandListener(
    std::function<void(const CIVFrame &, const RadioState &)> listener) {
    commandListener_ = std::move(listener);
}

void RadioSimulator::setTrafficListener(std::function<void(const std::string &)> listener) {
    trafficListener_ = std::move(listener);
}

std::optional<QString> RadioSimulator::start() {
    if (thread_)
        return std::nullopt;
    thread_ = std::make_unique<TransportThread>("Orvane.radiosim");
    QString error;
    thread_->run([&] {
        engine_ = std::make_unique<Engine>(options_, listener_, commandListener_, trafficListener_);
        // Resetting here destroys the Engine on its own thread. If the LAN side fails below, the
        // same reset also closes the serial side that had already started.
        if (engine_->serial && !engine_->serial->start(&error)) {
            engine_.reset();
            return;
        }
        if (engine_->lan && !engine_->lan->start(&error)) {
            engine_.reset();
            return;
        }
        if (engine_->serial)
            serialPath_ = engine_->serial->path();
        if (engine_->lan) {
            controlPort_ = engine_->lan->controlPort();
            civPort_ = engine_->lan->civPort();
            audioPort_ = engine_->lan->audioPort();
        }
    });
    // A null engine is the sign that a side failed; dropping the thread makes `isRunning` false
    // again, so `start` can be retried.
    if (!engine_) {
        thread_.reset();
        return error;
    }
    return std::nullopt;
}

void RadioSimulator::stop() {
    if (!thread_)
        return;
    thread_->run([this] {
        // Taken before the reset, since the snapshot reads the live Engine.
        last_ = engine_->snapshot();
        engine_.reset();
    });
    thread_.reset();
}

SimulatorSnapshot RadioSimulator::snapshot() const {
    // Before the first start this is a default snapshot.
    if (!thread_)
        return last_;
    SimulatorSnapshot copy;
    thread_->run([&] { copy = engine_->snapshot(); });
    return copy;
}

bool RadioSimulator::frontPanel(StateUpdate change) {
    if (!thread_)
        return false;
    bool accepted = false;
    thread_->run([&] { accepted = engine_->driver.frontPanel(change); });
    return accepted;
}

void RadioSimulator::renderReceiveAudio(std::span<std::int16_t> out) {
    if (!thread_) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    thread_->run([&] { engine_->driver.radio().renderReceiveAudio(out, Link::serial); });
}

void RadioSimulator::acceptTransmitAudio(std::span<const std::int16_t> samples) {
    if (thread_)
        thread_->run([&] { engine_->driver.radio().acceptTransmitAudio(samples); });
}

} // namespace orvane::sim
