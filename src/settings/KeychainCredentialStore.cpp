#include "KeychainCredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <utility>

namespace orvane {

namespace {

// The data as text, or none if it is not valid UTF-8. Every byte is kept, a leading byte-order
// mark included, since the data is the password itself.
std::optional<QString> utf8Text(const QByteArray &data) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QString account,
                                                 std::chrono::milliseconds timeout)
    : service_(std::move(service))
    , account_(std::move(account))
    , timeout_(timeout) {}

KeychainCredentialStore::~KeychainCredentialStore() {
    if (QCoreApplication::instance() != nullptr)
        waitForPendingChanges();
}

std::optional<QString> KeychainCredentialStore::read() {
    if (QCoreApplication::instance() == nullptr)
        return std::nullopt;
    std::optional<QString> result;
    bool finished = false;
    QEventLoop loop;
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(account_);
    job->setInsecureFallback(false);
    // The job deletes itself once finished, also when that happens after we stopped waiting;
    // the connection ends with `loop`, before `result` and `finished` go out of scope.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
        finished = true;
        if (job->error() == QKeychain::NoError)
            result = utf8Text(job->binaryData());
        // A keyring that is absent, locked or broken would otherwise look like a password
        // never stored. The text names the failure, never the secret.
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
            setProblem(std::nullopt);
        else
            setProblem(job->errorString());
        loop.quit();
    });
    QTimer::singleShot(timeout_, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        setProblem(QStringLiteral("the keyring did not answer"));
    return result;
}

void KeychainCredentialStore::write(const QString &password) {
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(account_);
    job->setInsecureFallback(false);
    // Text data is stored as its UTF-8 bytes, as they are.
    job->setTextData(password);
    ++pendingChanges_;
    QObject::connect(job, &QKeychain::Job::finished, &receiver_, [this](QKeychain::Job *done) {
        changeFinished(done->error() == QKeychain::NoError ? QString() : done->errorString());
    });
    job->start();
}

void KeychainCredentialStore::remove() {
    auto *job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(account_);
    job->setInsecureFallback(false);
    ++pendingChanges_;
    // Nothing to delete is no failure of the keyring.
    QObject::connect(job, &QKeychain::Job::finished, &receiver_, [this](QKeychain::Job *done) {
        const bool failed =
            done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound;
        changeFinished(failed ? done->errorString() : QString());
    });
    job->start();
}

bool KeychainCredentialStore::waitForPendingChanges() {
    if (pendingChanges_ == 0)
        return true;
    QEventLoop loop;
    waitingLoop_ = &loop;
    QTimer::singleShot(timeout_, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waitingLoop_ = nullptr;
    return pendingChanges_ == 0;
}

void KeychainCredentialStore::setProblem(std::optional<QString> problem) {
    if (problem == problem_)
        return;
    problem_ = std::move(problem);
    problemChanged();
}

void KeychainCredentialStore::changeFinished(const QString &failure) {
    setProblem(failure.isEmpty() ? std::nullopt : std::optional(failure));
    --pendingChanges_;
    if (pendingChanges_ == 0 && waitingLoop_ != nullptr)
        waitingLoop_->quit();
}

} // namespace orvane
