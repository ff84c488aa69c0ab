#include "UsbPairing.h"

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

/// "1-2" or "1-2.1.4": a USB device's sysfs name (bus, then its port on each hub down).
bool isUsbDeviceName(std::string_view name) {
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size())
        return false;
    bool lastWasDigit = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            lastWasDigit = true;
        } else if ((c == '-' && i == dash) || (c == '.' && i > dash)) {
            if (!lastWasDigit)
                return false;
            lastWasDigit = false;
        } else {
            return false;
        }
    }
    return lastWasDigit;
}

UsbDevicePlace fromSysfs(std::string path) {
    if (path.rfind("/sys/", 0) == 0)
        path.erase(0, 4);
    std::vector<std::size_t> ends; // where each component ends
    std::vector<std::string_view> names;
    std::size_t start = 0;
    const std::string_view view(path);
    while (start <= view.size()) {
        auto end = view.find('/', start);
        if (end == std::string_view::npos)
            end = view.size();
        names.push_back(view.substr(start, end - start));
        ends.push_back(end);
        start = end + 1;
    }
    for (std::size_t i = names.size(); i-- > 0;) {
        if (!isUsbDeviceName(names[i]))
            continue;
        UsbDevicePlace place{path.substr(0, ends[i]), {}};
        if (i > 0 && isUsbDeviceName(names[i - 1]))
            place.hub = path.substr(0, ends[i - 1]);
        return place;
    }
    return {};
}

UsbDevicePlace fromBusPath(const std::string &path) {
    static constexpr std::string_view marker = "-usb-";
    const auto at = path.rfind(marker);
    if (at == std::string::npos)
        return {};
    const auto portStart = path.find(':', at + marker.size());
    if (portStart == std::string::npos)
        return {};
    const auto portEnd = path.find(':', portStart + 1);
    const auto device = path.substr(0, portEnd);
    if (device.size() == portStart + 1)
        return {};
    UsbDevicePlace place{device, {}};
    const auto lastHop = device.rfind('.');
    if (lastHop != std::string::npos && lastHop > portStart)
        place.hub = device.substr(0, lastHop);
    return place;
}

enum class Match { none, sameHub, sameDevice, unknown };

Match match(const UsbPlace &a, const UsbPlace &b) {
    UsbDevicePlace x, y;
    if (!a.sysfsPath.empty() && !b.sysfsPath.empty()) {
        x = fromSysfs(a.sysfsPath);
        y = fromSysfs(b.sysfsPath);
    } else if (!a.busPath.empty() && !b.busPath.empty()) {
        x = fromBusPath(a.busPath);
        y = fromBusPath(b.busPath);
    } else {
        return Match::unknown;
    }
    if (x.device.empty() || y.device.empty())
        return Match::none;
    if (x.device == y.device)
        return Match::sameDevice;
    if (!x.hub.empty() && x.hub == y.hub)
        return Match::sameHub;
    return Match::none;
}

bool looksLikeRadio(const AudioDevice &device) {
    return radioDevice({device}).has_value();
}

} // namespace

UsbDevicePlace usbDevicePlace(const UsbPlace &place) {
    if (!place.sysfsPath.empty())
        return fromSysfs(place.sysfsPath);
    if (!place.busPath.empty())
        return fromBusPath(place.busPath);
    return {};
}

std::vector<RadioSound> pairSoundDevices(const std::vector<SerialPortNode> &ports,
                                         const std::vector<SoundDeviceNode> &sounds) {
    std::vector<RadioSound> paired(ports.size());
    std::vector<bool> taken(sounds.size(), false);
    std::vector<bool> byName(ports.size(), false);

    for (std::size_t p = 0; p < ports.size(); ++p) {
        for (const auto direction : {AudioDirection::input, AudioDirection::output}) {
            std::optional<std::size_t> best;
            int bestRank = 0;
            bool anyUnknown = false;
            for (std::size_t s = 0; s < sounds.size(); ++s) {
                if (sounds[s].direction != direction)
                    continue;
                const auto how = match(ports[p].place, sounds[s].place);
                if (how == Match::unknown)
                    anyUnknown = true;
                int rank = how == Match::sameDevice ? 4 : how == Match::sameHub ? 2 : 0;
                if (rank > 0 && looksLikeRadio(sounds[s].device))
                    ++rank;
                if (rank > bestRank) {
                    best = s;
                    bestRank = rank;
                }
            }
            auto &slot = direction == AudioDirection::input ? paired[p].input : paired[p].output;
            if (best) {
                slot = sounds[*best].device;
                taken[*best] = true;
            } else if (anyUnknown) {
                byName[p] = true;
            }
        }
    }
    // Without a place to go by, the name rule of a single radio: no better, and no worse.
    for (std::size_t p = 0; p < ports.size(); ++p) {
        if (!byName[p])
            continue;
        for (const auto direction : {AudioDirection::input, AudioDirection::output}) {
            auto &slot = direction == AudioDirection::input ? paired[p].input : paired[p].output;
            if (slot)
                continue;
            for (std::size_t s = 0; s < sounds.size(); ++s) {
                if (!taken[s] && sounds[s].direction == direction &&
                    match(ports[p].place, sounds[s].place) == Match::unknown &&
                    looksLikeRadio(sounds[s].device)) {
                    slot = sounds[s].device;
                    taken[s] = true;
                    break;
                }
            }
        }
    }
    return paired;
}

} // namespace orvane
