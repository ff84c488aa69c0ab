#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::testing {

/// A private Secret Service for this test process: its own D-Bus session bus and a
/// gnome-keyring daemon with an unlocked "login" keyring as the default collection, with HOME
/// and the XDG directories in a temporary directory, so that nothing reaches the real user's
/// keyring or configuration and test processes running side by side never meet. SetUp points
/// this process's DBUS_SESSION_BUS_ADDRESS at the bus before anything uses the keychain;
/// TearDown stops both daemons and removes the directory. Both daemons also die with this
/// process if it crashes.
///
/// A failure to start is reported as a failure of the run, not as fatal: gtest would then skip
/// every test, and CTest counts skipped tests as passing. Tests that need the service check
/// `ready()` instead.
class SecretServiceEnvironment final : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    /// Whether the bus and the keyring are up.
    static bool ready();
    /// The temporary directory that stands in for the user's home and data directories.
    static QString rootPath();
    /// The keyring daemon, to pause it or look at it.
    static qint64 keyringProcessId();

private:
    bool prepareDirectories();
    bool startBus();
    bool startKeyring();
    bool waitForUnlockedLoginKeyring();

    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> keyring_;
    QString busAddress_;
};

} // namespace orvane::testing
