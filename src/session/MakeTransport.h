#pragma once

#include "transport/RadioTransport.h"
#include "transport/TransportError.h"

#include <memory>
#include <variant>

namespace orvane {

class AppSettings;
class AudioRingBuffer;

using TransportOrError = std::variant<std::unique_ptr<RadioTransport>, TransportError>;

/// Builds, but does not open, the transport the settings describe: the network transport for a
/// network connection (host trimmed of spaces and tabs, port held to 0...65535), else the serial
/// transport. `audioSink` receives the radio's network audio (none for a connection test);
/// `enablesTransmitAudio` says whether the network transport carries transmit audio.
TransportOrError makeTransport(const AppSettings &settings,
                               std::shared_ptr<AudioRingBuffer> audioSink,
                               bool enablesTransmitAudio);

} // namespace orvane
