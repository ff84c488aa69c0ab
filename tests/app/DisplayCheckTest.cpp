// Which environments give the program a display, before Qt is asked to open one.

#include "app/DisplayCheck.h"

#include <gtest/gtest.h>

#include <ostream>

namespace orvane::app {
namespace {

// Each row of the table at the end becomes one test, which builds an environment from that row's
// variables alone and compares the answer of hasDisplay() with the expected one. The environment
// starts out empty, so the session the tests run in cannot change a result.
struct DisplayCase {
    const char *name;
    const char *platform; ///< QT_QPA_PLATFORM, or null for unset
    const char *x;        ///< DISPLAY, or null
    const char *wayland;  ///< WAYLAND_DISPLAY, or null
    bool hasDisplay;
};

// GoogleTest finds this by the argument's namespace and shows the row's name when a test fails,
// instead of its bytes.
void PrintTo(const DisplayCase &c, std::ostream *out) {
    *out << c.name;
}

class DisplayCheckTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheckTest, TellsWhetherAWindowCanOpen) {
    const auto &c = GetParam();
    QProcessEnvironment environment;
    // Only null leaves a variable out: "empty_display" inserts both display variables with empty
    // values, which must still count as no display.
    if (c.platform)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
    if (c.x)
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.x));
    if (c.wayland)
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.wayland));
    EXPECT_EQ(hasDisplay(environment), c.hasDisplay);
}

// Row names become part of the test names, so they must be unique and free of spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayCheckTest,
    ::testing::Values(
        DisplayCase{"nothing", nullptr, nullptr, nullptr, false},
        DisplayCase{"x", nullptr, ":0", nullptr, true},
        DisplayCase{"wayland", nullptr, nullptr, "wayland-0", true},
        DisplayCase{"empty_display", nullptr, "", "", false},
        DisplayCase{"xcb_without_x", "xcb", nullptr, nullptr, false},
        DisplayCase{"offscreen", "offscreen", nullptr, nullptr, true},
        DisplayCase{"vnc_with_options", "vnc:size=800x600", nullptr, nullptr, true},
        DisplayCase{"list_ending_in_offscreen", "wayland;offscreen", nullptr, nullptr, true},
        DisplayCase{"list_of_desktop_platforms", "wayland;xcb", nullptr, nullptr, false},
        DisplayCase{"linuxfb", "linuxfb", nullptr, nullptr, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::app
