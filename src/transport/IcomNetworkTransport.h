#pragma once

#include "AudioReorder.h"
#include "RadioTransport.h"
#include "protocol/Clock.h"
#include "runtime/TransportThread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

class AudioRingBuffer;

/// CI-V and audio over the radio's UDP remote-control protocol: a thin Qt shell around
/// `IcomNetworkCore`. The protocol, its sockets (one QUdpSocket per stream, connected to the
/// radio's host and the stream's port) and its one timer live on the transport's own thread
/// "Orvane.network"; received audio goes into `audioSink` from that thread.
class IcomNetworkTransport final : public RadioTransport {
    Q_OBJECT

public:
    struct Config {
        /// Host name or address, already trimmed; names are resolved on the transport's thread.
        QString host;
        quint16 port = 50001;
        /// Sent only in the protocol's credential encoding; never logged or stored.
        QString username;
        QString password;
        /// Where the radio's receive audio goes; none for a connection test.
        std::shared_ptr<AudioRingBuffer> audioSink;
        bool enablesTransmitAudio = false;
        /// Time for every protocol rule; the system clock when absent. It is used from the
        /// transport's thread and this object's, so it must be usable from both (QtClock is).
        std::shared_ptr<Clock> clock;
    };

    explicit IcomNetworkTransport(Config config, QObject *parent = nullptr);
    /// Stops the protocol on its thread (no goodbye: call `closeGracefully` for that) and waits
    /// for the thread to end; nothing is delivered afterwards.
    ~IcomNetworkTransport() override;

    void open(OpenCompletion completion) override;
    void send(Bytes bytes) override;
    void close() override;
    /// Sends the goodbyes in order; `completion` runs when they are out or after one second,
    /// whichever comes first.
    void closeGracefully(std::function<void()> completion) override;
    bool enablesTransmitAudio() const override { return enablesTransmitAudio_; }
    void sendAudio(Bytes pcm16) override;
    void readStatistics(StatisticsCompletion completion) override;

    const QString &host() const { return host_; }
    quint16 port() const { return port_; }
    bool hasAudioSink() const { return audioSink_ != nullptr; }

    /// How the radio's receive audio has fared on its way here: packets played, places filled for
    /// lost ones, late and duplicate packets dropped. Readable from any thread; brought up to
    /// date with each 10 ms that goes into the audio sink.
    AudioReorder::Counters audioCounters() const;

private:
    class Worker;
    friend class Worker;

    // On this object's thread, from the worker.
    void deliverOpenResult(const OpenResult &result);
    void finishGracefulClose();

    const QString host_;
    const quint16 port_;
    const bool enablesTransmitAudio_;
    const std::shared_ptr<AudioRingBuffer> audioSink_;
    const std::shared_ptr<Clock> clock_;
    struct PublishedCounters {
        std::atomic<std::int64_t> delivered{0}, concealed{0}, late{0}, duplicates{0}, restarts{0};
    } audioCounters_;
    OpenCompletion openCompletion_;
    std::vector<std::function<void()>> gracefulCompletions_;
    std::unique_ptr<Timer> gracefulBound_;
    // Touched only on the thread; declared before the thread so that it outlives what runs there.
    std::unique_ptr<Worker> worker_;
    TransportThread thread_;
};

} // namespace orvane
