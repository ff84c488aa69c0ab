/*
 * Decides which radios on USB the window offers. Arrivals, departures and refusals update the
 * stored lists and flags, and each ends in refresh(), which works the offers out afresh from them,
 * the settings and the link's state, and signals only a real change. Accepting an offer, or an
 * automatic reconnection, writes the radio into the settings and then connects. Ports are compared
 * by the device they lead to, since one device can go by several names.
 */
#include "RadioOffers.h"

#include "settings/AppSettings.h"
#include "ui/settings/FindRadioSection.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace orvane::app {

namespace {

// Follows links, so a by-id name and /dev/ttyUSB0 compare equal when they lead to the same device.
// A name that cannot be resolved, such as one whose device has gone, comes back unchanged and then
// matches only the same spelling.
std::string deviceOf(const std::string &port) {
    std::error_code error;
    const auto device = std::filesystem::canonical(port, error);
    return error ? port : device.string();
}

/// The name a user sees for a port: the device's own ("ttyUSB0") rather than a long by-id name.
QString shortName(const FoundRadio &radio) {
    // A by-id link to /dev/ttyUSB0 shows as "ttyUSB0". A device such as /dev/pts/3 would come down
    // to a bare "3", so the port is shown in full instead.
    const auto device = std::filesystem::path(deviceOf(radio.port));
    const auto name = device.filename().string();
    return QString::fromStdString(name.rfind("tty", 0) == 0 ? name : radio.port);
}

QString modelName(const FoundRadio &radio) {
    return QString::fromStdString(modelText(radio.model));
}

} // namespace

RadioOffers::RadioOffers(AppSettings &settings, Link link, QObject *parent)
    : QObject(parent)
    , settings_(settings)
    , link_(std::move(link)) {}

bool RadioOffers::isSetUp() const {
    return settings_.connectionType() == ConnectionType::usb ? !settings_.serialPort().isEmpty()
                                                             : !settings_.host().isEmpty();
}

bool RadioOffers::isSetUpOne(const FoundRadio &radio) const {
    return settings_.connectionType() == ConnectionType::usb && !settings_.serialPort().isEmpty() &&
           deviceOf(settings_.serialPort().toStdString()) == deviceOf(radio.port);
}

bool RadioOffers::isSetUpOnePresent() const {
    if (settings_.connectionType() == ConnectionType::network)
        return true; // nothing on USB stands in for it
    // The port's existence is enough: a set-up port on which no radio has been reported still
    // counts as present.
    return std::any_of(present_.begin(), present_.end(),
                       [this](const FoundRadio &radio) { return isSetUpOne(radio); }) ||
           QFileInfo::exists(settings_.serialPort());
}

bool RadioOffers::wantsToHearOf(const std::string &port) const {
    // Only the port is filled in, as isSetUpOne() looks at nothing else.
    const FoundRadio candidate{port, std::nullopt, 0, 0, {}, {}, {}};
    return isSetUpOne(candidate) || !isSetUp() || !isSetUpOnePresent();
}

void RadioOffers::radioArrived(const FoundRadio &radio) {
    const auto device = deviceOf(radio.port);
    const auto same = [&](const FoundRadio &each) { return deviceOf(each.port) == device; };
    // A device reported again replaces its earlier entry, so it is never offered twice.
    present_.erase(std::remove_if(present_.begin(), present_.end(), same), present_.end());
    present_.push_back(radio);
    // Only a return after portLeft() counts; the set-up radio's first arrival gets no Reconnect.
    // The flag is used up here, so one unplugging leads to one reconnection or one offer.
    if (isSetUpOne(radio) && setUpOneLeft_) {
        setUpOneLeft_ = false;
        if (settings_.reconnectsWhenPluggedIn() && link_.isIdle())
            connectTo(radio);
        else
            setUpOneBack_ = true;
    }
    refresh();
}

void RadioOffers::radioLeft(const FoundRadio &radio) {
    const auto device = deviceOf(radio.port);
    present_.erase(std::remove_if(present_.begin(), present_.end(),
                                  [&](const FoundRadio &each) {
                                      // The names are compared as well as the devices, because a
                                      // link that is already gone no longer resolves to the device
                                      // it led to.
                                      return each.port == radio.port ||
                                             deviceOf(each.port) == device;
                                  }),
                   present_.end());
    refresh();
}

