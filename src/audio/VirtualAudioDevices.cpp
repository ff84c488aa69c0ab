#include "VirtualAudioDevices.h"

#include "PulseConnection.h"

#include <optional>

namespace orvane {

namespace {

constexpr const char *receiveFeed = "orvane_receive_feed";
// The session's audio format, so that nothing is resampled on the way.
constexpr const char *format = "rate=48000 channels=1 format=float32le";

std::string sinkArguments(const std::string &name, const std::string &description) {
    return "sink_name=" + name + " " + format + " sink_properties='device.description=\"" +
           description + "\"'";
}

std::optional<std::uint32_t> load(PulseConnection &connection, const char *module,
                                  const std::string &arguments) {
    struct Loaded {
        std::optional<std::uint32_t> index;
    } loaded;
    auto onLoaded = [](pa_context *, std::uint32_t index, void *data) {
        if (index != PA_INVALID_INDEX)
            static_cast<Loaded *>(data)->index = index;
    };
    pa_operation *operation =
        pa_context_load_module(connection.context(), module, arguments.c_str(), onLoaded, &loaded);
    if (operation == nullptr || !connection.await(operation))
        return std::nullopt;
    return loaded.index;
}

std::optional<std::string> defaultSink(PulseConnection &connection) {
    struct Query {
        std::optional<std::string> name;
    } query;
    auto onServer = [](pa_context *, const pa_server_info *info, void *data) {
        if (info != nullptr && info->default_sink_name != nullptr)
            static_cast<Query *>(data)->name = info->default_sink_name;
    };
    pa_operation *operation = pa_context_get_server_info(connection.context(), onServer, &query);
    if (operation == nullptr || !connection.await(operation))
        return std::nullopt;
    return query.name;
}

} // namespace

VirtualAudioDevices::VirtualAudioDevices(std::unique_ptr<PulseConnection> connection)
    : connection_(std::move(connection)) {}

VirtualAudioDevices::~VirtualAudioDevices() {
    unloadAll();
}

void VirtualAudioDevices::unloadAll() {
    PulseConnection::Lock lock(*connection_);
    while (!modules_.empty()) {
        const auto index = modules_.back();
        modules_.pop_back();
        pa_operation *operation =
            pa_context_unload_module(connection_->context(), index, nullptr, nullptr);
        if (operation != nullptr)
            connection_->await(operation);
    }
}

AudioResult<std::unique_ptr<VirtualAudioDevices>>
VirtualAudioDevices::create(const std::string &speaker) {
    auto connection = PulseConnection::connect("Orvane shared devices");
    if (!connection)
        return connection.error();
    std::unique_ptr<VirtualAudioDevices> devices(new VirtualAudioDevices(connection.take()));
    auto &pulse = *devices->connection_;
    std::optional<std::string> failedStage;
    {
        PulseConnection::Lock lock(pulse);
        const auto output = speaker.empty() ? defaultSink(pulse) : std::optional(speaker);
        if (!output || output->empty())
            failedStage = "find the speaker for the shared receive audio";
        const struct {
            const char *module;
            std::string arguments;
        } modules[] = {
            {"module-null-sink", sinkArguments(transmitSink, "Orvane transmit audio")},
            {"module-null-sink", sinkArguments(receiveFeed, "Orvane receive audio feed")},
            {"module-remap-source",
             std::string("source_name=") + receiveSource + " master=" + receiveFeed + ".monitor " +
                 format + " source_properties='device.description=\"Orvane receive audio\"'"},
            {"module-combine-sink",
             std::string("sink_name=") + receiveOutput + " slaves=" + output.value_or("") + "," +
                 receiveFeed + " " + format +
                 " sink_properties='device.description=\"Orvane receiver output\"'"},
        };
        for (const auto &module : modules) {
            if (failedStage)
                break;
            const auto index = load(pulse, module.module, module.arguments);
            if (!index)
                failedStage =
                    std::string("create the shared sound devices (") + module.module + ")";
            else
                devices->modules_.push_back(*index);
        }
        devices->speaker_ = output.value_or("");
        if (!failedStage)
            devices->sharedOutputModule_ = devices->modules_.back();
    }
    if (failedStage) {
        const int status = pulse.lastStatus();
        devices.reset(); // unloads what was loaded
        return AudioPlatformError(*failedStage, status);
    }
    return devices;
}

void VirtualAudioDevices::setSpeakerMuted(bool muted) {
    PulseConnection::Lock lock(*connection_);
    struct Query {
        std::uint32_t speaker = PA_INVALID_INDEX;
        std::uint32_t module = 0;
        std::vector<std::uint32_t> inputs;
    } query;
    query.module = sharedOutputModule_;
    auto onSink = [](pa_context *, const pa_sink_info *info, int eol, void *data) {
        if (eol == 0 && info != nullptr)
            static_cast<Query *>(data)->speaker = info->index;
    };
    pa_operation *operation =
        pa_context_get_sink_info_by_name(connection_->context(), speaker_.c_str(), onSink, &query);
    if (operation == nullptr || !connection_->await(operation) || query.speaker == PA_INVALID_INDEX)
        return;
    // The shared output plays on the speaker through a stream of its own, owned by its module.
    auto onInput = [](pa_context *, const pa_sink_input_info *info, int eol, void *data) {
        auto &found = *static_cast<Query *>(data);
        if (eol == 0 && info != nullptr && info->owner_module == found.module &&
            info->sink == found.speaker)
            found.inputs.push_back(info->index);
    };
    operation = pa_context_get_sink_input_info_list(connection_->context(), onInput, &query);
    if (operation == nullptr || !connection_->await(operation))
        return;
    for (const auto input : query.inputs) {
        operation = pa_context_set_sink_input_mute(connection_->context(), input, muted ? 1 : 0,
                                                   nullptr, nullptr);
        if (operation != nullptr)
            connection_->await(operation);
    }
}

} // namespace orvane
