#pragma once

// Stand-ins for the computer's device tree, its hot-plug monitor and the audio server's device
// list, for the finder's tests and the windows' that use it.

#include "discovery/DeviceTree.h"
#include "discovery/RadioFinder.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::testing {

/// Places by port, as a snapshot of the device tree gives them.
class SnapshotTree final : public DeviceTree {
public:
    void place(const std::string &port, UsbPlace place) {
        std::lock_guard lock(mutex_);
        places_[port] = std::move(place);
    }
    UsbPlace placeOf(const std::string &port) const override {
        std::lock_guard lock(mutex_);
        const auto it = places_.find(port);
        return it == places_.end() ? UsbPlace{} : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, UsbPlace> places_;
};

/// The audio server's devices, changed by the test as cards come and go.
class SoundTable {
public:
    void set(std::vector<SoundDeviceNode> nodes) {
        std::lock_guard lock(mutex_);
        nodes_ = std::move(nodes);
    }
    RadioFinder::SoundSource source() {
        return [this] {
            std::lock_guard lock(mutex_);
            return nodes_;
        };
    }

private:
    std::mutex mutex_;
    std::vector<SoundDeviceNode> nodes_;
};

class SyntheticMonitor final : public DeviceMonitor {
public:
    void send(DeviceEvent::Action action, DeviceEvent::Kind kind, std::string devnode,
              UsbPlace place = {}) {
        emit changed(DeviceEvent{action, kind, std::move(devnode), {}, std::move(place)});
    }
};

} // namespace orvane::testing