void RadioOffers::portRefused(const std::string &port, const std::string &why) {
    const auto device = deviceOf(port);
    const auto same = [&](const auto &entry) { return deviceOf(entry.first) == device; };
    refused_.erase(std::remove_if(refused_.begin(), refused_.end(), same), refused_.end());
    refused_.emplace_back(port, why);
    refresh();
}

void RadioOffers::portLeft(const std::vector<std::string> &names) {
    const auto named = [&](const std::string &port) {
        return std::find(names.begin(), names.end(), port) != names.end();
    };
    const auto before = refused_.size();
    refused_.erase(std::remove_if(refused_.begin(), refused_.end(),
                                  [&](const auto &entry) { return named(entry.first); }),
                   refused_.end());
    // Most ports that go were never refused, and then the offers stay as they are.
    if (refused_.size() != before)
        refresh();
    // Its links are gone with it, so the set-up name is looked for among the names it had.
    if (settings_.connectionType() != ConnectionType::usb ||
        std::find(names.begin(), names.end(), settings_.serialPort().toStdString()) == names.end())
        return;
    // From here radioArrived() treats the set-up radio as returning. A Reconnect still on offer
    // from an earlier return is withdrawn.
    setUpOneLeft_ = true;
    setUpOneBack_ = false;
    refresh();
    emit searchWanted();
}

// Builds offers and offered in step: entry i of one belongs to entry i of the other, which
// accept() relies on, so whatever appends to one must append to the other.
void RadioOffers::refresh() {
    QList<RadioOffer> offers;
    std::vector<FoundRadio> offered;
    if (link_.isIdle()) {
        if (!isSetUp() || !isSetUpOnePresent()) {
            for (const auto &radio : present_) {
                offers.append({tr("Found %1 on USB (%2)").arg(modelName(radio), shortName(radio)),
                               tr("Connect")});
                offered.push_back(radio);
            }
            for (const auto &[port, why] : refused_) {
                const FoundRadio onPort{port, std::nullopt, 0, 0, {}, {}, {}};
                // The long form names the whole path; here the port's short name does.
                offers.append(
                    {why.find("dialout") != std::string::npos
                         ? tr("%1 may be a radio, but you may not open it yet: add yourself to "
                              "the dialout group (sudo usermod -aG dialout $USER), then log in "
                              "again.")
                               .arg(shortName(onPort))
                         : QString::fromStdString(why),
                     QString()});
                offered.push_back(FoundRadio{port, std::nullopt, 0, 0, {}, {}, {}});
            }
        } else if (setUpOneBack_) {
            const auto it = std::find_if(present_.begin(), present_.end(),
                                         [this](const FoundRadio &r) { return isSetUpOne(r); });
            if (it != present_.end()) {
                offers.append({tr("%1 is back on USB (%2)").arg(modelName(*it), shortName(*it)),
                               tr("Reconnect")});
                offered.push_back(*it);
            }
        }
    } else {
        setUpOneBack_ = false; // connected again, by whatever way
    }
    // Renewed even when the texts are unchanged, because a radio can come back with, say, another
    // baud rate under the same wording.
    offered_ = std::move(offered);
    if (offers != offers_) {
        offers_ = std::move(offers);
        emit offersChanged();
    }
}

void RadioOffers::accept(int index) {
    // A refused port has an empty action and cannot be accepted. Both lists have the same length,
    // so the one bounds check covers offers_ too.
    if (index < 0 || static_cast<std::size_t>(index) >= offered_.size() ||
        offers_[index].action.isEmpty())
        return;
    connectTo(offered_[static_cast<std::size_t>(index)]);
}

void RadioOffers::connectTo(const FoundRadio &radio) {
    setUpOneBack_ = false;
    // The settings must be written before connecting, since the link connects with them as they
    // stand.
    applyFoundRadio(radio, settings_);
    link_.connect();
    refresh();
}

} // namespace orvane::app
