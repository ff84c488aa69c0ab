/*
 * Wires USB hot-plug events to the window's offers to connect, and decides which serial ports are
 * searched. The watcher, built over the monitor and the finder, signals arrivals, departures and
 * refusals to the offers; these update the banner, and the choice made there goes back to them.
 * The offers reach the controller only through the two functions of their link, and can ask for
 * another search, which takes the same path as `start`.
 */
#include "UsbRadios.h"

#include "RadioOffers.h"

#include "discovery/HotplugWatcher.h"
#include "discovery/SoundDeviceList.h"
#include "discovery/UdevDeviceTree.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "transport/SerialPortList.h"
#include "ui/window/MainWindow.h"
#include "ui/window/RadioOfferBanner.h"

#include <filesystem>

namespace orvane::app {

namespace {

/// The device given, or one of `Own` made and kept in `own`.
template <typename Own, typename Given, typename Kept>
Given &given(Given *device, std::unique_ptr<Kept> &own) {
    // A device passed in stays the caller's, and `own` stays null.
    if (device)
        return *device;
    own = std::make_unique<Own>();
    return *own;
}

} // namespace

// `ownTree_` and `ownMonitor_` are declared before `tree_` and `monitor_`, so they already exist
// when `given` fills them. In the other order their own initialisation would come afterwards and
// leave the references without a device.
UsbRadios::UsbRadios(AppSettings &settings, RadioController &radio, MainWindow &window,
                     Devices devices)
    : settings_(settings)
    , tree_(given<UdevDeviceTree>(devices.tree, ownTree_))
    , monitor_(given<UdevDeviceMonitor>(devices.monitor, ownMonitor_))
    , serialPorts_(devices.serialPorts ? std::move(devices.serialPorts)
                                       : [] { return listSerialPorts({}); })
    , finder_(std::make_unique<RadioFinder>(
          tree_, devices.sounds ? std::move(devices.sounds) : &soundDeviceNodes,
          std::move(devices.probe)))
    , watcher_(std::make_unique<HotplugWatcher>(monitor_, *finder_)) {
    offers_ = std::make_unique<RadioOffers>(
        settings, RadioOffers::Link{[&radio] { return !radio.status().isActive(); },
                                    [&radio, &settings] { radio.connect(settings); }});
    auto *offers = offers_.get();
    QObject::connect(watcher_.get(), &HotplugWatcher::radioArrived, offers,
                     &RadioOffers::radioArrived);
    QObject::connect(watcher_.get(), &HotplugWatcher::radioLeft, offers, &RadioOffers::radioLeft);
    QObject::connect(watcher_.get(), &HotplugWatcher::portLeft, offers, &RadioOffers::portLeft);
    QObject::connect(watcher_.get(), &HotplugWatcher::portRefused, offers,
                     &RadioOffers::portRefused);
    QObject::connect(&radio, &RadioController::statusChanged, offers, &RadioOffers::refresh);
    auto &banner = window.radioOffers();
    QObject::connect(offers, &RadioOffers::offersChanged, &banner,
                     [offers, &banner] { banner.setOffers(offers->offers()); });
    QObject::connect(&banner, &RadioOfferBanner::chosen, offers, &RadioOffers::accept);
    watcher_->setFilter([offers](const std::string &port) { return offers->wantsToHearOf(port); });
    // The offers are the context object, so this connection ends when the destructor resets them,
    // and `search` is not called through a dead `this`.
    QObject::connect(offers, &RadioOffers::searchWanted, offers, [this] { search(); });
}

UsbRadios::UsbRadios(AppSettings &settings, RadioController &radio, MainWindow &window)
    : UsbRadios(settings, radio, window, Devices{}) {}

UsbRadios::~UsbRadios() {
    // The watcher and the offers listen to the finder and the monitor: they go first.
    offers_.reset();
    watcher_.reset();
    finder_.reset();
}

void UsbRadios::start() {
    search();
}

void UsbRadios::search() {
    std::vector<std::string> ports;
    const auto setUp = settings_.serialPort().toStdString();
    std::error_code error;
    // Links are resolved so that two names of one device compare equal: a set-up
    // /dev/serial/by-id/x that points to /dev/ttyUSB0 excludes the port /dev/ttyUSB0. If the
    // set-up port is absent, `error` is set and no port counts as the set-up one.
    const auto setUpDevice =
        setUp.empty() ? std::filesystem::path() : std::filesystem::canonical(setUp, error);
    for (const auto &port : portsToSearch(tree_, serialPorts_(), {})) {
        std::error_code other;
        // A port that cannot be resolved gives an empty path, which differs from the resolved
        // set-up device.
        const bool isSetUpOne =
            !setUp.empty() && !error && std::filesystem::canonical(port, other) == setUpDevice;
        if (!isSetUpOne && offers_->wantsToHearOf(port))
            ports.push_back(port);
    }
    watcher_->start(ports);
}

} // namespace orvane::app
