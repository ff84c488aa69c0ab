// A port the user may not open is the first thing most new users of a USB radio meet on Linux:
// its failure names the fix, while every other failure keeps the system's own text.

#include "PtyPair.h"
#include "transport/SerialTransport.h"

#include <QFile>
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
    probe.setProcessEnvironment(environment);
    // Root opens whatever the mode says, so the probe runs as a user the mode applies to.
    const bool isRoot = ::geteuid() == 0;
    QString program = QStringLiteral(SERIAL_OPEN_PROBE);
    QTemporaryDir reachable; // for that user, who may not reach into root's home
    if (isRoot) {
        probe.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(couldNotDropPrivileges);
        });
        ASSERT_TRUE(reachable.isValid());
        const QString copy = reachable.filePath(QStringLiteral("serial-open-probe"));
        ASSERT_TRUE(QFile::copy(program, copy));
        ASSERT_EQ(::chmod(QFile::encodeName(reachable.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0755), 0);
        program = copy;
    }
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
