#pragma once

#include <QObject>

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace orvane {

class AppSettings;
class RadioController;
class SharingAudioFactory;
class VirtualAudioDevices;

/// Offers the shared sound devices while the radio is connected over the network, and takes
/// them away when that connection ends; over USB the radio's own sound device is already there
/// for other programs. While they exist the receiver plays through them too, and a program's key
/// sends what is played into the transmit device.
///
/// Lives on the GUI thread; the devices are made and removed off it. All three must outlive it.
class NetworkAudioSharing : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY devicesChanged)

public:
    NetworkAudioSharing(RadioController &radio, const AppSettings &settings,
                        SharingAudioFactory &audio, QObject *parent = nullptr);
    /// Waits until the devices are gone: they would outlive the program otherwise.
    ~NetworkAudioSharing() override;

    bool hasDevices() const { return devices_ != nullptr; }

signals:
    void devicesChanged();

private:
    void followStatus();
    void followSpeaker();
    /// Makes the devices for the current connection, off the GUI thread.
    void offer();
    /// Stops using the devices at once and removes them off the GUI thread.
    void withdraw();
    void built(std::uint64_t generation, std::shared_ptr<VirtualAudioDevices> devices);
    void remove(std::shared_ptr<VirtualAudioDevices> devices);

    RadioController &radio_;
    const AppSettings &settings_;
    SharingAudioFactory &audio_;
    std::shared_ptr<VirtualAudioDevices> devices_;
    bool wasConnected_ = false;
    bool isNetworkSession_ = false;
    /// Counts connections, so that devices made for an ended one are removed at once.
    std::uint64_t generation_ = 0;
    /// What runs off the GUI thread, each ended once its future is ready.
    std::vector<std::shared_future<void>> work_;
    /// The last change to the speaker's stream (mute, volume) asked for.
    std::shared_future<void> lastMute_;
};

} // namespace orvane
