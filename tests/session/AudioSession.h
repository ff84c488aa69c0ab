#pragma once

// The session with the real audio objects against the radio simulator over either link, with the
// private audio server: a connected controller on virtual time while the radio and the audio run
// on real time, and what the tests play and listen with.

#include "Link.h"
#include "NetworkRadio.h"
#include "RadioSimulator.h"
#include "audio/PulseServer.h"
#include "audio/SignalMeasure.h"
#include "protocol/AudioFormat.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "support/TemporarySettings.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvane::sim {

using namespace std::chrono_literals;

inline std::string linkName(Link link) {
    return link == Link::serial ? "serial" : "network";
}

inline void PrintTo(Link link, std::ostream *out) {
    *out << linkName(link);
}

/// A sine played into a sink without a gap for as long as the object lives: the radio sending
/// its receiver audio, or the operator speaking into the microphone.
class Tone {
public:
    Tone(const std::string &sink, double hz, double amplitude)
        : stream_(open(sink)) {
        writer_ = std::thread([this, hz, amplitude] {
            std::vector<float> block(audioSamplesIn(10));
            std::size_t at = 0;
            int error = 0;
            while (isPlaying_) {
                for (auto &sample : block) {
                    sample =
                        float(amplitude * std::sin(2 * M_PI * hz * double(at) / audioSampleRate));
                    at = (at + 1) %
                         audioSampleRate; // a whole number of periods for a whole number of Hz
                }
                if (pa_simple_write(stream_.get(), block.data(), block.size() * sizeof(float),
                                    &error) < 0)
                    return;
            }
        });
    }

    ~Tone() {
        isPlaying_ = false;
        writer_.join();
    }

private:
    using Stream = std::unique_ptr<pa_simple, void (*)(pa_simple *)>;

    static Stream open(const std::string &sink) {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, audioSampleRate, 1};
        pa_buffer_attr attributes{};
        attributes.maxlength = attributes.prebuf = attributes.minreq = attributes.fragsize =
            static_cast<std::uint32_t>(-1);
        // 100 ms queued: a writer scheduled late on a loaded machine leaves no gap.
        attributes.tlength = 4'800 * sizeof(float);
        int error = 0;
        pa_simple *stream = pa_simple_new(nullptr, "Orvane test", PA_STREAM_PLAYBACK, sink.c_str(),
                                          "tone", &format, nullptr, &attributes, &error);
        if (!stream)
            throw std::runtime_error(std::string("pa_simple_new: ") + pa_strerror(error));
        return {stream, &pa_simple_free};
    }

    Stream stream_;
    std::atomic<bool> isPlaying_{true};
    std::thread writer_;
};

inline std::vector<std::string> fields(const std::string &line) {
    std::vector<std::string> result;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');)
        result.push_back(field);
    return result;
}

/// How many streams record from the source `name`.
inline std::size_t recordersOf(const std::string &name) {
    std::string index;
    std::istringstream sources(testing::pactl("list short sources"));
    for (std::string line; std::getline(sources, line);) {
        if (const auto source = fields(line); source.size() > 1 && source[1] == name)
            index = source[0];
    }
    std::size_t count = 0;
    std::istringstream outputs(testing::pactl("list short source-outputs"));
    for (std::string line; std::getline(outputs, line);) {
        if (const auto output = fields(line); output.size() > 1 && output[1] == index)
            ++count;
    }
    return count;
}

/// Frames as hex, one a line, for failure messages.
inline std::string hex(const std::vector<Bytes> &frames) {
    std::ostringstream out;
    out << std::hex << std::setfill('0');
    for (const auto &frame : frames) {
        for (const auto byte : frame)
            out << std::setw(2) << int(byte) << ' ';
        out << '\n';
    }
    return out.str();
}

inline bool isSilence(const std::vector<float> &samples) {
    return std::all_of(samples.begin(), samples.end(), [](float x) { return x == 0.0f; });
}

/// A simulated IC-7300 on one link, the controller connected to it with the private audio
/// server's devices left to their defaults, and the poll loop's first answers in.
class AudioSession : public ::testing::Test {
protected:
    /// `audio` builds the session's audio objects: the audio system's own unless a test wraps
    /// them.
    explicit AudioSession(std::shared_ptr<AudioFactory> audio = makeAudioFactory())
        : controller(clock, makeTransport, std::move(audio)) {}

