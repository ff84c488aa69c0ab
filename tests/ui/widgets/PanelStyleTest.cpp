// Secondary text (captions, slider values) must read at a caption's size on the desktop's own
// window colour, light or dark: at least 4.5:1, as small text needs.

#include "ui/widgets/PanelStyle.h"
#include "ui/DesktopPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvane::testing {
namespace {

double luminance(QColor colour) {
    auto linear = [](float c) {
        return c <= 0.03928F ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(PanelStyle, SecondaryTextReadsOnTheWindowOfALightAndADarkDesktop) {
    for (const bool dark : {false, true}) {
        const QPalette palette = desktopPalette(dark);
        const QColor text = panel::secondaryText(palette);
        const QColor window = palette.color(QPalette::Window);
        EXPECT_GE(contrast(text, window), 4.5) << (dark ? "dark" : "light");
        // Still set apart from the primary text.
        EXPECT_LT(contrast(text, window), contrast(palette.color(QPalette::WindowText), window))
            << (dark ? "dark" : "light");
        EXPECT_EQ(text.alpha(), 255) << "opaque, so that it reads the same on any ground";
    }
}

} // namespace
} // namespace orvane::testing
