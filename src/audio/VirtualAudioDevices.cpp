#include "VirtualAudioDevices.h"

#include "PulseConnection.h"
#include "SpeakerVolume.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace orvane {

namespace {

/// Orvane's own: the receiver is played into it, and both the receive device and the speaker
/// take it from its monitor. Its name and description say that it is no device to pick, since
/// the server lists it (and its monitor) to every program.
constexpr const char *receiveFeed = VirtualAudioDevices::receiveOutput;
constexpr const char *receiveFeedDescription = "Orvane internal receive feed (not for use)";
// The session's audio format, so that nothing is resampled on the way.
constexpr const char *format = "rate=48000 channels=1 format=float32le";
/// How far the speaker lags the receive device: enough for a busy machine's server to keep the
/// loop fed, short enough that tuning by ear still feels immediate.
constexpr const char *speakerLatency = "latency_msec=30";

std::string sinkArguments(const std::string &name, const std::string &description) {
    return "sink_name=" + name + " " + format + " sink_properties='device.description=\"" +
           description + "\"'";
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

bool isSink(PulseConnection &connection, const std::string &name) {
    bool found = false;
    auto onSink = [](pa_context *, const pa_sink_info *info, int eol, void *data) {
        if (eol == 0 && info != nullptr)
            *static_cast<bool *>(data) = true;
    };
    pa_operation *operation =
        pa_context_get_sink_info_by_name(connection.context(), name.c_str(), onSink, &found);
    return operation != nullptr && connection.await(operation) && found;
}

/// The speaker to name in a module's arguments: the chosen one if it is a real sink that is not
/// one of ours, otherwise the default. A chosen name comes from the settings file, so it is
/// never trusted to keep to one argument: "spk,orvane_transmit_audio" or "spk sink=…" would
/// have made the receiver play into the transmit device.
std::optional<std::string> speakerFor(PulseConnection &connection, const std::string &chosen) {
    const bool isOurs = chosen == VirtualAudioDevices::transmitSink || chosen == receiveFeed;
    if (VirtualAudioDevices::isPlainDeviceName(chosen) && !isOurs && isSink(connection, chosen))
        return chosen;
    const auto fallback = defaultSink(connection);
    if (fallback && VirtualAudioDevices::isPlainDeviceName(*fallback) &&
        *fallback != VirtualAudioDevices::transmitSink && *fallback != receiveFeed)
        return fallback;
    return std::nullopt;
}

} // namespace

bool VirtualAudioDevices::isPlainDeviceName(std::string_view name) {
    // The characters the sound server allows in a device's name; none of them can end an
    // argument or start a quote.
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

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
        connection_->unloadModule(index);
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
        const auto output = speakerFor(pulse, speaker);
        if (!output)
            failedStage = "find the speaker for the shared receive audio";
        const std::string feedMonitor = std::string(receiveFeed) + ".monitor";
        // Two devices for other programs and one feed of our own; no other sink, so that the
        // lists other programs offer hold what they should pick and little else.
        const struct {
            const char *module;
            std::string arguments;
        } modules[] = {
            {"module-null-sink", sinkArguments(transmitSink, "Orvane transmit audio")},
            {"module-null-sink", sinkArguments(receiveFeed, receiveFeedDescription)},
            {"module-remap-source",
             std::string("source_name=") + receiveSource + " master=" + feedMonitor + " " + format +
                 " source_properties='device.description=\"Orvane receive audio\"'"},
            {"module-loopback", "source=" + feedMonitor + " sink=" + output.value_or("") + " " +
                                    format + " " + speakerLatency +
                                    " source_dont_move=true sink_dont_move=true" +
                                    " sink_input_properties='media.name=\"Orvane receiver\"'" +
                                    " source_output_properties='media.name=\"Orvane receiver\"'"},
        };
        for (const auto &module : modules) {
            if (failedStage)
                break;
            const auto index = pulse.loadModule(module.module, module.arguments);
            if (!index)
                failedStage =
                    std::string("create the shared sound devices (") + module.module + ")";
            else
                devices->modules_.push_back(*index);
        }
        if (!failedStage)
            devices->speakerModule_ = devices->modules_.back();
    }
    if (failedStage) {
        const int status = pulse.lastStatus();
        devices.reset(); // unloads what was loaded
        return AudioPlatformError(*failedStage, status);
    }
    return devices;
}

void VirtualAudioDevices::onSpeakerStreams(
    const std::function<void(std::uint32_t, std::uint8_t)> &change) {
    PulseConnection::Lock lock(*connection_);
    struct Query {
        std::uint32_t module = 0;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> inputs;
    } query;
    query.module = speakerModule_;
    // The speaker hears the feed through the loopback's own stream, owned by its module.
    auto onInput = [](pa_context *, const pa_sink_input_info *info, int eol, void *data) {
        auto &found = *static_cast<Query *>(data);
        if (eol == 0 && info != nullptr && info->owner_module == found.module)
            found.inputs.emplace_back(info->index, info->volume.channels);
    };
    pa_operation *operation =
        pa_context_get_sink_input_info_list(connection_->context(), onInput, &query);
    if (operation == nullptr || !connection_->await(operation))
        return;
    for (const auto &[input, channels] : query.inputs)
        change(input, channels);
}

void VirtualAudioDevices::setSpeakerMuted(bool muted) {
    onSpeakerStreams([&](std::uint32_t input, std::uint8_t) {
        pa_operation *operation = pa_context_set_sink_input_mute(connection_->context(), input,
                                                                 muted ? 1 : 0, nullptr, nullptr);
        if (operation != nullptr)
            connection_->await(operation);
    });
}

void VirtualAudioDevices::setSpeakerVolume(int percent) {
    onSpeakerStreams([&](std::uint32_t input, std::uint8_t channels) {
        pa_cvolume volume;
        pa_cvolume_set(&volume, std::max<std::uint8_t>(channels, 1),
                       pa_sw_volume_from_linear(speakerGain(percent)));
        pa_operation *operation = pa_context_set_sink_input_volume(connection_->context(), input,
                                                                   &volume, nullptr, nullptr);
        if (operation != nullptr)
            connection_->await(operation);
    });
}

} // namespace orvane
