// Round trip of one CI-V message through the network transport's shell on loopback: send() on
// the calling thread, the protocol thread, the radio echoing it, back to a chunk on the calling
// thread; against a raw QUdpSocket ping-pong with the same echoing thread, in the same run.

#include "LoopbackRadio.h"
#include "RatioReport.h"
#include "runtime/QtClock.h"
#include "runtime/TransportThread.h"
#include "transport/IcomNetworkTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

const Bytes frequencyRead = {0xFE, 0xFE, 0xA4, 0xE0, 0x03, 0xFD};

void shellRoundTrip(benchmark::State &state) {
    // The radio runs on a thread of its own, as a real radio is another machine.
    auto radioClock = std::make_shared<QtClock>();
    std::unique_ptr<testing::LoopbackRadio> radio; // made and destroyed on the radio's thread
    TransportThread radioThread("bench.radio");
    quint16 port = 0;
    radioThread.run([&] {
        radio = std::make_unique<testing::LoopbackRadio>(testing::RadioScript{}, *radioClock);
        radio->setEchoesCIV(true);
        port = radio->controlPort();
    });
    radioThread.setStop([&] { radio.reset(); });

    IcomNetworkTransport::Config config;
    config.host = QStringLiteral("127.0.0.1");
    config.port = port;
    config.username = QStringLiteral("bench");
    config.password = QStringLiteral("bench");
    IcomNetworkTransport transport(std::move(config));
    std::size_t chunks = 0;
    QObject::connect(&transport, &RadioTransport::incomingChunk, [&](const Bytes &) { ++chunks; });
    bool opened = false;
    transport.open([&](OpenResult result) { opened = result.isOpened(); });
    QElapsedTimer waited;
    waited.start();
    while (!opened && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!opened) {
        state.SkipWithError("the transport did not open");
        return;
    }

    for (auto _ : state) {
        const std::size_t before = chunks;
        transport.send(frequencyRead);
        while (chunks == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    transport.close();
}

void rawRoundTrip(benchmark::State &state) {
    std::unique_ptr<QUdpSocket> echo; // made and destroyed on the echoing thread
    TransportThread echoThread("bench.echo");
    quint16 port = 0;
    echoThread.run([&] {
        echo = std::make_unique<QUdpSocket>();
        echo->bind(QHostAddress::LocalHost, 0);
        port = echo->localPort();
        QObject::connect(echo.get(), &QUdpSocket::readyRead, [&] {
            while (echo->hasPendingDatagrams()) {
                char buffer[2048];
                QHostAddress sender;
                quint16 senderPort = 0;
                const qint64 n = echo->readDatagram(buffer, sizeof buffer, &sender, &senderPort);
                if (n > 0)
                    echo->writeDatagram(buffer, n, sender, senderPort);
            }
        });
    });
    echoThread.setStop([&] { echo.reset(); });

    QUdpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    // The same datagram size as a CI-V data packet carrying the read.
    const QByteArray datagram(21 + static_cast<int>(frequencyRead.size()), '\x01');
    char buffer[2048];
    for (auto _ : state) {
        client.write(datagram);
        while (!client.hasPendingDatagrams())
            client.waitForReadyRead(1000);
        client.read(buffer, sizeof buffer);
    }
}

} // namespace

BENCHMARK(shellRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(rawRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    return bench::runWithRatios(
        argc, argv, {{"shellRoundTrip/min_time:0.500", "rawRoundTrip/min_time:0.500", 1.0, 4.0}});
}
