#include "SimulatorSoundDevice.h"

#include "AudioOutputPlayer.h"
#include "AudioQueueInput.h"
#include "AudioRingBuffer.h"
#include "PulseConnection.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace orvane {

namespace {

constexpr const char *prefix = "orvane_simulator_";
// The session's audio format, so that nothing is resampled on the way.
constexpr const char *format = "rate=48000 channels=1 format=float32le";
// How often the pump wakes: short against the jitter buffer's reserve.
constexpr std::chrono::milliseconds period{10};
constexpr std::size_t periodFrames = 480;
// What the sink gathers while the pump is held up, at most; older audio is dropped.
constexpr std::size_t heardLimit = 48'000;

std::string described(const std::string &radioName, const char *what) {
    return "'device.description=\"Orvane radio simulator " + radioName + ": " + what + "\"'";
}

/// The process a module of a simulator's device was loaded for, read from the module's
/// arguments ("sink_name=orvane_simulator_feed_1234 …"); none for any other module.
std::optional<pid_t> simulatorProcess(std::string_view arguments) {
    for (const std::string_view key : {"sink_name=", "source_name="}) {
        const auto at = arguments.find(std::string(key) + prefix);
        if (at == std::string_view::npos)
            continue;
        auto name = arguments.substr(at + key.size() + std::string_view(prefix).size());
        name = name.substr(0, name.find(' '));
        for (const std::string_view side : {"input_", "output_", "feed_"}) {
            if (!name.starts_with(side))
                continue;
            const auto digits = name.substr(side.size());
            pid_t process = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), process);
            if (error == std::errc() && end == digits.data() + digits.size() && process > 0)
                return process;
        }
    }
    return std::nullopt;
}

bool processIsGone(pid_t process) {
    return ::kill(process, 0) != 0 && errno == ESRCH;
}

} // namespace

struct SimulatorSoundDevice::Pump {
    Pump(Render render, Accept accept)
        : render(std::move(render))
        , accept(std::move(accept)) {
        heard.reserve(heardLimit);
    }

    /// Renders the receiver ahead of the source by the buffer's reserve and a little, and hands
    /// the simulator what the sink heard, until told to stop.
    void run() {
        std::vector<float> block(periodFrames);
        std::vector<float> taken;
        taken.reserve(heardLimit);
        // Two periods over the reserve: the source never runs dry between two wake-ups.
        const auto ahead = received.prefill() + 2 * static_cast<std::int64_t>(periodFrames);
        std::unique_lock guard(lock);
        while (!stopping) {
            guard.unlock();
            while (received.count() < ahead) {
                render(block);
                received.write(block);
            }
            {
                const std::lock_guard swap(lock);
                taken.swap(heard);
            }
            if (!taken.empty())
                accept(taken);
            taken.clear();
            guard.lock();
            woken.wait_for(guard, period, [this] { return stopping; });
        }
    }

    /// On the capture's audio thread: a short lock, no allocation within the limit.
    void hear(std::span<const float> samples) {
        const std::lock_guard guard(lock);
        if (heard.size() + samples.size() > heardLimit)
            heard.clear();
        heard.insert(heard.end(), samples.begin(), samples.end());
    }

    void stop() {
        {
            const std::lock_guard guard(lock);
            stopping = true;
        }
        woken.notify_all();
        if (thread.joinable())
            thread.join();
    }

    Render render;
    Accept accept;
    AudioRingBuffer received{audioSampleRate};
    std::mutex lock;
    std::condition_variable woken;
    bool stopping = false;    // guarded by lock
    std::vector<float> heard; // guarded by lock
    std::thread thread;
    std::unique_ptr<AudioOutputPlayer> player;
    std::unique_ptr<AudioQueueInput> capture;
};

SimulatorSoundDevice::Names SimulatorSoundDevice::namesFor(pid_t process) {
    const auto name = [process](const char *side) {
        std::string text(prefix);
        text.append(side).append("_").append(std::to_string(process));
        return text;
    };
    return {name("input"), name("output"), name("feed")};
}

SimulatorSoundDevice::SimulatorSoundDevice(std::unique_ptr<PulseConnection> connection, Names names)
    : connection_(std::move(connection))
    , names_(std::move(names)) {}

SimulatorSoundDevice::~SimulatorSoundDevice() {
    if (pump_) {
        // The streams first, so that nothing calls the pump once it has stopped.
        pump_->player.reset();
        pump_->capture.reset();
        pump_->stop();
    }
    unloadAll();
}

