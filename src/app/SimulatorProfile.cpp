#include "SimulatorProfile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::app {

sim::SimulatorOptions SimulatorProfile::simulatorOptions(RadioModel model) {
    sim::SimulatorOptions options;
    options.radio.model = model;
    // Every model is tried over USB first, as most stations have it, and has a network side
    // too, so the Connection tab can switch to it: for a model with a LAN port of its own it
    // plays the radio's port, for an IC-7300 the station server that puts it on the network.
    options.serial = true;
    options.lan = true;
    options.network.controlPort = options.network.civPort = options.network.audioPort = 0;
    options.network.username = QString::fromLatin1(username);
    options.network.password = QString::fromLatin1(password);
    const auto name = rawValue(model);
    options.network.radioName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return options;
}

SimulatorProfile::SimulatorProfile(RadioModel model, const QString &settingsFile)
    : simulator_(simulatorOptions(model))
    , store_(settingsFile, QSettings::IniFormat)
    , settings_(store_, credentials_) {}

void SimulatorProfile::startSound() {
    const auto name = rawValue(simulator_.options().radio.model);
    // Both run on the device's own thread, one at a time, so one buffer serves them.
    auto pcm = std::make_shared<std::vector<std::int16_t>>();
    auto render = [this, pcm](std::span<float> out) {
        pcm->resize(out.size());
        simulator_.renderReceiveAudio(*pcm);
        std::transform(pcm->begin(), pcm->end(), out.begin(),
                       [](std::int16_t sample) { return static_cast<float>(sample) / 32768.0f; });
    };
    auto accept = [this, pcm](std::span<const float> in) {
        pcm->resize(in.size());
        std::transform(in.begin(), in.end(), pcm->begin(), [](float sample) {
            return static_cast<std::int16_t>(
                std::lround(std::clamp(sample, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
        });
        simulator_.acceptTransmitAudio(*pcm);
    };
    auto device = SimulatorSoundDevice::create(std::string(name), render, accept);
    if (!device) {
        soundIssue_ = QString::fromStdString(device.error().description());
        // Whatever an earlier try chose does not exist now; the radio is looked for instead.
        settings_.setRadioAudioDeviceUID(QString());
        return;
    }
    sound_ = device.take();
    settings_.setRadioAudioDeviceUID(QString::fromStdString(sound_->inputName()));
}

std::optional<QString> SimulatorProfile::start() {
    if (auto error = simulator_.start())
        return error;
    const auto &options = simulator_.options();
    // The model first: choosing it sets its default address, which the one below replaces.
    settings_.setRigModel(options.radio.model);
    settings_.setConnectionType(ConnectionType::usb);
    settings_.setSerialPort(simulator_.serialPath());
    settings_.setBaudRate(115'200);
    if (options.lan) {
        settings_.setHost(QStringLiteral("127.0.0.1"));
        settings_.setPort(simulator_.controlPort());
        settings_.setUsername(QString::fromLatin1(username));
        settings_.setPassword(QString::fromLatin1(password));
    }
    startSound();
    // A stored address from an earlier try with another model would go unanswered.
    settings_.setCivAddress(
        options.radio.civAddress.value_or(defaultCIVAddress(options.radio.model)));
    // On disk before the window is built or a connection made, so that the file another
    // program (or a second look) reads is the one the simulator answers to.
    store_.sync();
    if (store_.status() != QSettings::NoError)
        return QStringLiteral("its settings could not be written to %1").arg(store_.fileName());
    return std::nullopt;
}

} // namespace orvane::app
