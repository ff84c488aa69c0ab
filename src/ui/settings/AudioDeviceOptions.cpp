/*
 * Turns audio devices and a stored UID into the titles and options a device picker shows, and a
 * gain into its text.
 */
#include "AudioDeviceOptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Free functions have no class context, so the strings are looked up under AudioSettingsView's.
QString tr(const char *text) {
    return QCoreApplication::translate("AudioSettingsView", text);
}

} // namespace

QString systemDefaultTitle(const std::optional<std::string> &defaultName) {
    if (!defaultName)
        return tr("System Default");
    return tr("System Default (") + QString::fromStdString(*defaultName) + QStringLiteral(")");
}

QString automaticTitle(const std::optional<AudioDevice> &radio) {
    if (!radio)
        return tr("Automatic (none found)");
    return tr("Automatic (") + QString::fromStdString(radio->name) + QStringLiteral(")");
}

std::vector<DeviceOption> deviceOptions(const QString &firstTitle,
                                        const std::vector<AudioDevice> &devices,
                                        const QString &storedUID) {
    std::vector<DeviceOption> options{{QString(), firstTitle}};
    for (const auto &device : devices)
        options.push_back(
            {QString::fromStdString(device.uid), QString::fromStdString(device.name)});
    const auto stored = storedUID.toStdString();
    const bool listed = std::any_of(devices.begin(), devices.end(), [&](const AudioDevice &device) {
        return device.uid == stored;
    });
    // An empty UID already has the first option; any other that matched no device gets an entry
    // carrying itself, so the picker can still select it.
    if (!storedUID.isEmpty() && !listed)
        options.push_back({storedUID, tr("Unavailable Device")});
    return options;
}

QString gainText(double gainDB) {
    // Doubling, rounding and halving gives half steps, ties away from zero: 0.3 becomes 0.6, 1,
    // then 0.5; 0.25 also gives 0.5.
    const double rounded = std::round(gainDB * 2) / 2;
    // Also -0.2 lands here, as -0: it must not read "-0.0 dB".
    if (rounded == 0)
        return QStringLiteral("0 dB");
    return QString::asprintf("%+.1f dB", rounded);
}

} // namespace orvane
