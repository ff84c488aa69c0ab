/*
 * Turns the settings into a transport or an error value, and stops at the first missing essential:
 * a host on the network path, a port name on the serial one.
 */
#include "MakeTransport.h"

#include "settings/AppSettings.h"
#include "settings/EnteredText.h"
#include "transport/IcomNetworkTransport.h"
#include "transport/SerialTransport.h"

#include <algorithm>
#include <limits>

namespace orvane {

TransportOrError makeTransport(const AppSettings &settings,
                               std::shared_ptr<AudioRingBuffer> audioSink,
                               bool enablesTransmitAudio) {
    if (settings.connectionType() == ConnectionType::network) {
        // Trimmed before the test, so that a host of nothing but blanks is refused like an empty
        // one.
        const QString host = trimmedOfBlanks(settings.host());
        if (host.isEmpty())
            return TransportError::openFailed("No host name or IP address entered.");
        IcomNetworkTransport::Config config;
        config.host = host;
        // Clamped while still 64 bits wide, because the cast alone would wrap: 65537 would turn
        // into port 1, where this gives 65535.
        config.port = static_cast<quint16>(std::clamp<std::int64_t>(settings.port(), 0, 65535));
        config.username = settings.username();
        config.password = settings.password();
        config.audioSink = std::move(audioSink);
        config.enablesTransmitAudio = enablesTransmitAudio;
        return std::make_unique<IcomNetworkTransport>(std::move(config));
    }
    if (settings.serialPort().isEmpty())
        return TransportError::noSerialPort();
    const auto baudRate = static_cast<int>(
        std::clamp<std::int64_t>(settings.baudRate(), 0, std::numeric_limits<int>::max()));
    // The audio sink and the transmit flag play no part on this path.
    return std::make_unique<SerialTransport>(settings.serialPort().toStdString(), baudRate);
}

} // namespace orvane
