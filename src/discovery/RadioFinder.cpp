/*
 * Runs port probes and sound pairing on worker threads and reports on the finder's own thread.
 * find gives each distinct port a worker; each stores its outcome in the shared Search, and the
 * one that finishes last pairs the sound devices and queues probed, which emits finished. pair
 * enters at the pairing step with radios already known. searches_ and workers_ have no lock, so
 * find, pair and cancel belong on the finder's thread.
 */
#include "RadioFinder.h"

#include "runtime/HandedOff.h"

#include <QMetaObject>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

namespace orvane {

// id and ports are set before a worker starts and then only read, so they need no lock. After
// find, outcomes[i] belongs to ports[i], and left counts the ports still being probed.
struct RadioFinder::Search {
    std::uint64_t id = 0;
    std::vector<std::string> ports;
    std::atomic<bool> cancelled{false};
    std::mutex mutex; // guards what the port threads fill in
    std::vector<ProbeOutcome> outcomes;
    std::size_t left = 0;
};

namespace {

/// The ports, each device once: the first name given for it stays.
std::vector<std::string> distinctPorts(const std::vector<std::string> &ports) {
    std::vector<std::string> kept;
    std::set<std::string> devices;
    for (const auto &port : ports) {
        std::error_code error;
        auto device = std::filesystem::canonical(port, error);
        // A name that cannot be resolved stands for itself. A link and the /dev/ttyUSB0 it leads
        // to share one key, so only the first is kept.
        const auto key = error ? port : device.string();
        if (devices.insert(key).second)
            kept.push_back(port);
    }
    return kept;
}

} // namespace

std::vector<std::string> portsToSearch(const DeviceTree &tree,
                                       const std::vector<std::string> &listed,
                                       const std::vector<std::string> &extra) {
    std::vector<std::string> ports;
    for (const auto &port : listed) {
        if (!usbDevicePlace(tree.placeOf(port)).device.empty())
            ports.push_back(port);
    }
    ports.insert(ports.end(), extra.begin(), extra.end());
    return distinctPorts(ports);
}

RadioFinder::RadioFinder(const DeviceTree &tree, SoundSource sounds, ProbeOptions options,
                         QObject *parent)
    : QObject(parent)
    , tree_(tree)
    , sounds_(std::move(sounds))
    , options_(std::move(options)) {}

RadioFinder::~RadioFinder() {
    // The workers use this object's members, so they are told to stop and joined before those go.
    // Destroying a thread that was not joined would also end the program.
    cancel();
    for (auto &worker : workers_)
        worker.thread.join();
}

void RadioFinder::run(std::function<void()> work) {
    // Threads that have ended are joined here, so that a long run of searches keeps none.
    for (auto it = workers_.begin(); it != workers_.end();) {
        // done is the last thing a worker sets, so this join waits only for the thread to exit.
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([work = std::move(work), done] {
                            work();
                            done->store(true);
                        }),
                        done});
}

std::uint64_t RadioFinder::find(const std::vector<std::string> &ports) {
    auto search = std::make_shared<Search>();
    search->id = next_++;
    search->ports = distinctPorts(ports);
    // Sized beforehand, so that each worker fills its own place and the outcomes keep the order of
    // the ports.
    search->outcomes.resize(search->ports.size());
    search->left = search->ports.size();
    searches_.push_back(search);

    if (search->ports.empty()) {
        // Reported from the event loop like any other, never from inside this call.
        QMetaObject::invokeMethod(this, HandedOff([this, search] { probed(search); }),
                                  Qt::QueuedConnection);
        return search->id;
    }
    for (std::size_t i = 0; i < search->ports.size(); ++i) {
        run([this, search, i] {
            const auto &port = search->ports[i];
            auto outcome = probePort(port, options_, &search->cancelled, [&](int rate) {
                // Queued to the finder's thread with copies of what it needs. It is posted before
                // this worker lowers `left`, so it is delivered ahead of the search's finished
                // signal.
                QMetaObject::invokeMethod(
                    this,
                    HandedOff([this, id = search->id, port = QString::fromStdString(port), rate] {
                        emit probing(id, port, rate);
                    }),
                    Qt::QueuedConnection);
            });
            {
                std::lock_guard lock(search->mutex);
                search->outcomes[i] = std::move(outcome);
                // With three ports left goes 2, 1, 0, and only the thread that reaches 0 carries
                // on. The lock ends with this block because pairFound takes the same mutex.
                if (--search->left != 0)
                    return;
            }
            // The last port's thread pairs: the audio server may take its time to answer.
            pairFound(*search);
            QMetaObject::invokeMethod(this, HandedOff([this, search] { probed(search); }),
                                      Qt::QueuedConnection);
        });
    }
    return search->id;
}

std::uint64_t RadioFinder::pair(std::vector<FoundRadio> radios) {
    auto search = std::make_shared<Search>();
    search->id = next_++;
    for (auto &radio : radios) {
        // Old codec fields are emptied, so that a radio whose sound device is gone does not keep
        // it.
        radio.soundInput.clear();
        radio.soundOutput.clear();
        radio.soundName.clear();
        // Copied first, because radio is moved from before port is used in the initializer below.
        const auto port = radio.port;
        search->outcomes.push_back({ProbeOutcome::Kind::found, std::move(radio), {}, port});
    }
    searches_.push_back(search);
    run([this, search] {
        pairFound(*search);
        QMetaObject::invokeMethod(this, HandedOff([this, search] { probed(search); }),
                                  Qt::QueuedConnection);
    });
    return search->id;
}

void RadioFinder::pairFound(Search &search) {
    std::vector<SerialPortNode> nodes;
    {
        std::lock_guard lock(search.mutex);
        for (const auto &each : search.outcomes) {
            if (each.radio)
                nodes.push_back({each.radio->port, {}});
        }
    }
    // After a cancel the radios found are still reported, without a codec.
    if (nodes.empty() || search.cancelled)
        return;
    // Places and sound devices are looked up without the lock, since the audio server may be slow.
    for (auto &node : nodes)
        node.place = tree_.placeOf(node.port);
    const auto paired =
        pairSoundDevices(nodes, sounds_ ? sounds_() : std::vector<SoundDeviceNode>{});
    std::lock_guard lock(search.mutex);
    std::size_t n = 0;
    for (auto &each : search.outcomes) {
        if (!each.radio)
            continue;
        // n counts only outcomes with a radio, as the loop that built nodes did: for found,
        // silent, found the third outcome takes paired[1]. This relies on one result per node in
        // the same order.
        const auto &sound = paired[n++];
        if (sound.input) {
            each.radio->soundInput = sound.input->uid;
            each.radio->soundName = sound.input->name;
        }
        if (sound.output) {
            each.radio->soundOutput = sound.output->uid;
            if (each.radio->soundName.empty())
                each.radio->soundName = sound.output->name;
        }
    }
}

void RadioFinder::cancel() {
    for (const auto &search : searches_)
        search->cancelled = true;
}

void RadioFinder::probed(const std::shared_ptr<Search> &search) {
    // Removed before the signal, so a slot that asks isSearching no longer counts this search.
    searches_.erase(std::remove(searches_.begin(), searches_.end(), search), searches_.end());
    SearchResult result;
    result.search = search->id;
    {
        std::lock_guard lock(search->mutex);
        result.outcomes = search->outcomes;
    }
    for (const auto &outcome : result.outcomes) {
        if (outcome.radio)
            result.radios.push_back(*outcome.radio);
    }
    emit finished(result);
}

} // namespace orvane
