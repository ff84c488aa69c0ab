/*
 * Lists the audio server's capture and playback devices with their places for pairing.
 * soundDeviceNodes connects, holds the connection's lock and asks for sources, then sinks; the
 * callbacks append to its local vector through the data pointer.
 */
#include "SoundDeviceList.h"

#include "audio/PulseConnection.h"

namespace orvane {

namespace {

template <typename Info>
void add(std::vector<SoundDeviceNode> &nodes, const Info *info, AudioDirection direction) {
    // Checked first, because the node's strings are built from both pointers.
    if (!info->name || !info->description || info->sample_spec.channels == 0)
        return;
    SoundDeviceNode node{{info->name, info->description}, direction, {}};
    // A missing property gives null, and that part of the place stays empty.
    if (const char *path = pa_proplist_gets(info->proplist, "sysfs.path"))
        node.place.sysfsPath = path;
    if (const char *path = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_BUS_PATH))
        node.place.busPath = path;
    nodes.push_back(std::move(node));
}

void onSource(pa_context *, const pa_source_info *info, int eol, void *data) {
    // Monitors echo an output; they are not a radio's receiver.
    if (eol == 0 && info && info->monitor_of_sink == PA_INVALID_INDEX)
        add(*static_cast<std::vector<SoundDeviceNode> *>(data), info, AudioDirection::input);
}

void onSink(pa_context *, const pa_sink_info *info, int eol, void *data) {
    // A nonzero eol marks the end of the list or an error, not a device.
    if (eol == 0 && info)
        add(*static_cast<std::vector<SoundDeviceNode> *>(data), info, AudioDirection::output);
}

} // namespace

std::vector<SoundDeviceNode> soundDeviceNodes() {
    auto connection = PulseConnection::connect("Orvane radio finder");
    if (!connection)
        return {};
    std::vector<SoundDeviceNode> nodes;
    PulseConnection::Lock lock(*connection.value());
    pa_context *context = connection.value()->context();
    // If either request fails, the half already gathered is dropped too.
    if (!connection.value()->await(pa_context_get_source_info_list(context, &onSource, &nodes)) ||
        !connection.value()->await(pa_context_get_sink_info_list(context, &onSink, &nodes)))
        return {};
    return nodes;
}

} // namespace orvane