    void connectOver(Link link, RadioModel model = RadioModel::ic7300) {
        if (link == Link::serial) {
            SimulatorOptions options;
            options.radio.model = model;
            options.lan = false;
            simulator = std::make_unique<RadioSimulator>(options);
            ASSERT_FALSE(simulator->start());
            settings.setRigModel(model);
            settings.setConnectionType(ConnectionType::usb);
            settings.setSerialPort(simulator->serialPath());
            settings.setBaudRate(115'200);
        } else {
            auto options = networkIC7300();
            options.radio.model = model;
            simulator = std::make_unique<RadioSimulator>(options);
            ASSERT_FALSE(simulator->start());
            useNetworkRadio(settings, *simulator);
        }
        controller.connect(settings);
        ASSERT_TRUE(realTimeUntil([&] { return controller.status().isConnected(); }))
            << controller.status().message().toStdString();
        // The poll loop learns the mode and the data mode.
        ASSERT_TRUE(virtualTimeUntil([&] {
            return controller.state().modeCode.has_value() &&
                   controller.state().dataMode.has_value();
        }));
    }

    void TearDown() override {
        bool done = false;
        controller.shutdown([&] { done = true; });
        realTimeUntil([&] { return done && !controller.isDisconnecting(); });
    }

    /// Runs the event loop, without moving virtual time, until `done` (at most 10 s).
    template <typename Done> bool realTimeUntil(Done done, int milliseconds = 10'000) {
        return testing::spinUntil(done, std::chrono::milliseconds(milliseconds));
    }

    /// Moves virtual time on one poll interval at a time, letting the radio answer in between,
    /// until `done` or `limit` of virtual time. What is still on its way in real time then gets
    /// up to 2 s more (a loaded machine), with virtual time held at the limit.
    template <typename Done> bool virtualTimeUntil(Done done, Duration limit = 10s) {
        passVirtualTime(limit, done);
        return done() || realTimeUntil(done, 2'000);
    }

    /// Moves virtual time on by `total` (or until `done`), one poll interval at a time, letting
    /// the radio answer in between.
    template <typename Done = bool (*)()>
    void passVirtualTime(
        Duration total, Done done = [] { return false; }) {
        testing::passVirtualTime(clock, total, {.step = RadioController::pollInterval}, done);
    }

    /// `seconds` of `source`, recorded while the event loop runs.
    std::vector<float> recorded(const std::string &source, double seconds) {
        auto recording = std::async(std::launch::async, [source, seconds] {
            return testing::record(source, seconds).samples;
        });
        realTimeUntil([&] { return recording.wait_for(0s) == std::future_status::ready; });
        return recording.get();
    }

    /// Half-second stretches of `source` until one is `wanted` (at most 10 s); the last one.
    template <typename Wanted>
    std::vector<float> listenUntil(const std::string &source, Wanted wanted) {
        QElapsedTimer elapsed;
        elapsed.start();
        auto samples = recorded(source, 0.5);
        while (!wanted(samples) && elapsed.elapsed() < 10'000)
            samples = recorded(source, 0.5);
        return samples;
    }

    /// Half a second of the speaker; the first 0.1 s, which may still hold what played before,
    /// left out.
    std::vector<float> heard() {
        auto samples = recorded("speaker.monitor", 0.6);
        return std::vector<float>(samples.begin() + 4'800, samples.end());
    }

    /// Puts the radio in USB with data mode off, as the operator would before talking. The radio
    /// may be there already, so this waits for the data-mode setting itself to arrive.
    void selectUSBVoice() {
        const auto before = settingsReceived().size();
        controller.setMode(OperatingMode::usb);
        controller.setDataMode(0);
        ASSERT_TRUE(virtualTimeUntil([&] {
            const auto state = simulator->snapshot().state;
            return state.modeCode == code(OperatingMode::usb) && state.dataMode == 0 &&
                   settingsReceived().size() > before;
        }));
    }

    /// Keys the transmitter and waits until the radio is transmitting.
    void keyAndWait() {
        controller.startTransmit();
        ASSERT_TRUE(realTimeUntil([&] { return controller.state().isTransmitting; }))
            << controller.transmitIssue().value_or(QString()).toStdString();
        ASSERT_TRUE(
            virtualTimeUntil([&] { return simulator->snapshot().state.isTransmitting; }, 1s));
    }

    /// The keying and data-mode settings the radio received, in order (reads left out).
    std::vector<Bytes> settingsReceived() const {
        std::vector<Bytes> result;
        for (const auto &frame : simulator->snapshot().commandLog) {
            const bool keying =
                frame.command == 0x1C && frame.payload.size() == 2 && frame.payload[0] == 0x00;
            const bool dataMode =
                frame.command == 0x1A && frame.payload.size() == 3 && frame.payload[0] == 0x06;
            if (!keying && !dataMode)
                continue;
            Bytes bytes{frame.command};
            bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
            result.push_back(bytes);
        }
        return result;
    }

    testing::TemporarySettings settings;
    testing::ManualClock clock;
    std::unique_ptr<RadioSimulator> simulator;
    RadioController controller;
};

} // namespace orvane::sim
