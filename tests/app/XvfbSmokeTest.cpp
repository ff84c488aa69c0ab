// The program on a real X server, as a desktop user starts it: Xvfb on a free display, orvane
// with the X platform plugin against its simulated radio, a spectrum on screen, and SIGTERM
// ending it with status 0. A platform plugin or a library the plugin needs that is missing fails
// here, not on a user's first start. The Wayland plugin is only checked for: a compositor is
// beyond what the test machines run.

#include "support/EventLoop.h"

#include <QByteArray>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;
using testing::spinUntil;

/// A screenshot in the X window dump format that xwd writes, for true-colour visuals.
struct WindowDump {
    int width = 0, height = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    int bytesPerLine = 0;
    bool isLittleEndian = true;
    QByteArray pixels;

    static std::optional<WindowDump> parse(const QByteArray &file) {
        constexpr int headerWords = 25;
        if (file.size() < headerWords * 4)
            return std::nullopt;
        auto word = [&](int index) {
            return qFromBigEndian<std::uint32_t>(file.constData() + index * 4);
        };
        const auto headerSize = word(0);
        if (word(1) != 7 || word(2) != 2) // version 7, ZPixmap
            return std::nullopt;
        WindowDump dump;
        dump.width = int(word(4));
        dump.height = int(word(5));
        dump.isLittleEndian = word(7) == 0;
        dump.bytesPerLine = int(word(12));
        dump.redMask = word(14);
        dump.greenMask = word(15);
        dump.blueMask = word(16);
        const auto colours = word(19);
        const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
        const qsizetype length = qsizetype(dump.bytesPerLine) * dump.height;
        // xwd gives 24 as the bits per pixel of a 24-bit visual, whose pixels take 32 each.
        if (dump.width <= 0 || dump.bytesPerLine < dump.width * 4 || file.size() < start + length)
            return std::nullopt;
        dump.pixels = file.mid(start, length);
        return dump;
    }

    static int channel(std::uint32_t pixel, std::uint32_t mask) {
        const auto value = (pixel & mask) >> std::countr_zero(mask);
        return int(value * 255 / (mask >> std::countr_zero(mask)));
    }

    /// Pixels of the spectrum trace's colour, cyan, antialiased edges included; the fill under
    /// the trace is much darker.
    int cyanPixels() const {
        int count = 0;
        for (int y = 0; y < height; ++y) {
            const char *line = pixels.constData() + qsizetype(y) * bytesPerLine;
            for (int x = 0; x < width; ++x) {
                const auto pixel = isLittleEndian ? qFromLittleEndian<std::uint32_t>(line + x * 4)
                                                  : qFromBigEndian<std::uint32_t>(line + x * 4);
                if (channel(pixel, redMask) < 100 && channel(pixel, greenMask) > 150 &&
                    channel(pixel, blueMask) > 150)
                    ++count;
            }
        }
        return count;
    }
};

