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

UsbRadios::UsbRadios(AppSettings &settings, RadioController &radio, MainWindow &window)
    : settings_(settings)
    , tree_(std::make_unique<UdevDeviceTree>())
    , monitor_(std::make_unique<UdevDeviceMonitor>())
    , finder_(std::make_unique<RadioFinder>(*tree_, &soundDeviceNodes))
    , watcher_(std::make_unique<HotplugWatcher>(*monitor_, *finder_)) {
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
    QObject::connect(offers, &RadioOffers::searchWanted, offers, [this] { search(); });
}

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
    const auto setUpDevice =
        setUp.empty() ? std::filesystem::path() : std::filesystem::canonical(setUp, error);
    for (const auto &port : portsToSearch(*tree_, listSerialPorts(), {})) {
        std::error_code other;
        const bool isSetUpOne =
            !setUp.empty() && !error && std::filesystem::canonical(port, other) == setUpDevice;
        if (!isSetUpOne && offers_->wantsToHearOf(port))
            ports.push_back(port);
    }
    watcher_->start(ports);
}

} // namespace orvane::app
