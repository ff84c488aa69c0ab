#pragma once

#include <memory>

namespace orvane {
class AppSettings;
class HotplugWatcher;
class MainWindow;
class RadioController;
class RadioFinder;
class UdevDeviceMonitor;
class UdevDeviceTree;
} // namespace orvane

namespace orvane::app {

class RadioOffers;

/// The radios on USB while the program runs: udev's device tree and hot-plug monitor, the
/// finder and the watcher over them, and the window's offers to connect, wired to the
/// controller. A radio unplugged while connected ends the connection through its transport, as
/// before; what happens when it comes back is the offers' to say.
class UsbRadios {
public:
    /// All three must outlive this.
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
    std::unique_ptr<UdevDeviceTree> tree_;
    std::unique_ptr<UdevDeviceMonitor> monitor_;
    std::unique_ptr<RadioFinder> finder_;
    std::unique_ptr<HotplugWatcher> watcher_;
    std::unique_ptr<RadioOffers> offers_;
};

} // namespace orvane::app
