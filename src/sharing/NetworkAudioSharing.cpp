#include "NetworkAudioSharing.h"

#include "SharingAudioFactory.h"
#include "audio/VirtualAudioDevices.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>

namespace orvane {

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
    for (auto &work : work_)
        work.waitForFinished();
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
    work_.append(QtConcurrent::run([self, generation, speaker, earlier] {
        for (auto work : earlier)
            work.waitForFinished();
        auto made = VirtualAudioDevices::create(speaker);
        if (!made) {
            std::fprintf(stderr, "orvane: no shared sound devices: %s\n",
                         made.error().description().c_str());
            return;
        }
        std::shared_ptr<VirtualAudioDevices> devices = made.take();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, devices]() mutable {
                if (self)
                    self->built(generation, std::move(devices));
                else
                    // Removing blocks, so even now it happens off the GUI thread.
                    (void)QtConcurrent::run(
                        [devices = std::move(devices)]() mutable { devices.reset(); });
            },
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
    audio_.setSpeakerMuting([self, weak](bool muted) {
        if (!self)
            return;
        // One after another, so that the last mute the operator chose is the one that holds.
        auto previous = self->lastMute_;
        self->lastMute_ = QtConcurrent::run([weak, muted, previous]() mutable {
            previous.waitForFinished();
            if (const auto devices = weak.lock())
                devices->setSpeakerMuted(muted);
        });
        self->work_.append(self->lastMute_);
    });
    // The receiver already plays on the speaker; from now on it plays through the shared output.
    radio_.restartPlayback(settings_.outputDeviceUID());
    emit devicesChanged();
}

void NetworkAudioSharing::remove(std::shared_ptr<VirtualAudioDevices> devices) {
    work_.erase(std::remove_if(work_.begin(), work_.end(),
                               [](const QFuture<void> &work) { return work.isFinished(); }),
                work_.end());
    work_.append(QtConcurrent::run([devices = std::move(devices)]() mutable { devices.reset(); }));
}

} // namespace orvane
