#include "NetworkAudioSharing.h"

#include "SharingAudioFactory.h"
#include "audio/VirtualAudioDevices.h"
#include "runtime/HandedOff.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

namespace orvane {

namespace {

/// Runs `work` on the thread pool; the future is ready once it has returned.
///
/// Started with QThreadPool::start, not QtConcurrent::run: QtConcurrent keeps the task in an
/// object of its own whose fields ThreadSanitizer sees written here and read on the pool
/// thread, with the pool's locks (inside Qt) between them out of its sight; and a QFuture's
/// wait ends on Qt's locks too, so what the work did would look unordered with what follows
/// the wait. A standard promise orders both ends where ThreadSanitizer sees it.
std::shared_future<void> offThread(std::function<void()> work) {
    // Shared so that the pool's task can be copied, as it must be; the work runs once, and what
    // it holds is gone before its future is ready, whichever copy the pool keeps.
    auto task = std::make_shared<std::pair<std::function<void()>, std::promise<void>>>(
        std::move(work), std::promise<void>());
    auto future = task->second.get_future().share();
    QThreadPool::globalInstance()->start(HandedOff([task] {
        task->first();
        task->first = nullptr;
        task->second.set_value();
    }));
    return future;
}

/// Work waits only for work queued before it, which the pool, first in first out, has started
/// already: a wait on a pool thread cannot hold up what it waits for.
void waitFor(const std::shared_future<void> &work) {
    if (work.valid())
        work.wait();
}

bool hasEnded(const std::shared_future<void> &work) {
    return !work.valid() || work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

NetworkAudioSharing::NetworkAudioSharing(RadioController &radio, const AppSettings &settings,
                                         SharingAudioFactory &audio, QObject *parent)
    : QObject(parent)
    , radio_(radio)
    , settings_(settings)
    , audio_(audio) {
    connect(&radio_, &RadioController::statusChanged, this, &NetworkAudioSharing::followStatus);
    connect(&settings_, &AppSettings::outputDeviceUIDChanged, this,
            &NetworkAudioSharing::followSpeaker);
    followStatus();
}

NetworkAudioSharing::~NetworkAudioSharing() {
    ++generation_;
    audio_.setProgramTransmitSource(std::nullopt);
    audio_.setPlaybackOutput(std::nullopt);
    devices_.reset();
    for (const auto &work : work_)
        waitFor(work);
}

void NetworkAudioSharing::followStatus() {
    const bool isConnected = radio_.status().isConnected();
    if (isConnected == wasConnected_)
        return;
    wasConnected_ = isConnected;
    // The stored connection type may change during the connection; this is the one it has.
    isNetworkSession_ = isConnected && settings_.connectionType() == ConnectionType::network;
    withdraw();
    if (isNetworkSession_)
        offer();
}

void NetworkAudioSharing::followSpeaker() {
    // The shared output plays on the speaker it was made with: a new speaker needs a new one.
    if (!isNetworkSession_)
        return;
    withdraw();
    offer();
}

void NetworkAudioSharing::withdraw() {
    ++generation_;
    audio_.setProgramTransmitSource(std::nullopt);
    audio_.setPlaybackOutput(std::nullopt);
    audio_.setSpeakerMuting(nullptr);
    audio_.setSpeakerVolume(nullptr);
    if (devices_) {
        remove(std::exchange(devices_, nullptr));
        emit devicesChanged();
    }
}

void NetworkAudioSharing::offer() {
    const auto generation = generation_;
    const auto speaker = settings_.outputDeviceUID().toStdString();
    QPointer<NetworkAudioSharing> self(this);
    // The devices of the previous connection go first, so that the names are free again.
    const auto earlier = work_;
    work_.push_back(offThread([self, generation, speaker, earlier] {
        for (const auto &work : earlier)
            waitFor(work);
        auto made = VirtualAudioDevices::create(speaker);
        if (!made) {
            std::fprintf(stderr, "orvane: no shared sound devices: %s\n",
                         made.error().description().c_str());
            return;
        }
        std::shared_ptr<VirtualAudioDevices> devices = made.take();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), HandedOff([self, generation, devices]() mutable {
                if (self)
                    self->built(generation, std::move(devices));
                else
                    // Removing blocks, so even now it happens off the GUI thread.
                    offThread([devices = std::move(devices)]() mutable { devices.reset(); });
            }),
            Qt::QueuedConnection);
    }));
}

void NetworkAudioSharing::built(std::uint64_t generation,
                                std::shared_ptr<VirtualAudioDevices> devices) {
    if (generation != generation_) {
        remove(std::move(devices));
        return;
    }
    devices_ = std::move(devices);
    audio_.setProgramTransmitSource(VirtualAudioDevices::transmitMonitor());
    audio_.setPlaybackOutput(VirtualAudioDevices::receiveOutput);
    QPointer<NetworkAudioSharing> self(this);
    std::weak_ptr<VirtualAudioDevices> weak = devices_;
    // One after another, so that the last mute and volume the operator chose are the ones that
    // hold.
    auto onSpeaker = [self, weak](std::function<void(VirtualAudioDevices &)> change) {
        if (!self)
            return;
        auto previous = self->lastMute_;
        self->lastMute_ = offThread([weak, change = std::move(change), previous] {
            waitFor(previous);
            if (const auto devices = weak.lock())
                change(*devices);
        });
        self->work_.push_back(self->lastMute_);
    };
    audio_.setSpeakerMuting([onSpeaker](bool muted) {
        onSpeaker([muted](VirtualAudioDevices &devices) { devices.setSpeakerMuted(muted); });
    });
    audio_.setSpeakerVolume([onSpeaker](int percent) {
        onSpeaker([percent](VirtualAudioDevices &devices) { devices.setSpeakerVolume(percent); });
    });
    // The receiver already plays on the speaker; from now on it plays through the shared output.
    radio_.restartPlayback(settings_.outputDeviceUID());
    emit devicesChanged();
}

void NetworkAudioSharing::remove(std::shared_ptr<VirtualAudioDevices> devices) {
    std::erase_if(work_, hasEnded);
    work_.push_back(offThread([devices = std::move(devices)]() mutable { devices.reset(); }));
}

} // namespace orvane
