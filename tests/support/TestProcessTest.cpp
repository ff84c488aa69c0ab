// The child process the end-to-end tests start in QProcess's place: what it hands back from
// the child's streams and exit, and that it never leaves a child behind or blocks the test.

#include "support/TestProcess.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace orvane::testing {
namespace {

struct Run {
    const char *name;
    QString script;
    QByteArray output;
    QByteArray error;
    int exitCode;
    /// Set on top of this process's environment, as NAME=VALUE.
    QStringList environment = {};
    bool forwardErrors = false;
};

class TestProcessRuns : public ::testing::TestWithParam<Run> {};

TEST_P(TestProcessRuns, StreamsStayApartAndTheExitCodeIsTheChilds) {
    const auto &run = GetParam();
    ::setenv("ORVANE_TEST_PROCESS_WORD", "inherited", 1);
    TestProcess child;
    if (!run.environment.isEmpty()) {
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const auto &entry : run.environment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0),
                               entry.section(QLatin1Char('='), 1));
        child.setProcessEnvironment(environment);
    }
    if (run.forwardErrors)
        child.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("sh"), {QStringLiteral("-c"), run.script});
    ASSERT_TRUE(spinUntil([&] { return child.state() == TestProcess::NotRunning; }));
    EXPECT_EQ(child.readAllStandardOutput(), run.output);
    EXPECT_EQ(child.readAllStandardError(), run.error);
    EXPECT_EQ(child.exitCode(), run.exitCode);
    EXPECT_EQ(child.processId(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TestProcessRuns,
    ::testing::Values(
        Run{"BothStreams", "printf out; printf err >&2; exit 3", "out", "err", 3},
        Run{"NothingPrinted", "exit 0", "", "", 0},
        Run{"TheEnvironment", "printf %s \"$ORVANE_TEST_PROCESS_WORD\"", "inherited", "", 0},
        Run{"AnEnvironmentOfItsOwn",
            "printf %s \"$ORVANE_TEST_PROCESS_WORD\"",
            "replaced",
            "",
            0,
            {"ORVANE_TEST_PROCESS_WORD=replaced"}},
        // The error goes to the test's own, where a failure's log shows it.
        Run{"ForwardedErrors",
            "printf out; printf 'a forwarded error\\n' >&2",
            "out",
            "",
            0,
            {},
            true},
        // Far more than a pipe holds: the child must not stall on a stream nobody drains.
        Run{"MoreThanAPipeHolds", "head -c 300000 /dev/zero | tr '\\0' x", QByteArray(300'000, 'x'),
            "", 0},
        Run{"KilledBySignal", "kill -TERM $$", "", "", SIGTERM}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TestProcess, InputReachesTheChildAndEachReadReturnsOnlyWhatIsNew) {
    TestProcess child;
    child.start(QStringLiteral("cat"));
    ASSERT_EQ(child.state(), TestProcess::Running);
    EXPECT_GT(child.processId(), 0);
    // Far more than a pipe holds, from a child that answers as it reads: the writer must not
    // block while the answers pile up unread.
    const QByteArray data(1'000'000, 'a');
    EXPECT_EQ(child.write(data), data.size());
    QByteArray echoed;
    EXPECT_TRUE(spinUntil([&] {
        echoed += child.readAllStandardOutput();
        return echoed.size() >= data.size();
    }));
    EXPECT_EQ(echoed, data);
    EXPECT_TRUE(child.readAllStandardOutput().isEmpty());
    EXPECT_EQ(child.write("tail\n"), 5);
    QByteArray tail;
    EXPECT_TRUE(spinUntil([&] {
        tail += child.readAllStandardOutput();
        return tail.size() >= 5;
    }));
    EXPECT_EQ(tail, "tail\n");
    // What is still queued goes before the end of the input, which ends cat.
    EXPECT_EQ(child.write(data), data.size());
    child.closeWriteChannel();
    EXPECT_LE(child.write("after the end"), 0) << "nothing is taken after the end";
    echoed.clear();
    EXPECT_TRUE(spinUntil([&] {
        echoed += child.readAllStandardOutput();
        return child.state() == TestProcess::NotRunning;
    }));
    echoed += child.readAllStandardOutput();
    EXPECT_EQ(echoed, data);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(TestProcess, KillEndsTheChildAndWaitingForItThenFails) {
    TestProcess child;
    child.start(QStringLiteral("cat"));
    EXPECT_FALSE(child.waitForFinished(0)) << "cat runs until its input closes";
    child.kill();
    EXPECT_TRUE(child.waitForFinished(10'000));
    EXPECT_EQ(child.state(), TestProcess::NotRunning);
    EXPECT_EQ(child.exitCode(), SIGKILL);
    EXPECT_FALSE(child.waitForFinished(0)) << "nothing left to wait for";
    EXPECT_EQ(child.write("late"), -1);
}

TEST(TestProcess, WaitingReadsWhatTheChildPrints) {
    TestProcess child;
    child.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf done")});
    EXPECT_TRUE(child.waitForFinished(10'000));
    EXPECT_EQ(child.readAllStandardOutput(), "done");
}

TEST(TestProcess, AProgramThatIsNotThereNeverRuns) {
    TestProcess child;
    child.start(QStringLiteral("orvane-no-such-program"));
    EXPECT_EQ(child.state(), TestProcess::NotRunning);
    EXPECT_EQ(child.processId(), 0);
    EXPECT_EQ(child.write("x"), -1);
    EXPECT_FALSE(child.waitForFinished(0));
}

TEST(TestProcess, TheEndOfTheObjectLeavesNoChildBehind) {
    pid_t pid = 0;
    {
        TestProcess child;
        child.start(QStringLiteral("cat"));
        pid = static_cast<pid_t>(child.processId());
        ASSERT_GT(pid, 0);
    }
    // Killed and reaped: not even a zombie is left to signal.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
} // namespace orvane::testing
