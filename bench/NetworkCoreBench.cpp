// Handling one received packet in the network core, from the datagram to its CI-V chunk at the
// shell or its samples in the jitter buffer (where the network shell writes them), against
// copying the same bytes.

#include "RatioReport.h"
#include "audio/AudioRingBuffer.h"
#include "protocol/AudioFormat.h"
#include "transport/CIVAudioPackets.h"
#include "transport/IcomNetworkCore.h"
#include "transport/StreamPackets.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

using namespace orvane;

namespace {

// Every call into the core passes this same instant, so by its clock the handshake and the
// measured loop take no time.
const MonotonicTime start = MonotonicTime{} + std::chrono::hours(1);

/// The radio's id on every stream; the core takes only packets from it addressed to us.
constexpr std::uint32_t radioId = 0x44332211;

class DiscardingShell final : public NetworkCoreShell {
public:
    /// Where receive audio goes, as in the network shell; none drops it.
    AudioRingBuffer *audioSink = nullptr;

    /// Our id on each stream, as our first datagram on it says.
    std::array<std::optional<StreamId>, 3> ourIds;

    void openSocket(NetworkStream, std::uint16_t) override {}
    void transmit(NetworkStream stream, ByteView datagram) override {
        benchmark::DoNotOptimize(datagram.data());
        auto &id = ourIds[static_cast<std::size_t>(stream)];
        if (!id && datagram.size() >= streamHeaderSize)
            id = StreamId{datagram[8], datagram[9], datagram[10], datagram[11]};
    }
    StreamAddress toUs(NetworkStream stream) const {
        return {radioId, ourIds[static_cast<std::size_t>(stream)].value_or(StreamId{})};
    }
    void releaseSocket(NetworkStream) override {}
    void civReceived(ByteView chunk) override { benchmark::DoNotOptimize(chunk.data()); }
    void audioReceived(ByteView pcm16) override {
        if (audioSink != nullptr)
            audioSink->writePCM16(pcm16);
    }
    void openFinished(const OpenResult &) override {}
    void incomingFinished() override {}
    void teardownFinished() override {}
};

Bytes radioPacket(const StreamAddress &address, std::size_t size, std::uint16_t type,
                  std::uint16_t sequence = 0) {
    Bytes packet(size, 0);
    packet[0] = static_cast<std::uint8_t>(size);
    packet[1] = static_cast<std::uint8_t>(size >> 8);
    packet[4] = static_cast<std::uint8_t>(type);
    packet[6] = static_cast<std::uint8_t>(sequence);
    packet[7] = static_cast<std::uint8_t>(sequence >> 8);
    for (std::size_t i = 0; i < 4; ++i) {
        packet[8 + i] = static_cast<std::uint8_t>(address.sender >> (8 * i));
        packet[12 + i] = address.receiver[i];
    }
    return packet;
}

// The radio numbers its packets: each one is new to the core, as on the air.
void numberNext(Bytes &packet) {
    const auto sequence = static_cast<std::uint16_t>((packet[6] | packet[7] << 8) + 1);
    packet[6] = static_cast<std::uint8_t>(sequence);
    packet[7] = static_cast<std::uint8_t>(sequence >> 8);
}

// A core with its CI-V and audio streams up, as after a successful open.
std::unique_ptr<IcomNetworkCore> openCore(DiscardingShell &shell) {
    IcomNetworkConfig config;
    config.username = "operator";
    config.password = "hunter2";
    config.receivesAudio = shell.audioSink != nullptr;
    config.random = [n = 0x01000000u]() mutable { return n += 0x01020304u; };
    auto core = std::make_unique<IcomNetworkCore>(std::move(config), shell);
    core->open(start);
    const auto handshake = [&](NetworkStream stream) {
        core->socketReady(stream, start);
        core->datagramReceived(stream, radioPacket(shell.toUs(stream), 16, 4), start);
        core->datagramReceived(stream, radioPacket(shell.toUs(stream), 16, 6), start);
    };
    handshake(NetworkStream::control);
    const auto control = shell.toUs(NetworkStream::control);
    Bytes login = radioPacket(control, 96, 0, 1);
    login[28] = 1;
    core->datagramReceived(NetworkStream::control, login, start);
    core->datagramReceived(NetworkStream::control, radioPacket(control, 168, 0, 2), start);
    core->datagramReceived(NetworkStream::control, radioPacket(control, 80, 0, 3), start);
    handshake(NetworkStream::civ);
    handshake(NetworkStream::audio);
    return core;
}

Bytes civPacket(std::size_t payload, const StreamAddress &address) {
    Bytes civ(payload, 0x42);
    civ.front() = 0xFE;
    civ.back() = 0xFD;
    return makeCIVDataPacket(civ, 7, address);
}

void receiveCIVPacket(benchmark::State &state) {
    DiscardingShell shell;
    auto core = openCore(shell);
    Bytes packet =
        civPacket(static_cast<std::size_t>(state.range(0)), shell.toUs(NetworkStream::civ));
    for (auto _ : state) {
        numberNext(packet);
        core->datagramReceived(NetworkStream::civ, packet, start);
        benchmark::ClobberMemory();
    }
    if (!core->isOpen())
        state.SkipWithError("the core is not open");
}

void receiveAudioPacket(benchmark::State &state) {
    DiscardingShell shell;
    AudioRingBuffer sink(audioSampleRate);
    shell.audioSink = &sink;
    auto core = openCore(shell);
    Bytes packet = makeAudioPacket(Bytes(networkAudioBytesPerPacket, 0x21), 7,
                                   shell.toUs(NetworkStream::audio));
    for (auto _ : state) {
        numberNext(packet);
        core->datagramReceived(NetworkStream::audio, packet, start);
        benchmark::ClobberMemory();
    }
    if (sink.count() == 0)
        state.SkipWithError("no audio reached the sink");
}

// The jitter buffer's own share of the audio packet: converting and storing the samples.
void sinkWritePCM16(benchmark::State &state) {
    AudioRingBuffer sink(audioSampleRate);
    const Bytes samples(networkAudioBytesPerPacket, 0x21);
    for (auto _ : state) {
        sink.writePCM16(samples);
        benchmark::ClobberMemory();
    }
}

void copyBytes(benchmark::State &state) {
    const Bytes in(static_cast<std::size_t>(state.range(0)), 0x42);
    Bytes out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

// A frequency reply (11 bytes) and a scope waveform frame (475 bytes) in one CI-V packet; the
// baselines copy the whole datagram.
BENCHMARK(receiveCIVPacket)->Arg(11)->Arg(475);
BENCHMARK(receiveAudioPacket);
BENCHMARK(sinkWritePCM16);
// The audio baseline copies one receive-audio packet.
constexpr std::size_t audioDatagramSize = audioHeaderSize + networkAudioBytesPerPacket;
BENCHMARK(copyBytes)->Arg(11 + 21)->Arg(475 + 21)->Arg(audioDatagramSize);

int main(int argc, char **argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"receiveCIVPacket/11", "copyBytes/32", 1.0, {}},
         {"receiveCIVPacket/475", "copyBytes/496", 1.0, {}},
         {"receiveAudioPacket", "copyBytes/" + std::to_string(audioDatagramSize), 1.0, {}},
         {"receiveAudioPacket", "sinkWritePCM16", 1.0, {}}});
}
