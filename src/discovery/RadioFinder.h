#pragma once

#include "DeviceTree.h"
#include "FoundRadio.h"
#include "PortProbe.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

/// What one search found, and how every port it tried ended.
struct SearchResult {
    std::uint64_t search = 0;
    std::vector<FoundRadio> radios; ///< in the order the ports were given
    std::vector<ProbeOutcome> outcomes;
};

/// The ports a search tries: those of `listed` (the serial ports there are) that sit on USB, as
/// a supported radio does, then `extra` (ports the user names, such as a pseudo-terminal).
std::vector<std::string> portsToSearch(const DeviceTree &tree,
                                       const std::vector<std::string> &listed,
                                       const std::vector<std::string> &extra);

/// Searches serial ports for radios, each port on a thread of its own so that neither the GUI
/// thread nor a silent port holds the others up, and gives each radio found its codec: the sound
/// device beside its serial port on USB.
///
/// Lives on the GUI thread; its signals come there.
class RadioFinder : public QObject {
    Q_OBJECT

public:
    /// The audio server's devices with their places; `soundDeviceNodes` unless a test says.
    using SoundSource = std::function<std::vector<SoundDeviceNode>()>;

    RadioFinder(const DeviceTree &tree, SoundSource sounds, ProbeOptions options = {},
                QObject *parent = nullptr);
    /// Cancels what still runs and waits for its threads: a few tens of milliseconds.
    ~RadioFinder() override;

    /// Starts a search of `ports` (duplicates, by the device they name, tried once); its number,
    /// which its signals carry. Searches may overlap.
    std::uint64_t find(const std::vector<std::string> &ports);
    /// Gives `radios` their codecs again, without asking the radios anything: for a sound card
    /// that came after its radio's serial port. Reported as a search of no ports.
    std::uint64_t pair(std::vector<FoundRadio> radios);
    /// Ends every running search; each still reports what it found.
    void cancel();
    bool isSearching() const { return !searches_.empty(); }

    const ProbeOptions &options() const { return options_; }

signals:
    /// `port` is being asked at `baudRate`.
    void probing(std::uint64_t search, const QString &port, int baudRate);
    void finished(const orvane::SearchResult &result);

private:
    struct Search;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void run(std::function<void()> work);
    /// On a worker thread: the codec of every radio the search found.
    void pairFound(Search &search);
    void probed(const std::shared_ptr<Search> &search);

    const DeviceTree &tree_;
    SoundSource sounds_;
    ProbeOptions options_;
    std::uint64_t next_ = 1;
    std::vector<std::shared_ptr<Search>> searches_;
    std::vector<Worker> workers_;
};

} // namespace orvane