/// Stops a child at the end of the test however it ends: politely first, so that an X server
/// removes its lock file and socket.
struct Child {
    QProcess process;
    ~Child() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5'000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

/// A screenshot of the whole screen; none while the server does not take connections.
std::optional<WindowDump> screenshot(const QString &xwd, const QString &display) {
    QProcess shot;
    shot.start(xwd, {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-display"),
                     display});
    if (!shot.waitForFinished(10'000) || shot.exitStatus() != QProcess::NormalExit ||
        shot.exitCode() != 0)
        return std::nullopt;
    return WindowDump::parse(shot.readAllStandardOutput());
}

/// Runs an X client program on `display` and returns what it printed; empty when it failed.
QString xClient(const QString &program, QStringList arguments, const QString &display) {
    arguments << QStringLiteral("-display") << display;
    QProcess client;
    // Window titles are UTF-8; in a locale that cannot show them (none set, as on a fresh
    // machine) the X tools print a conversion failure instead of the title.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    client.setProcessEnvironment(environment);
    client.start(program, arguments);
    if (!client.waitForFinished(10'000) || client.exitCode() != 0)
        return {};
    return QString::fromUtf8(client.readAllStandardOutput());
}

/// The class part of the WM_CLASS of the top-level window titled "... — Orvane", and whether
/// that window has an icon; what docks and task switchers go by.
struct WindowIdentity {
    QString wmClass;
    bool hasIcon = false;
};

std::optional<WindowIdentity> mainWindowIdentity(const QString &display) {
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    const QString tree =
        xClient(xwininfo, {QStringLiteral("-root"), QStringLiteral("-children")}, display);
    static const QRegularExpression titled(QStringLiteral("^\\s*(0x[0-9a-f]+) \"[^\"]* — Orvane\""),
                                           QRegularExpression::MultilineOption);
    const auto match = titled.match(tree);
    if (!match.hasMatch())
        return std::nullopt;
    const QString id = match.captured(1);
    WindowIdentity identity;
    static const QRegularExpression classes(
        QStringLiteral("WM_CLASS = \"([^\"]*)\", \"([^\"]*)\""));
    const auto wmClass = classes.match(xClient(
        xprop, {QStringLiteral("-id"), id, QStringLiteral("-notype"), QStringLiteral("WM_CLASS")},
        display));
    if (wmClass.hasMatch())
        identity.wmClass = wmClass.captured(2);
    // Only the first bytes: the icon's pixels at every size would be megabytes of text.
    const QString icon = xClient(xprop,
                                 {QStringLiteral("-id"), id, QStringLiteral("-len"),
                                  QStringLiteral("16"), QStringLiteral("_NET_WM_ICON")},
                                 display);
    identity.hasIcon = icon.startsWith(QStringLiteral("_NET_WM_ICON(CARDINAL)"));
    return identity;
}

/// What the menu entry tells docks to match the window by.
QString desktopEntryWindowClass() {
    QFile entry(QStringLiteral(ORVANE_DESKTOP_FILE));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const auto &line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("StartupWMClass=")))
            return line.mid(int(std::strlen("StartupWMClass=")));
    }
    return {};
}

TEST(XvfbSmoke, TheWindowShowsASpectrumAndSIGTERMEndsWithZero) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xvfb.isEmpty() || xwd.isEmpty())
        GTEST_SKIP() << "Xvfb or xwd is not installed (scripts/install-deps installs them)";

    // Xvfb picks a free display and writes its number to the descriptor given: its output.
    Child server;
    server.process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-br")});
    QByteArray announced;
    ASSERT_TRUE(spinUntil(
        [&] {
            announced += server.process.readAllStandardOutput();
            return announced.contains('\n') || server.process.state() == QProcess::NotRunning;
        },
        30s));
    bool isNumber = false;
    const int display = announced.trimmed().toInt(&isNumber);
    ASSERT_TRUE(isNumber) << "Xvfb said: " << announced.toStdString()
                          << server.process.readAllStandardError().toStdString();
    const QString displayName = QStringLiteral(":%1").arg(display);
    // The number can come a moment before the server takes connections.
    ASSERT_TRUE(spinUntil([&] { return screenshot(xwd, displayName).has_value(); }, 30s))
        << "Xvfb on " << displayName.toStdString() << " takes no connections";

    QTemporaryDir home;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    // libxkbcommon-x11 copies counted, unterminated atom names with strndup, which is allowed;
    // AddressSanitizer's strict string checks read on to a terminator and call it an overflow.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":strict_string_checks=0"));
    Child orvane;
    orvane.process.setProcessEnvironment(environment);
    orvane.process.start(QStringLiteral(ORVANE_PROGRAM),
                         {QStringLiteral("--simulator"), QStringLiteral("--connect")});
    ASSERT_TRUE(orvane.process.waitForStarted());

    int cyan = 0;
    const bool drawn = spinUntil(
        [&] {
            if (orvane.process.state() == QProcess::NotRunning)
                return true;
            const auto dump = screenshot(xwd, displayName);
            cyan = dump ? dump->cyanPixels() : 0;
            // A trace across the scope is hundreds of pixels; text and icons are few.
            return cyan >= 150;
        },
        90s);
    ASSERT_TRUE(drawn) << "no spectrum on screen; " << cyan << " cyan pixels";
    ASSERT_EQ(orvane.process.state(), QProcess::Running)
        << "orvane ended on its own with status " << orvane.process.exitCode() << ": "
        << orvane.process.readAllStandardError().toStdString();
    EXPECT_GE(cyan, 150);
    RecordProperty("cyanPixels", cyan);

    // A dock groups the window under the menu entry only when the classes agree.
    if (!QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        const auto identity = mainWindowIdentity(displayName);
        ASSERT_TRUE(identity.has_value()) << "no window titled \"… — Orvane\"";
        EXPECT_EQ(identity->wmClass.toStdString(), desktopEntryWindowClass().toStdString());
        EXPECT_TRUE(identity->hasIcon) << "the window has no icon of its own";
    }

    ::kill(static_cast<pid_t>(orvane.process.processId()), SIGTERM);
    ASSERT_TRUE(orvane.process.waitForFinished(20'000));
    EXPECT_EQ(orvane.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvane.process.exitCode(), 0) << orvane.process.readAllStandardError().toStdString();
}

TEST(XvfbSmoke, TheXAndWaylandPlatformPluginsAreInstalled) {
    const QString platforms =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/");
    for (const auto *plugin : {"libqxcb.so", "libqwayland-generic.so", "libqwayland-egl.so"})
        EXPECT_TRUE(QFile::exists(platforms + QLatin1String(plugin)))
            << platforms.toStdString() << plugin
            << " is missing (scripts/install-deps installs it)";
}

} // namespace
} // namespace orvane::app
