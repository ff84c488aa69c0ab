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
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_timeout(timeout) {}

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
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_account);
    job->setInsecureFallback(false);
    // The job deletes itself once finished, also when that happens after we stopped waiting;
    // the connection ends with `loop`, before `result` and `finished` go out of scope.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
        finished = true;
        if (job->error() == QKeychain::NoError)
            result = utf8Text(job->binaryData());
        loop.quit();
    });
    QTimer::singleShot(m_timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void KeychainCredentialStore::write(const QString &password) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_account);
    job->setInsecureFallback(false);
    // Text data is stored as its UTF-8 bytes, as they are.
    job->setTextData(password);
    ++m_pendingChanges;
    QObject::connect(job, &QKeychain::Job::finished, &m_receiver, [this] { changeFinished(); });
    job->start();
}

void KeychainCredentialStore::remove() {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_account);
    job->setInsecureFallback(false);
    ++m_pendingChanges;
    QObject::connect(job, &QKeychain::Job::finished, &m_receiver, [this] { changeFinished(); });
    job->start();
}

bool KeychainCredentialStore::waitForPendingChanges() {
    if (m_pendingChanges == 0)
        return true;
    QEventLoop loop;
    m_waitingLoop = &loop;
    QTimer::singleShot(m_timeout, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_waitingLoop = nullptr;
    return m_pendingChanges == 0;
}

void KeychainCredentialStore::changeFinished() {
    --m_pendingChanges;
    if (m_pendingChanges == 0 && m_waitingLoop != nullptr)
        m_waitingLoop->quit();
}

} // namespace orvane
