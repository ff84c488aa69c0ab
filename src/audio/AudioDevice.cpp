/*
 * Turns PulseAudio's sources and sinks into sorted device lists, and resolves a stored device name
 * to a current index, a matching output or a description. A lookup opens a connection, locks it,
 * starts an asynchronous operation and waits for it, while callbacks fill a local variable through
 * their `data` pointer. A failure on the way becomes an empty list or an absent value, not an
 * error. Choosing an output builds on the list: its last resort takes the first radio in sorted
 * order.
 */
#include "AudioDevice.h"

#include "PulseConnection.h"

#include <QString>

#include <algorithm>
#include <array>

namespace orvane {

namespace {

struct DeviceQuery {
    std::vector<AudioDevice> devices;
};

// PulseAudio's words shift by one here: its `name` becomes the stored `uid`, and its `description`
// becomes the `name` shown and sorted by. An entry that lacks either is dropped.
void addDevice(DeviceQuery &query, const char *name, const char *description, int channels) {
    if (name && description && channels > 0)
        query.devices.push_back({name, description});
}

// PulseAudio calls this once for each source with `eol` 0, then once more with a nonzero `eol` and
// no info, so `info` may be read only in the first case.
void onSource(pa_context *, const pa_source_info *info, int eol, void *data) {
    auto &query = *static_cast<DeviceQuery *>(data);
    // Monitors echo an output; they are not something the operator speaks into.
    if (eol == 0 && info && info->monitor_of_sink == PA_INVALID_INDEX)
        addDevice(query, info->name, info->description, info->sample_spec.channels);
}

void onSink(pa_context *, const pa_sink_info *info, int eol, void *data) {
    auto &query = *static_cast<DeviceQuery *>(data);
    if (eol == 0 && info)
        addDevice(query, info->name, info->description, info->sample_spec.channels);
}

std::vector<AudioDevice> listDevices(AudioDirection direction) {
    auto connection = PulseConnection::connect("Orvane device list");
    if (!connection)
        return {};
    DeviceQuery query;
    {
        // The lock is held from starting the operation until the wait ends, since the callbacks
        // write to `query` from the connection's own thread.
        PulseConnection::Lock lock(*connection.value());
        pa_context *context = connection.value()->context();
        pa_operation *operation = direction == AudioDirection::input
                                      ? pa_context_get_source_info_list(context, &onSource, &query)
                                      : pa_context_get_sink_info_list(context, &onSink, &query);
        // A failed wait discards what had arrived, so callers get a whole list or an empty one.
        if (!connection.value()->await(operation))
            return {};
    }
    // The inner block has released the connection by now, so sorting does not hold it up.
    sortDevicesByName(query.devices);
    return query.devices;
}

// Both fields stay absent when the name is unknown; a device without a description still gets its
// index.
struct IndexQuery {
    std::optional<std::uint32_t> index;
    std::optional<std::string> description;
};

void onSourceByName(pa_context *, const pa_source_info *info, int eol, void *data) {
    if (eol == 0 && info) {
        static_cast<IndexQuery *>(data)->index = info->index;
        if (info->description)
            static_cast<IndexQuery *>(data)->description = info->description;
    }
}

void onSinkByName(pa_context *, const pa_sink_info *info, int eol, void *data) {
    if (eol == 0 && info) {
        static_cast<IndexQuery *>(data)->index = info->index;
        if (info->description)
            static_cast<IndexQuery *>(data)->description = info->description;
    }
}

// Looks the name up in one direction; the connection must be locked.
IndexQuery lookUp(PulseConnection &connection, AudioDirection direction, const std::string &name) {
    IndexQuery query;
    pa_context *context = connection.context();
    pa_operation *operation =
        direction == AudioDirection::input
            ? pa_context_get_source_info_by_name(context, name.c_str(), &onSourceByName, &query)
            : pa_context_get_sink_info_by_name(context, name.c_str(), &onSinkByName, &query);
    if (!connection.await(operation))
        return {};
    return query;
}

} // namespace

namespace {

// The order a file browser uses: runs of digits compare by value, the text between them
// case-insensitively in the user's locale. (QCollator's numeric mode is not available in every
// locale, the C locale among them, so the digit runs are handled here.)
int compareNames(const QString &a, const QString &b) {
    // Both names are walked in step, one run of digits or text at a time; the first pair of runs
    // that differs decides.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype iEnd = i, jEnd = j;
            while (iEnd < a.size() && a[iEnd].isDigit())
                ++iEnd;
            while (jEnd < b.size() && b[jEnd].isDigit())
                ++jEnd;
            // Compare by value without overflow: strip leading zeros, then length, then digits.
            QStringView x = QStringView(a).sliced(i, iEnd - i),
                        y = QStringView(b).sliced(j, jEnd - j);
            // One digit is kept, so "000" becomes "0" rather than nothing, and "007" equals "7".
            while (x.size() > 1 && x[0] == u'0')
                x = x.sliced(1);
            while (y.size() > 1 && y[0] == u'0')
                y = y.sliced(1);
            // Without leading zeros the longer run is the larger number: "10" against "9" is 2
            // digits to 1, so 10 sorts after 9. Equal lengths can be compared digit by digit.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (int order = x.compare(y); order != 0)
                return order;
            i = iEnd;
            j = jEnd;
            continue;
        }
        // When just one side is at a digit, its text run is empty, so "2" against "A" compares ""
        // with "a". The other run then has at least one character, so the loop still advances.
        qsizetype iEnd = i, jEnd = j;
        while (iEnd < a.size() && !a[iEnd].isDigit())
            ++iEnd;
        while (jEnd < b.size() && !b[jEnd].isDigit())
            ++jEnd;
        QString x = a.sliced(i, iEnd - i).toCaseFolded(), y = b.sliced(j, jEnd - j).toCaseFolded();
        if (int order = QString::localeAwareCompare(x, y); order != 0)
            return order;
        i = iEnd;
        j = jEnd;
    }
    // One name has run out. The one with something left sorts later: "USB" against "USB2" gives 0
    // - 1 = -1, and two finished names give 0.
    return (a.size() - i > 0) - (b.size() - j > 0);
}

} // namespace

