#pragma once

#include "discovery/RadioFinder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
class AppSettings;
class DeviceMonitor;
class DeviceTree;
class HotplugWatcher;
class MainWindow;
class RadioController;
} // namespace orvane

namespace orvane::app {

class RadioOffers;

/// The radios on USB while the program runs: udev's device tree and hot-plug monitor, the
/// finder and the watcher over them, and the window's offers to connect, wired to the
/// controller. A radio unplugged while connected ends the connection through its transport, as
/// before; what happens when it comes back is the offers' to say.
class UsbRadios {
public:
    /// What the radios on USB are found through; udev's tree and monitor, the audio server and
    /// the system's serial ports unless a test says.
    struct Devices {
        DeviceMonitor *monitor = nullptr;
        const DeviceTree *tree = nullptr;
        RadioFinder::SoundSource sounds;
        ProbeOptions probe;
        std::function<std::vector<std::string>()> serialPorts;
    };

    /// All three (and what `devices` names) must outlive this.
    UsbRadios(AppSettings &settings, RadioController &radio, MainWindow &window, Devices devices);
    UsbRadios(AppSettings &settings, RadioController &radio, MainWindow &window);
    ~UsbRadios();

    UsbRadios(const UsbRadios &) = delete;
    UsbRadios &operator=(const UsbRadios &) = delete;

    /// Asks the USB serial ports there now, when a radio found would be offered (none is set up,
    /// or the set-up one is absent); never the set-up one itself, which is the operator's to
    /// connect to and which a probe would stand in the way of. Ports that come later are asked
    /// on the same terms, and the set-up one when it comes back.
    void start();

    RadioOffers &offers() { return *offers_; }

private:
    void search();

    AppSettings &settings_;
    std::unique_ptr<DeviceTree> ownTree_;
    std::unique_ptr<DeviceMonitor> ownMonitor_;
    const DeviceTree &tree_;
    DeviceMonitor &monitor_;
    std::function<std::vector<std::string>()> serialPorts_;
    std::unique_ptr<RadioFinder> finder_;
    std::unique_ptr<HotplugWatcher> watcher_;
    std::unique_ptr<RadioOffers> offers_;
};

} // namespace orvane::app
