#pragma once

// The rigctl server of a session on the simulated radio with the private audio server, its
// audio factory wrapped as the application wraps it, and Hamlib's rigctl as the client.

#include "session/AudioSession.h"
#include "sharing/RigctlServer.h"
#include "sharing/SharingAudioFactory.h"
#include "support/TestProcess.h"

#include <QStandardPaths>

namespace orvane::sim {

// Hamlib's rigctl runs as a child started with fork and exec, so that ThreadSanitizer can
// follow the program while it runs.
using testing::TestProcess;

/// The session's audio objects as the application wraps them, made before the session.
struct SharedAudio {
    std::shared_ptr<SharingAudioFactory> sharing =
        std::make_shared<SharingAudioFactory>(makeAudioFactory());
};

class RigctlEndToEnd : protected SharedAudio,
                       public AudioSession,
                       public ::testing::WithParamInterface<Link> {
protected:
    RigctlEndToEnd()
        : AudioSession(sharing) {}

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

    RigctlServer server{controller, sharing.get()};
};

} // namespace orvane::sim