void SimulatorSoundDevice::unloadAll() {
    PulseConnection::Lock lock(*connection_);
    while (!modules_.empty()) {
        connection_->unloadModule(modules_.back());
        modules_.pop_back();
    }
}

int SimulatorSoundDevice::removeLeftovers(PulseConnection &connection) {
    struct Listing {
        std::vector<std::pair<std::uint32_t, std::string>> modules;
    } listing;
    auto onModule = [](pa_context *, const pa_module_info *info, int eol, void *data) {
        if (eol == 0 && info != nullptr && info->argument != nullptr)
            static_cast<Listing *>(data)->modules.emplace_back(info->index, info->argument);
    };
    PulseConnection::Lock lock(connection);
    pa_operation *operation =
        pa_context_get_module_info_list(connection.context(), onModule, &listing);
    if (operation == nullptr || !connection.await(operation))
        return 0;
    // The source stands on the feed's monitor: it goes first, as our own unloading does.
    std::vector<std::uint32_t> gone;
    for (auto it = listing.modules.rbegin(); it != listing.modules.rend(); ++it) {
        const auto process = simulatorProcess(it->second);
        if (process && *process != ::getpid() && processIsGone(*process))
            gone.push_back(it->first);
    }
    for (const auto index : gone)
        connection.unloadModule(index);
    return static_cast<int>(gone.size());
}

AudioResult<std::unique_ptr<SimulatorSoundDevice>>
SimulatorSoundDevice::create(const std::string &radioName, Render render, Accept accept) {
    auto connection = PulseConnection::connect("Orvane radio simulator");
    if (!connection)
        return connection.error();
    std::unique_ptr<SimulatorSoundDevice> device(
        new SimulatorSoundDevice(connection.take(), namesFor(::getpid())));
    auto &pulse = *device->connection_;
    removeLeftovers(pulse);
    const auto &names = device->names_;
    std::optional<std::string> failedStage;
    {
        PulseConnection::Lock lock(pulse);
        const struct {
            const char *module;
            std::string arguments;
        } modules[] = {
            {"module-null-sink", "sink_name=" + names.output + " " + format +
                                     " sink_properties=" + described(radioName, "transmit audio")},
            {"module-null-sink", "sink_name=" + names.feed + " " + format +
                                     " sink_properties=" + described(radioName, "receiver feed")},
            {"module-remap-source",
             "source_name=" + names.input + " master=" + names.feed + ".monitor " + format +
                 " source_properties=" + described(radioName, "receive audio")},
        };
        for (const auto &module : modules) {
            const auto index = pulse.loadModule(module.module, module.arguments);
            if (!index) {
                failedStage =
                    std::string("create the simulator's sound device (") + module.module + ")";
                break;
            }
            device->modules_.push_back(*index);
        }
    }
    const auto failed = [&](const AudioError &error) {
        device.reset(); // unloads what was loaded
        return error;
    };
    if (failedStage)
        return failed(AudioPlatformError(*failedStage, pulse.lastStatus()));

    device->pump_ = std::make_unique<Pump>(std::move(render), std::move(accept));
    auto &pump = *device->pump_;
    auto player = AudioOutputPlayer::create(
        names.feed, audioSampleRate, [&pump](std::span<float> out) { pump.received.read(out); });
    if (!player)
        return failed(player.error());
    pump.player = player.take();
    auto capture = AudioQueueInput::create(names.output + ".monitor", 0.02,
                                           [&pump](std::span<const float> in) { pump.hear(in); });
    if (!capture)
        return failed(capture.error());
    pump.capture = capture.take();
    pump.thread = std::thread([&pump] { pump.run(); });
    // A null sink starts out rendering in blocks of 2 s and takes our streams' wish for low
    // latency only when a block ends; suspended and resumed it starts afresh at that latency,
    // so that the receiver is heard now and not 2 s from now.
    {
        PulseConnection::Lock lock(pulse);
        for (const auto *sink : {&names.feed, &names.output}) {
            for (const int suspend : {1, 0}) {
                pa_operation *operation = pa_context_suspend_sink_by_name(
                    pulse.context(), sink->c_str(), suspend, nullptr, nullptr);
                if (operation != nullptr)
                    pulse.await(operation);
            }
        }
    }
    return device;
}

} // namespace orvane
