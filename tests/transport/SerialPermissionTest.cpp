// A port the user may not open is the first thing most new users of a USB radio meet on Linux:
// its failure names the fix, while every other failure keeps the system's own text.

#include "PtyPair.h"
#include "transport/SerialTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

const std::string dialoutAdvice =
    ". Add your user to the dialout group (sudo usermod -aG dialout $USER), then log in again.";

struct ErrorNumberCase {
    const char *name;
    int errorNumber;
    std::string description;
};

class SerialOpenErrorText : public ::testing::TestWithParam<ErrorNumberCase> {};

TEST_P(SerialOpenErrorText, NamesTheFixOnlyForAPortTheUserMayNotOpen) {
    const auto &c = GetParam();
    const TransportError error = serialOpenError("/dev/ttyUSB0", c.errorNumber);
    EXPECT_EQ(error.kind(), TransportError::Kind::openFailed);
    EXPECT_EQ(error.description(), c.description);
}

INSTANTIATE_TEST_SUITE_P(
    ErrorNumbers, SerialOpenErrorText,
    ::testing::Values(
        ErrorNumberCase{"accessDenied", EACCES,
                        "Couldn't open the connection: Permission denied opening /dev/ttyUSB0" +
                            dialoutAdvice},
        // Not a permission on the file: a security module or a sealed device says no.
        ErrorNumberCase{"operationNotPermitted", EPERM,
                        "Couldn't open the connection: /dev/ttyUSB0: Operation not permitted"},
        ErrorNumberCase{"missing", ENOENT,
                        "Couldn't open the connection: /dev/ttyUSB0: No such file or directory"},
        ErrorNumberCase{"busy", EBUSY,
                        "Couldn't open the connection: /dev/ttyUSB0: Device or resource busy"}),
    [](const auto &info) { return std::string(info.param.name); });

/// The uid and gid of "nobody", which owns nothing here.
constexpr uid_t nobody = 65534;
/// The probe's status when it could not become another user.
constexpr int couldNotDropPrivileges = 77;

TEST(SerialPermission, APortWhoseModeForbidsOpeningItSaysHowToJoinDialout) {
    test::PtyPair pty;
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0), 0);

    QProcess probe;
    auto environment = QProcessEnvironment::systemEnvironment();
    // A process that changed its user may not be traced, which the leak checker needs.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Root opens whatever the mode says, so the probe runs as a user the mode applies to.
    const bool isRoot = ::geteuid() == 0;
    QString program = QStringLiteral(SERIAL_OPEN_PROBE);
    QTemporaryDir reachable; // for that user, who may not reach into root's home
    const auto reachableCopy = [&](const QString &file) {
        const QString copy = reachable.filePath(QFileInfo(file).fileName());
        const bool copied =
            QFile::copy(file, copy) && ::chmod(QFile::encodeName(copy).constData(), 0755) == 0;
        return copied ? copy : QString();
    };
    if (isRoot) {
        probe.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(couldNotDropPrivileges);
        });
        ASSERT_TRUE(reachable.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(reachable.path()).constData(), 0755), 0);
        program = reachableCopy(program);
        ASSERT_FALSE(program.isEmpty());
        // A sanitizer that cannot read its suppressions file ends the probe before it starts.
        for (const auto *name : {"TSAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            QStringList options =
                environment.value(QLatin1String(name)).split(QLatin1Char(':'), Qt::SkipEmptyParts);
            for (auto &option : options) {
                if (option.startsWith(QStringLiteral("suppressions="))) {
                    const QString copy = reachableCopy(option.mid(13));
                    ASSERT_FALSE(copy.isEmpty()) << option.toStdString();
                    option = QStringLiteral("suppressions=") + copy;
                }
            }
            if (!options.isEmpty())
                environment.insert(QLatin1String(name), options.join(QLatin1Char(':')));
        }
    }
    probe.setProcessEnvironment(environment);
    probe.start(program, {QString::fromStdString(pty.slavePath())});
    ASSERT_TRUE(probe.waitForFinished(90'000));
    if (probe.exitCode() == couldNotDropPrivileges)
        GTEST_SKIP() << "this machine does not let the test run the probe as another user";

    const auto said = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    EXPECT_EQ(said.toStdString(), "Couldn't open the connection: Permission denied opening " +
                                      pty.slavePath() + dialoutAdvice);
    EXPECT_EQ(probe.exitCode(), 1);
}

} // namespace
} // namespace orvane
