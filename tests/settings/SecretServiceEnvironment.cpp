/*
 * Starts a private D-Bus session bus and a gnome-keyring-daemon on it, with home and XDG
 * directories in a temporary folder, so that keychain calls from the test process reach this
 * keyring. SetUp runs four steps in order and stops at the first that fails, which is recorded as
 * a test failure. The steps hand results on through root_, busAddress_ and this process's
 * environment variables, which the daemons inherit. TearDown undoes the processes and the folder
 * in reverse. What tests may ask for is held in file-scope variables.
 */
#include "SecretServiceEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <string>
#include <sys/prctl.h>

namespace orvane::testing {

namespace {

// These live outside the object because ready(), rootPath() and keyringProcessId() are called
// without an instance. TearDown puts them back to their empty values.
bool isReady = false;
QString currentRoot;
qint64 currentKeyringPid = 0;

constexpr int startTimeoutMs = 15'000;
const QString secretsService = QStringLiteral("org.freedesktop.secrets");
const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

// Returns the condition unchanged, so a step can both record its failure and leave with false.
// ADD_FAILURE does not end the function, so the caller has to return.
bool require(bool condition, const std::string &what) {
    if (!condition)
        ADD_FAILURE() << "private Secret Service: " << what;
    return condition;
}

// The daemons are killed when this process dies, however it dies, even while one is stopped.
void dieWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool writeFile(const QString &path, const QByteArray &contents) {
    QFile file(path);
    // A short write counts as a failure too, hence the comparison with the full size.
    return require(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size(),
                   "cannot write " + path.toStdString());
}

QString readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Takes a null pointer, so TearDown also works after a SetUp that ended midway. Worst case is
// about 6 s: 3 s for the polite request, then 3 s after the kill, which also ends a process that
// is suspended and cannot act on the request.
void stop(std::unique_ptr<QProcess> &process) {
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3'000)) {
            process->kill();
            process->waitForFinished(3'000);
        }
    }
    process.reset();
}

} // namespace

bool SecretServiceEnvironment::ready() {
    return isReady;
}

QString SecretServiceEnvironment::rootPath() {
    return currentRoot;
}

qint64 SecretServiceEnvironment::keyringProcessId() {
    return currentKeyringPid;
}

void SecretServiceEnvironment::SetUp() {
    // The order matters: the bus puts its socket in the directories, the keyring finds the bus
    // through the environment, and the probe needs both running.
    isReady = prepareDirectories() && startBus() && startKeyring() && waitForUnlockedLoginKeyring();
}

void SecretServiceEnvironment::TearDown() {
    isReady = false;
    // The keyring is a client of the bus, so it goes first; the folder goes last because both
    // processes use files in it.
    stop(keyring_);
    stop(bus_);
    currentKeyringPid = 0;
    currentRoot.clear();
    root_.reset();
}

bool SecretServiceEnvironment::prepareDirectories() {
    root_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvane-keyring-XXXXXX");
    if (!require(root_->isValid(), "no temporary directory"))
        return false;
    // Set before the later steps, so rootPath() can be filled while ready() is still false.
    currentRoot = root_->path();
    const QDir root(root_->path());
    for (const char *sub : {"home", "config", "data/keyrings", "cache", "runtime"}) {
        if (!require(root.mkpath(sub), std::string("cannot make ") + sub))
            return false;
    }
    // The runtime directory must be private to its user.
    if (!require(QFile::setPermissions(root.filePath("runtime"),
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
                 "cannot make the runtime directory private"))
        return false;

    // Changed in this process itself, not just for the children, so that code under test sees the
    // same directories. It has to happen before the daemons start, as they copy the environment
    // then.
    qputenv("HOME", QFile::encodeName(root.filePath("home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath("cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("runtime")));
    // A desktop name makes QtKeychain prefer KWallet; without one it takes the Secret Service.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_KEYRING_CONTROL", "DBUS_SESSION_BUS_ADDRESS"})
        qunsetenv(name);

    // gnome-keyring's "default" file names the keyring behind the "default" alias, where
    // clients store new items; without one the daemon would have to prompt to create it.
    return writeFile(root.filePath("data/keyrings/default"), "login");
}

bool SecretServiceEnvironment::startBus() {
    const QDir root(root_->path());
    // No service directories: nothing on this bus is started on demand, so a missing keyring
    // shows as an error instead of starting the system's one.
    const QString config = QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                               .arg(root.filePath("bus"));
    if (!writeFile(root.filePath("bus.conf"), config.toUtf8()))
        return false;

    bus_ = std::make_unique<QProcess>();
    // It complains about resource limits it may not raise; kept aside unless it fails.
    bus_->setStandardErrorFile(root.filePath("bus.log"));
    // Runs in the child before the program is loaded, and the setting survives that load. The
    // kernel ties it to the thread that started the child, so that thread must outlive the tests.
    bus_->setChildProcessModifier(dieWithParent);
    bus_->start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                 QStringLiteral("--print-address=1"),
                 QStringLiteral("--config-file=") + root.filePath("bus.conf")});
    if (!require(bus_->waitForStarted(startTimeoutMs),
                 "dbus-daemon: " + bus_->errorString().toStdString()))
        return false;
    // A started process need not be listening yet; the printed address shows that it is. Output
    // can arrive in pieces, so this waits for a whole line, the deadline or the end of the
    // process.
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!bus_->canReadLine() && !deadline.hasExpired() && bus_->state() == QProcess::Running)
        bus_->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    busAddress_ = QString::fromUtf8(bus_->readLine()).trimmed();
    if (!require(!busAddress_.isEmpty(), "dbus-daemon printed no address: " +
                                             readFile(root.filePath("bus.log")).toStdString()))
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.toUtf8());
    return true;
}

