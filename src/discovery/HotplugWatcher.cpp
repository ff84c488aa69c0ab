/*
 * Turns device events and finished searches into a list of radios keyed by device node. A search
 * started here is entered in `searches_` under the id the finder returns, and `searched` takes up
 * only results whose id it finds there. A removal marks the searches still asking that node, so
 * that a late answer cannot bring back a radio whose port has gone.
 */
#include "HotplugWatcher.h"

#include <algorithm>
#include <filesystem>

namespace orvane {

namespace {

// Follows links, so that a radio found under a by-id name is stored under the node a removal event
// gives. A path that cannot be resolved is kept as it is.
std::string deviceNode(const std::string &port) {
    std::error_code error;
    const auto node = std::filesystem::canonical(port, error);
    return error ? port : node.string();
}

} // namespace

HotplugWatcher::HotplugWatcher(DeviceMonitor &monitor, RadioFinder &finder, QObject *parent)
    : QObject(parent)
    , finder_(finder) {
    connect(&monitor, &DeviceMonitor::changed, this, &HotplugWatcher::changed);
    connect(&finder, &RadioFinder::finished, this, &HotplugWatcher::searched);
}

void HotplugWatcher::start(const std::vector<std::string> &ports) {
    if (!ports.empty())
        searches_[finder_.find(ports)] = {};
}

std::vector<FoundRadio> HotplugWatcher::radios() const {
    std::vector<FoundRadio> radios;
    for (const auto &[node, radio] : radios_)
        radios.push_back(radio);
    return radios;
}

void HotplugWatcher::changed(const DeviceEvent &event) {
    if (event.kind == DeviceEvent::Kind::soundCard) {
        // Runs for a card that goes as well as one that comes, since either can change a radio's
        // codec.
        if (!radios_.empty())
            searches_[finder_.pair(radios())] = {};
        return;
    }
    const auto node = event.devnode;
    if (event.action == DeviceEvent::Action::added) {
        // The filter and the search get the stable name, while the search's entry keeps the node,
        // which removals are matched against.
        const auto port = stablePortName(event);
        if (!asks_ || asks_(port))
            searches_[finder_.find({port})] = {node};
        return;
    }
    // A port that goes while it is still being asked is forgotten when that search ends.
    for (auto &[id, asked] : searches_) {
        if (asked.node == node)
            asked.gone = true;
    }
    const auto it = std::find_if(radios_.begin(), radios_.end(),
                                 [&](const auto &entry) { return entry.first == node; });
    if (it != radios_.end()) {
        // Copied because erasing ends the entry, and erased before the signal so that a slot
        // calling `radios` no longer sees it.
        const auto radio = it->second;
        radios_.erase(it);
        emit radioLeft(radio);
    }
    auto names = event.links;
    names.insert(names.begin(), node);
    emit portLeft(names);
}

void HotplugWatcher::searched(const SearchResult &result) {
    const auto asked = searches_.find(result.search);
    if (asked == searches_.end())
        return; // someone else's search
    const bool gone = asked->second.gone;
    searches_.erase(asked);
    if (gone)
        return;
    for (const auto &outcome : result.outcomes) {
        if (outcome.kind == ProbeOutcome::Kind::refused)
            emit portRefused(outcome.port, outcome.detail);
    }
    for (const auto &radio : result.radios) {
        const auto node = deviceNode(radio.port);
        const auto it = std::find_if(radios_.begin(), radios_.end(),
                                     [&](const auto &entry) { return entry.first == node; });
        if (it != radios_.end()) {
            // A pairing returns radios already listed; one that comes back unchanged is not
            // announced again.
            if (it->second == radio)
                continue;
            // Replaced in place, so the radio keeps its position in the order found.
            it->second = radio;
        } else {
            radios_.emplace_back(node, radio);
        }
        emit radioArrived(radio);
    }
}

} // namespace orvane
