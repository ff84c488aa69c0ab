/*
 * Gives each serial port the sound input and output of its radio, in two passes. The first ranks
 * the sound devices by how close they sit to the port on the USB tree and takes the best. The
 * second serves ports whose place could not be compared with some sound device, and goes by name.
 * `taken` carries the first pass's choices into the second, so the place pass must finish for all
 * ports first.
 */
#include "UsbPairing.h"

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

// `none` means the places were compared and do not belong together; `unknown` means they could not
// be compared. Only `unknown` opens the way to a choice by name.
enum class Match { none, sameHub, sameDevice, unknown };

Match match(const UsbPlace &a, const UsbPlace &b) {
    UsbDevicePlace x, y;
    // Both places must be given in the same form: a sysfs path and a bus path name the same device
    // with different strings.
    if (!a.sysfsPath.empty() && !b.sysfsPath.empty()) {
        x = usbDeviceInSysfsPath(a.sysfsPath);
        y = usbDeviceInSysfsPath(b.sysfsPath);
    } else if (!a.busPath.empty() && !b.busPath.empty()) {
        x = usbDeviceInBusPath(a.busPath);
        y = usbDeviceInBusPath(b.busPath);
    } else {
        return Match::unknown;
    }
    // Checked before the comparison, or two places off USB would count as the same device, both
    // being empty.
    if (x.device.empty() || y.device.empty())
        return Match::none;
    if (x.device == y.device)
        return Match::sameDevice;
    // An empty hub means a port on the computer itself; two devices plugged in there have nothing
    // in common.
    if (!x.hub.empty() && x.hub == y.hub)
        return Match::sameHub;
    return Match::none;
}

bool looksLikeRadio(const AudioDevice &device) {
    return radioDevice({device}).has_value();
}

} // namespace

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
                // The gap of 2 leaves room for the name bonus: a radio-like name behind the same
                // hub reaches 3, still below 4 for the same device.
                int rank = how == Match::sameDevice ? 4 : how == Match::sameHub ? 2 : 0;
                if (rank > 0 && looksLikeRadio(sounds[s].device))
                    ++rank;
                // Strictly greater, so the first of equals in `sounds` wins. `taken` is not
                // consulted here: two ports of one radio may share a codec.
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
            // The port may be marked for one direction only; what the other found by place stays.
            if (slot)
                continue;
            for (std::size_t s = 0; s < sounds.size(); ++s) {
                // A sound device known to sit elsewhere is not taken by name, even if its name
                // fits.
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