bool SecretServiceEnvironment::startKeyring() {
    keyring_ = std::make_unique<QProcess>();
    keyring_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keyring_->setStandardOutputFile(QProcess::nullDevice());
    keyring_->setChildProcessModifier(dieWithParent);
    // --unlock reads the login keyring's password from standard input up to its end, and
    // creates the keyring with it if there is none.
    keyring_->start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!require(keyring_->waitForStarted(startTimeoutMs),
                 "gnome-keyring-daemon: " + keyring_->errorString().toStdString()))
        return false;
    // Nothing runs an event loop here, so the password is pushed out before the channel closes.
    keyring_->write("orvane-test-keyring");
    keyring_->waitForBytesWritten(startTimeoutMs);
    // Closing the channel gives the daemon the end of input that it waits for.
    keyring_->closeWriteChannel();
    // With --foreground this is the daemon itself, so a signal sent to it, such as SIGSTOP,
    // suspends the keyring.
    currentKeyringPid = keyring_->processId();
    return true;
}

bool SecretServiceEnvironment::waitForUnlockedLoginKeyring() {
    const QString connectionName = QStringLiteral("orvane-keyring-probe");
    bool connected = false;
    bool unlocked = false;
    {
        // The inner scope drops this handle before disconnectFromBus, since a connection stays
        // open while a handle to it exists.
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, connectionName);
        connected = bus.isConnected();
        const QDeadlineTimer deadline(startTimeoutMs);
        // The deadline is checked only between rounds, and a round may hold two calls of 2 s each,
        // so the wait can reach about 19 s.
        while (connected && !unlocked && !deadline.hasExpired() &&
               keyring_->state() == QProcess::Running) {
            QDBusMessage alias = QDBusMessage::createMethodCall(
                secretsService, QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
            alias << QStringLiteral("default");
            const QDBusMessage aliasReply = bus.call(alias, QDBus::Block, 2'000);
            // Until the daemon has taken its name on the bus the reply is an error, which just
            // means another round.
            if (aliasReply.type() == QDBusMessage::ReplyMessage &&
                aliasReply.arguments().value(0).value<QDBusObjectPath>().path() ==
                    loginCollection) {
                QDBusMessage locked = QDBusMessage::createMethodCall(
                    secretsService, loginCollection,
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
                locked << QStringLiteral("org.freedesktop.Secret.Collection")
                       << QStringLiteral("Locked");
                const QDBusMessage lockedReply = bus.call(locked, QDBus::Block, 2'000);
                // The reply type is checked first because an error holds no value, and a missing
                // value would read as false, that is, as unlocked. Get wraps the property in a
                // variant, hence the double unwrapping.
                unlocked =
                    lockedReply.type() == QDBusMessage::ReplyMessage &&
                    !lockedReply.arguments().value(0).value<QDBusVariant>().variant().toBool();
            }
            if (!unlocked)
                QThread::msleep(20);
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    // Without a connection only the first message is reported, as the second would merely follow
    // from it.
    return require(connected, "cannot connect to the private bus") &&
           require(unlocked, "gnome-keyring-daemon offers no unlocked default login keyring");
}

} // namespace orvane::testing
