// The accessibility tests need what a screen reader has: Qt's AT-SPI bridge switched on, which
// happens only on a real display with an accessibility bus. Each run gets its own: the program
// starts itself again under a private X server (Xvfb) and D-Bus session, whose bus launcher
// brings up the accessibility bus, and it waits for the bridge before the first test.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *insideVariable = "ORVANE_ACCESSIBILITY_SESSION";

bool onlyLists(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

/// Replaces this process with itself under xvfb-run and dbus-run-session; returns only when
/// that could not start.
int restartInsideSession(int argc, char **argv) {
    setenv(insideVariable, "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    // Under AddressSanitizer: the X keyboard library's strndup is handed a length past its
    // string's end, which the strict check reports at every start on X; the rest holds.
    if (const char *options = std::getenv("ASAN_OPTIONS")) {
        const std::string relaxed = std::string(options) + ":strict_string_checks=0";
        setenv("ASAN_OPTIONS", relaxed.c_str(), 1);
    }
    // The private bus must not be mistaken for a desktop's: no address is inherited.
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Qt only watches for the accessibility bus and never starts it, so asking for its address
    // first makes D-Bus launch it.
    std::vector<char *> command{
        const_cast<char *>("xvfb-run"),
        const_cast<char *>("-a"),
        const_cast<char *>("dbus-run-session"),
        const_cast<char *>("--"),
        const_cast<char *>("sh"),
        const_cast<char *>("-c"),
        const_cast<char *>("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                           "org.a11y.Bus.GetAddress >/dev/null && exec \"$@\""),
        const_cast<char *>("sh")};
    for (int i = 0; i < argc; ++i)
        command.push_back(argv[i]);
    command.push_back(nullptr);
    execvp(command[0], command.data());
    std::perror("xvfb-run");
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char **argv) {
    const bool listing = onlyLists(argc, argv);
    if (!listing && !std::getenv(insideVariable))
        return restartInsideSession(argc, argv);
    if (listing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!listing && !QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000)) {
        std::fprintf(stderr, "Qt's AT-SPI bridge did not come up on the private bus\n");
        return EXIT_FAILURE;
    }
    const int result = RUN_ALL_TESTS();
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
