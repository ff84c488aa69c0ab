#pragma once

#include "discovery/FoundRadio.h"
#include "ui/window/RadioOfferBanner.h"

#include <QList>
#include <QObject>

#include <functional>
#include <vector>

namespace orvane {
class AppSettings;
}

namespace orvane::app {

/// What the window offers about the radios on USB, from what the hot-plug watcher reports and
/// what the settings have set up:
/// - while connecting or connected, nothing;
/// - with no radio set up, or with the set-up one absent: "Found IC-7300 on USB (ttyUSB0)" with
///   Connect, for each radio found;
/// - when the set-up radio comes back after it was unplugged: Reconnect, or, when the settings
///   ask for that, connecting again by itself.
class RadioOffers : public QObject {
    Q_OBJECT

public:
    /// The connection, as far as the offers need it.
    struct Link {
        /// Neither connecting nor connected.
        std::function<bool()> isIdle;
        /// Connects with the settings as they stand.
        std::function<void()> connect;
    };

    RadioOffers(AppSettings &settings, Link link, QObject *parent = nullptr);

    // From the hot-plug watcher.
    void radioArrived(const FoundRadio &radio);
    void radioLeft(const FoundRadio &radio);
    /// A port that may hold a radio could not be opened: said in the window, with no button, on
    /// the terms a radio found would be offered.
    void portRefused(const std::string &port, const std::string &why);
    /// Any serial port that went, by all its names: the set-up one among them is "unplugged".
    void portLeft(const std::vector<std::string> &names);
    /// The connection's state changed.
    void refresh();

    /// Whether a radio on `port` would be offered or reconnected to, so that it is worth asking:
    /// the set-up one, or any while none is set up or the set-up one is absent.
    bool wantsToHearOf(const std::string &port) const;

    QList<RadioOffer> offers() const { return offers_; }
    /// Sets the radio of offer `index` up and connects to it.
    void accept(int index);

signals:
    void offersChanged();
    /// The set-up radio went: the ports there now are worth asking again.
    void searchWanted();

private:
    bool isSetUp() const;
    bool isSetUpOne(const FoundRadio &radio) const;
    bool isSetUpOnePresent() const;
    void connectTo(const FoundRadio &radio);

    AppSettings &settings_;
    Link link_;
    std::vector<FoundRadio> present_;
    std::vector<std::pair<std::string, std::string>> refused_; ///< port, why
    /// The set-up radio's port went while this run watched.
    bool setUpOneLeft_ = false;
    /// It came back, and it is waiting for the operator's Reconnect.
    bool setUpOneBack_ = false;
    QList<RadioOffer> offers_;
    std::vector<FoundRadio> offered_; ///< the radio of each offer
};

} // namespace orvane::app