// The sort is stable, so devices whose names compare equal, such as two identical radios, keep the
// order the server listed them in.
void sortDevicesByName(std::vector<AudioDevice> &devices) {
    std::stable_sort(devices.begin(), devices.end(), [](const auto &a, const auto &b) {
        return compareNames(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
}

std::vector<AudioDevice> inputDevices() {
    return listDevices(AudioDirection::input);
}

std::vector<AudioDevice> outputDevices() {
    return listDevices(AudioDirection::output);
}

std::optional<AudioDevice> radioDevice(const std::vector<AudioDevice> &devices) {
    static const std::array<QString, 3> radioNames = {"USB Audio CODEC", "IC-7760", "IC-705"};
    // Devices form the outer loop, so their order decides, not that of `radioNames`: an "IC-705"
    // listed before a "USB Audio CODEC" is the one returned.
    for (const auto &device : devices) {
        QString name = QString::fromStdString(device.name);
        for (const auto &radioName : radioNames) {
            if (name.contains(radioName, Qt::CaseInsensitive))
                return device;
        }
    }
    return std::nullopt;
}

namespace {

/// Where a device belongs: its sound card, by the card's index and its sysfs path.
struct CardOf {
    std::string uid;
    std::uint32_t card = PA_INVALID_INDEX;
    std::string sysfsPath;
};

// A template because source and sink infos are separate types with the same field names. A device
// without the property keeps an empty path, which the matching treats as unknown.
template <typename Info> CardOf cardOf(const Info *info) {
    CardOf card{info->name ? info->name : "", info->card, {}};
    if (const char *path = pa_proplist_gets(info->proplist, "sysfs.path"))
        card.sysfsPath = path;
    return card;
}

void onSourceCard(pa_context *, const pa_source_info *info, int eol, void *data) {
    if (eol == 0 && info)
        *static_cast<std::optional<CardOf> *>(data) = cardOf(info);
}

void onSinkCard(pa_context *, const pa_sink_info *info, int eol, void *data) {
    if (eol == 0 && info)
        static_cast<std::vector<CardOf> *>(data)->push_back(cardOf(info));
}

/// The sink on the same sound card as the source `uid`: a radio's codec has both, and two
/// identical radios have two cards of one name, which the name rule cannot tell apart.
std::optional<std::string> outputBesideInput(const std::string &uid) {
    auto connection = PulseConnection::connect("Orvane device lookup");
    if (!connection)
        return std::nullopt;
    PulseConnection::Lock lock(*connection.value());
    pa_context *context = connection.value()->context();
    std::optional<CardOf> source;
    // `source` is tested after the wait, as the callback fills it during the wait; an unknown name
    // leaves it empty.
    if (!connection.value()->await(
            pa_context_get_source_info_by_name(context, uid.c_str(), &onSourceCard, &source)) ||
        !source)
        return std::nullopt;
    std::vector<CardOf> sinks;
    if (!connection.value()->await(pa_context_get_sink_info_list(context, &onSinkCard, &sinks)))
        return std::nullopt;
    for (const auto &sink : sinks) {
        // An unknown path or card index must not count as a match, or two devices that both lack a
        // card would be paired. Only the source needs the test, since equality then covers the
        // sink.
        if ((!source->sysfsPath.empty() && sink.sysfsPath == source->sysfsPath) ||
            (source->card != PA_INVALID_INDEX && sink.card == source->card))
            return sink.uid;
    }
    return std::nullopt;
}

} // namespace

// Tries the most certain match first and takes a candidate only if it is in `outputs`, so a sink
// that appeared after the list was made is passed over.
std::optional<AudioDevice> outputDevice(const std::string &uid) {
    auto outputs = outputDevices();
    const auto withUID = [&](const std::string &wanted) {
        return std::find_if(outputs.begin(), outputs.end(),
                            [&](const AudioDevice &device) { return device.uid == wanted; });
    };
    if (!uid.empty()) {
        if (auto found = withUID(uid); found != outputs.end())
            return *found;
        if (const auto beside = outputBesideInput(uid)) {
            if (auto found = withUID(*beside); found != outputs.end())
                return *found;
        }
        // A device without a card (the simulator's): the output the server names alike, as
        // ALSA names a card's "alsa_input.usb-…" and "alsa_output.usb-…".
        if (const auto at = uid.find("input"); at != std::string::npos) {
            // Only the first "input" is replaced: "sim.input" becomes "sim.output". A name that
            // already belongs to an output was matched above and does not get here.
            auto partner = uid;
            partner.replace(at, 5, "output");
            if (auto found = withUID(partner); found != outputs.end())
                return *found;
        }
    }
    return radioDevice(outputs);
}

std::optional<AudioDeviceID> deviceID(const std::string &uid) {
    if (uid.empty())
        return std::nullopt;
    auto connection = PulseConnection::connect("Orvane device lookup");
    if (!connection)
        return std::nullopt;
    PulseConnection::Lock lock(*connection.value());
    // A failed request and an unknown name both come back without an index, so either one moves on
    // to the next direction.
    for (auto direction : {AudioDirection::input, AudioDirection::output}) {
        if (auto found = lookUp(*connection.value(), direction, uid); found.index)
            return AudioDeviceID{direction, *found.index};
    }
    return std::nullopt;
}

// Needs two requests: the server info gives only the default device's name, which `lookUp` then
// turns into a description under the same lock.
std::optional<std::string> defaultDeviceName(AudioDirection direction) {
    auto connection = PulseConnection::connect("Orvane default device");
    if (!connection)
        return std::nullopt;
    PulseConnection::Lock lock(*connection.value());
    struct ServerQuery {
        std::optional<std::string> name;
    } server;
    auto onServer = [](pa_context *, const pa_server_info *info, void *data) {
        auto &query = *static_cast<ServerQuery *>(data);
        if (info)
            query.name = info->default_source_name ? info->default_source_name : "";
    };
    auto onServerSink = [](pa_context *, const pa_server_info *info, void *data) {
        auto &query = *static_cast<ServerQuery *>(data);
        if (info)
            query.name = info->default_sink_name ? info->default_sink_name : "";
    };
    // The unary plus turns both lambdas into plain function pointers of one type, which the
    // conditional operator needs. The lambdas can be converted because they capture nothing and
    // reach `server` through `data`.
    pa_operation *operation = pa_context_get_server_info(
        connection.value()->context(),
        direction == AudioDirection::input ? +onServer : +onServerSink, &server);
    if (!connection.value()->await(operation) || !server.name || server.name->empty())
        return std::nullopt;
    // Absent as well when the default device has gone since the first answer, or has no
    // description.
    return lookUp(*connection.value(), direction, *server.name).description;
}

} // namespace orvane
