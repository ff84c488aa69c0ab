// How the frequency control looks on a light and a dark desktop: the digits stand out from the
// background, the hovered digit is lit, a rejected entry is red. With ORVANE_UI_SCREENSHOTS set
// the pictures are saved there; CTest runs the same cases again at two pixels per point.

#include "FrequencyControlFixture.h"
#include "ui/DesktopPalette.h"

#include <QDir>
#include <QStyle>

#include <functional>

namespace orvane::testing {
namespace {

enum class Look { tuned, hovered, editing, rejected, disconnected, unknown };

struct LookCase {
    const char *name;
    Look look;
};

void PrintTo(const LookCase &c, std::ostream *out) {
    *out << c.name;
}

class FrequencyControlLook : public ::testing::TestWithParam<std::tuple<LookCase, bool>> {};

class LookFixture : public DesktopColours, public FrequencyControlTest {
public:
    explicit LookFixture(bool dark)
        : DesktopColours(dark) {}
    void TestBody() override {}
};

double contrast(const QColor &a, const QColor &b) {
    return std::abs(a.lightnessF() - b.lightnessF());
}

TEST_P(FrequencyControlLook, ReadsOnTheDesktopsColours) {
    const auto &[look, dark] = GetParam();
    LookFixture f(dark);
    auto &display = f.display();
    // Sized first: a relayout under a resting pointer would move the hover.
    f.window.resize(f.window.sizeHint());
    FrequencyControlTest::settle();
    switch (look.look) {
    case Look::tuned:
        break;
    case Look::hovered:
        f.hover(3);
        break;
    case Look::editing:
        f.control->beginEntry();
        break;
    case Look::rejected:
        f.control->beginEntry(QStringLiteral("470m"));
        f.control->submitEntry();
        break;
    case Look::disconnected:
        f.controller.disconnect();
        break;
    case Look::unknown:
        // Connected again, before the radio has said where it is tuned.
        f.controller.disconnect();
        f.connectAndOpen();
        break;
    }
    FrequencyControlTest::settle();

    const auto shot = f.control->grab();
    const auto image = shot.toImage();
    const double ratio = shot.devicePixelRatio();
    EXPECT_EQ(ratio, f.control->devicePixelRatioF());
    const auto background = f.window.palette().color(QPalette::Window);

    // The darkest (light desktop) or brightest (dark desktop) pixel inside a rectangle.
    auto inkIn = [&](QRectF rect) {
        QColor best = background;
        const auto area = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toRect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const auto colour = image.pixelColor(x, y);
                if (contrast(colour, background) > contrast(best, background))
                    best = colour;
            }
        return best;
    };
    auto inControl = [&](QWidget &widget, QRectF rect) {
        return rect.translated(widget.mapTo(f.control, QPoint()));
    };

    if (look.look == Look::editing || look.look == Look::rejected) {
        auto &entry = f.entry();
        const auto area = inControl(entry, QRectF(entry.rect()));
        if (look.look == Look::rejected) {
            int red = 0;
            const auto pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toRect();
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const auto colour = image.pixelColor(x, y);
                    red += colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
                }
            // The strokes of "470m" at 52 points, not a stray pixel.
            EXPECT_GT(red, 300 * ratio * ratio);
        } else {
            EXPECT_GT(contrast(inkIn(area), entry.palette().color(QPalette::Base)), 0.6);
        }
    } else {
        // The second character: a digit, or a dash while the frequency is unknown.
        const auto &digit = display.digits().cells().at(1).rect;
        const auto ink = inkIn(inControl(display, digit));
        const bool dimmed = look.look == Look::disconnected || look.look == Look::unknown;
        EXPECT_GT(contrast(ink, background), dimmed ? 0.2 : 0.6);
    }
    if (look.look == Look::hovered) {
        EXPECT_EQ(display.hoveredPlace(), 3);
        // The lit digit's corner, clear of its glyph, is tinted by the accent.
        const auto &rect = f.cell(3).rect;
        const auto corner = inControl(display, QRectF(rect.left() + 3, rect.top() + 3, 1, 1));
        const auto tinted = image.pixelColor((corner.topLeft() * ratio).toPoint());
        EXPECT_NE(tinted, background);
        EXPECT_GT(tinted.blueF(), tinted.redF());
    }

    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty()) {
        const auto name = QStringLiteral("freq-control-%1-%2-dpr%3.png")
                              .arg(QString::fromLatin1(look.name),
                                   dark ? QStringLiteral("dark") : QStringLiteral("light"))
                              .arg(ratio);
        f.window.grab().save(QDir(directory).filePath(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, FrequencyControlLook,
                         ::testing::Combine(::testing::Values(LookCase{"tuned", Look::tuned},
                                                              LookCase{"hovered", Look::hovered},
                                                              LookCase{"editing", Look::editing},
                                                              LookCase{"rejected", Look::rejected},
                                                              LookCase{"disconnected",
                                                                       Look::disconnected},
                                                              LookCase{"unknown", Look::unknown}),
                                            ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Dark" : "Light");
                         });

} // namespace
} // namespace orvane::testing
