// How the controls panel looks in the main window on a light and a dark desktop, receiving and
// transmitting: the badge and the transmit button carry their colours on either, and the meter
// tracks stand out from the window. With ORVANE_UI_SCREENSHOTS set the pictures are saved there
// for looking at; run once more with QT_SCALE_FACTOR=2 for a HiDPI screen.

#include "support/EventLoop.h"
#include "ui/DesktopPalette.h"
#include "ui/panel/MeterBar.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/panel/TransmitButton.h"
#include "ui/window/MainWindowFixture.h"

#include <QDir>
#include <QLabel>

namespace orvane::testing {
namespace {

// Grabs the whole main window as an image and reads single pixels from it, so what counts is what
// was painted and not what a widget claims. The first parameter is a dark desktop, the second is
// transmitting. Scripted frames bring the panel into the wanted state, and the bars must come to
// rest before the picture is taken. The palette belongs to the whole application, so the fixture
// sets it before building the window and puts the old one back after the window is gone.
class PanelLook : public MainWindowTest,
                  public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    PanelLook()
        : savedPalette(QApplication::palette()) {
        QApplication::setPalette(desktopPalette(std::get<0>(GetParam())));
        window = std::make_unique<MainWindow>(settings, controller);
    }
    ~PanelLook() override {
        window.reset();
        QApplication::setPalette(savedPalette);
    }

    // Sends a level as a subcommand and two BCD bytes, high digits first: 128 on 0x0A becomes 0A
    // 01 28.
    void level(std::uint8_t command, std::uint8_t subCommand, std::int64_t value) {
        Bytes payload{subCommand};
        const auto digits = bcdBigEndian(value, 2);
        payload.insert(payload.end(), digits.begin(), digits.end());
        link().push(radioFrame(command, payload));
    }

    QPalette savedPalette;
};

// Bounds and not exact shades, so each desktop may have its own green: (50, 200, 90) passes, a
// grey does not.
bool isGreen(QColor c) {
    return c.green() > 120 && c.red() < 120 && c.blue() < 120;
}
bool isRed(QColor c) {
    return c.red() > 180 && c.green() < 100 && c.blue() < 100;
}

TEST_P(PanelLook, BadgeButtonAndMetersShowTheirColours) {
    const auto [dark, transmitting] = GetParam();
    showWindow();
    connectPlaying();
    reportFrequency(14'074'000);
    // USB on FIL2, then width index 31, whose digits are BCD, data off, first preamp, no
    // attenuator, AGC Mid and split on.
    link().push(radioFrame(0x04, {0x01, 0x02}));
    link().push(radioFrame(0x1A, {0x03, 0x31}));
    link().push(radioFrame(0x1A, {0x06, 0x00}));
    link().push(radioFrame(0x16, {0x02, 0x01}));
    link().push(radioFrame(0x11, {0x00}));
    link().push(radioFrame(0x16, {0x12, 0x02}));
    link().push(radioFrame(0x0F, {0x01}));
    level(0x14, 0x0A, 128);
    level(0x14, 0x02, 230);
    level(0x15, 0x02, 160);
    if (transmitting) {
        // Both are needed: the button follows the controller's request, while badge and meters
        // follow the radio's own report.
        controller.startTransmit();
        link().push(radioFrame(0x1C, {0x00, 0x01}));
        level(0x15, 0x11, 180);
        level(0x15, 0x12, 30);
        level(0x15, 0x13, 50);
    }
    window->resize(window->minimumSizeHint());
    auto &panel = static_cast<RadioStatusView &>(window->controlsPanel());
    // The meters slide to their readings.
    ASSERT_TRUE(spinUntil([&] {
        for (auto *meter : panel.findChildren<MeterBar *>())
            if (meter->shownValue() != meter->value())
                return false;
        return true;
    }));
    const auto shot = window->grab();
    const auto image = shot.toImage();
    const auto ratio = shot.devicePixelRatio();
    // Widget points are in logical pixels and the image in device pixels: at a ratio of 2, the
    // window point (10, 20) is read at (20, 40).
    auto pixel = [&](QWidget &widget, QPoint at) {
        return image.pixelColor(widget.mapTo(window.get(), at) * ratio);
    };
    auto &badge = panel.badge();
    const auto badgeFill = pixel(badge, {3, badge.height() / 2});
    EXPECT_TRUE(transmitting ? isRed(badgeFill) : isGreen(badgeFill))
        << badgeFill.name().toStdString();
    auto &button = panel.transmitButton();
    EXPECT_EQ(pixel(button, {6, button.height() / 2}), button.tint());
    auto &meter = transmitting ? panel.swrMeter() : panel.sMeter();
    // From here on the name means the background colour, not the main window; the pixel helper was
    // written above and still maps to the window.
    const auto window = QApplication::palette().color(QPalette::Window);
    // Halfway up the track and 6 pixels in from its right end, which the readings sent above leave
    // unfilled.
    const auto emptyEnd =
        pixel(meter, {meter.width() - 6, meter.height() - MeterBar::trackHeight / 2});
    // The difference counts in either direction, as a track may be lighter or darker than the
    // window around it.
    EXPECT_GT(std::abs(emptyEnd.lightness() - window.lightness()), 12) << "the empty track shows";

    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty())
        image.save(QDir(directory).filePath(
            QStringLiteral("controls-panel-%1-%2-%3x.png")
                .arg(transmitting ? QStringLiteral("transmitting") : QStringLiteral("receiving"),
                     dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(ratio)));
}

/// Not connected: nothing transmits, so only the desktop varies.
class FadedPanelLook : public PanelLook {};

// The bar paints its own background, which must match the faded panel around it exactly, or a box
// would show.
TEST_P(FadedPanelLook, MetersShowTheWindowBehindThem) {
    showWindow();
    auto &panel = static_cast<RadioStatusView &>(window->controlsPanel());
    const auto image = window->grab().toImage();
    auto &meter = panel.sMeter();
    // Between the title and the text, and just left of the meter: both the faded background.
    const auto inside = image.pixelColor(meter.mapTo(window.get(), QPoint(meter.width() / 2, 4)));
    const auto beside = image.pixelColor(meter.mapTo(window.get(), QPoint(-4, 4)));
    EXPECT_EQ(inside, beside);
}

// Two by two gives four runs, named like DarkTransmitting.
INSTANTIATE_TEST_SUITE_P(Desktops, PanelLook,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) ? "Dark" : "Light") +
                                    (std::get<1>(info.param) ? "Transmitting" : "Receiving");
                         });

// The second value is pinned to false to keep the inherited parameter type; the name can then
// leave it out and stay unique.
INSTANTIATE_TEST_SUITE_P(Desktops, FadedPanelLook,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(false)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) ? "Dark" : "Light");
                         });

} // namespace
} // namespace orvane::testing
