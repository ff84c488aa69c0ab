#pragma once

#include "CredentialStore.h"
#include "SettingsKeys.h"

#include <QEventLoop>
#include <QObject>
#include <QString>

#include <chrono>

namespace orvane {

/// The credential store on the system's keychain service through QtKeychain (the Secret Service
/// on Linux), with one generic-password item found by service and account. It never falls back
/// to keeping the password in a plain-text file when no keychain service is available.
///
/// QtKeychain runs its jobs one at a time in the order they were started, on the calling
/// thread's event loop. `read` waits for its answer in a local event loop (user input excluded),
/// but never longer than `timeout`, so a hung keychain service cannot stop the caller for good;
/// after a timeout the read is none. Writes and removals do not wait: they queue behind earlier
/// jobs, and the destructor waits (again at most `timeout`) for those still queued, so a change
/// made just before quitting is not lost. Use on one thread that runs a Qt event loop.
class KeychainCredentialStore final : public CredentialStore {
public:
    /// The network password's item: the application identifier as service, account "network".
    explicit KeychainCredentialStore(
        QString service = QString::fromUtf8(settingsKeys::credentialService.data(),
                                            settingsKeys::credentialService.size()),
        QString account = QString::fromUtf8(settingsKeys::credentialAccount.data(),
                                            settingsKeys::credentialAccount.size()),
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~KeychainCredentialStore() override;

    KeychainCredentialStore(const KeychainCredentialStore &) = delete;
    KeychainCredentialStore &operator=(const KeychainCredentialStore &) = delete;

    std::optional<QString> read() override;
    void write(const QString &password) override;
    void remove() override;
    std::optional<QString> problem() const override { return problem_; }

    /// Waits, at most `timeout`, until every write and removal started so far has finished.
    /// True when none is left.
    bool waitForPendingChanges();

private:
    void changeFinished(const QString &failure);
    void setProblem(std::optional<QString> problem);

    QString service_;
    QString account_;
    std::chrono::milliseconds timeout_;
    int pendingChanges_ = 0;
    QEventLoop *waitingLoop_ = nullptr;
    std::optional<QString> problem_;
    // Receives the jobs' finished signals; its destruction cuts those connections, so a job that
    // outlives this store never calls back into it.
    QObject receiver_;
};

} // namespace orvane
