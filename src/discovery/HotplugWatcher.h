#pragma once

#include "DeviceTree.h"
#include "RadioFinder.h"

#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvane {

/// Keeps the list of radios plugged in right now: asks the serial ports that are there at
/// `start` and each serial port on USB that comes later, forgets a radio whose port goes, and
/// pairs the radios again when a sound card comes (a codec may appear after its serial port).
///
/// Lives on the GUI thread with the monitor and the finder.
class HotplugWatcher : public QObject {
    Q_OBJECT

public:
    HotplugWatcher(DeviceMonitor &monitor, RadioFinder &finder, QObject *parent = nullptr);

    /// Asks `ports` (the ports there now) once; radios on ports that come later follow by
    /// themselves.
    void start(const std::vector<std::string> &ports);

    /// The radios plugged in, in the order they were found.
    std::vector<FoundRadio> radios() const;

    /// Which ports that come are asked at all (by their stable name); all until set. A port not
    /// asked is not written to.
    void setFilter(std::function<bool(const std::string &port)> asks) { asks_ = std::move(asks); }

signals:
    /// A radio was found on a port, or a radio's codec changed.
    void radioArrived(const orvane::FoundRadio &radio);
    /// The port of this radio went away.
    void radioLeft(const orvane::FoundRadio &radio);
    /// A port that may hold a radio could not be opened (most often: the user is not yet in the
    /// group that may open serial ports); `why` says so for people.
    void portRefused(const std::string &port, const std::string &why);
    /// A serial port on USB went away, whether a radio was found on it or not: the names it went
    /// by (its device node and its links).
    void portLeft(const std::vector<std::string> &names);

private:
    void changed(const DeviceEvent &event);
    void searched(const SearchResult &result);

    RadioFinder &finder_;
    std::function<bool(const std::string &)> asks_;
    /// Radios by the device node of their port, which is what a removal names for sure.
    std::vector<std::pair<std::string, FoundRadio>> radios_;
    /// A search of ours: the device node it asks (none for the start's and the pairings), and
    /// whether that port went before the search ended.
    struct Asked {
        std::string node;
        bool gone = false;
    };
    std::map<std::uint64_t, Asked> searches_;
};

} // namespace orvane
