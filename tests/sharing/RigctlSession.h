#pragma once

// The rigctl server of a session on the simulated radio with the private audio server, its
// audio factory wrapped as the application wraps it, and Hamlib's rigctl as the client.

#include "session/AudioSession.h"
#include "sharing/RigctlServer.h"
#include "sharing/SharingAudioFactory.h"
#include "support/TestProcess.h"

#include <QStandardPaths>
#include <QTcpSocket>

namespace orvane::sim {

// Hamlib's rigctl runs as a child started with fork and exec, so that ThreadSanitizer can
// follow the program while it runs.
using testing::TestProcess;

/// The session's audio objects as the application wraps them, made before the session.
struct SharedAudio {
    explicit SharedAudio(std::shared_ptr<AudioFactory> audio)
        : sharing(std::make_shared<SharingAudioFactory>(std::move(audio))) {}

    std::shared_ptr<SharingAudioFactory> sharing;
};

class RigctlEndToEnd : protected SharedAudio,
                       public AudioSession,
                       public ::testing::WithParamInterface<Link> {
protected:
    /// `audio`: the audio system's objects, unless a test changes what they find.
    explicit RigctlEndToEnd(std::shared_ptr<AudioFactory> audio = makeAudioFactory())
        : SharedAudio(std::move(audio))
        , AudioSession(sharing) {}

    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("rigctl")).isEmpty())
            GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
        connectOver(GetParam());
        ASSERT_EQ(server.listen(0, false), std::nullopt);
    }

    void TearDown() override {
        server.close();
        AudioSession::TearDown();
    }

    QStringList clientArguments() const {
        return {QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"),
                QStringLiteral("127.0.0.1:%1").arg(server.port())};
    }

    /// Runs rigctl with the commands; its standard output, one answer a line. Virtual time moves
    /// while it runs, so that what it sets reaches the radio.
    QStringList run(const QStringList &commands) {
        TestProcess client;
        client.start(QStringLiteral("rigctl"), clientArguments() + commands);
        EXPECT_TRUE(realTimeUntil([&] { return client.state() == TestProcess::Running; }));
        EXPECT_TRUE(
            virtualTimeUntil([&] { return client.state() == TestProcess::NotRunning; }, 60s))
            << "rigctl did not finish";
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        const auto out = QString::fromUtf8(client.readAllStandardOutput());
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    /// A rigctl that reads its commands from standard input, for a client that stays.
    std::unique_ptr<TestProcess> startInteractive() {
        auto client = std::make_unique<TestProcess>();
        client->start(QStringLiteral("rigctl"), clientArguments());
        EXPECT_TRUE(realTimeUntil([&] { return server.clientCount() > 0; }))
            << client->readAllStandardError().toStdString();
        return client;
    }

    /// A client on a plain socket, for answers timed against the radio.
    std::unique_ptr<QTcpSocket> openSocket() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(realTimeUntil([&] { return socket->state() == QTcpSocket::ConnectedState; }));
        return socket;
    }

    RigctlServer server{controller, sharing.get()};
};

} // namespace orvane::sim
