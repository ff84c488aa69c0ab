// The panel with every group open, in the main window at its smallest and at 1920x1080, on a
// light and a dark desktop (this program runs again at two device pixels per point): every
// control in full view, none over another, a switched-on switch standing out from one that is
// off. With ORVANE_UI_SCREENSHOTS set the pictures are saved there for looking at.

#include "protocol/BCD.h"
#include "support/EventLoop.h"
#include "ui/DesktopPalette.h"
#include "ui/panel/FrontPanelGroups.h"
#include "ui/panel/LabeledControl.h"
#include "ui/panel/RadioStatusView.h"
#include "ui/panel/ReceiveControls.h"
#include "ui/scope/ScopeArea.h"
#include "ui/widgets/SegmentButton.h"
#include "ui/window/MainWindowFixture.h"

#include <QDir>

namespace orvane::testing {
namespace {

// The parameter is the desktop, true for dark, and the window size asked for.
class GroupsLook : public MainWindowTest,
                   public ::testing::WithParamInterface<std::tuple<bool, QSize>> {
protected:
    // The palette belongs to the whole application, so the old one is saved first. The new palette
    // and the open groups are set before the window is built, so that it starts with both.
    GroupsLook()
        : savedPalette(QApplication::palette()) {
        QApplication::setPalette(desktopPalette(std::get<0>(GetParam())));
        settings.setPanelSections({true, true, true});
        window = std::make_unique<MainWindow>(settings, controller);
    }
    // The window goes before the palette is put back, so it is not restyled on its way out;
    // without the restoring, the next test would inherit this desktop.
    ~GroupsLook() override {
        window.reset();
        QApplication::setPalette(savedPalette);
    }
    // The value travels as two BCD bytes, high digits first: 200 is sent as 02 00 after the
    // sub-command.
    void level(std::uint8_t subCommand, std::int64_t value) {
        Bytes payload{subCommand};
        const auto digits = bcdBigEndian(value, 2);
        payload.insert(payload.end(), digits.begin(), digits.end());
        link().push(radioFrame(0x14, payload));
    }

    QPalette savedPalette;
};

TEST_P(GroupsLook, EveryControlIsInFullViewAndTheSwitchesShowTheirState) {
    const auto [dark, size] = GetParam();
    showWindow();
    connectPlaying();
    reportFrequency(14'074'000);
    link().push(radioFrame(0x04, {0x01, 0x01}));
    link().push(radioFrame(0x1A, {0x03, 0x31}));
    for (std::uint8_t sub :
         {0x01, 0x03, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x12})
        level(sub, 200);
    link().push(radioFrame(0x16, {0x22, 0x01})); // NB on
    link().push(radioFrame(0x16, {0x40, 0x00})); // NR off
    link().push(radioFrame(0x15, {0x01, 0x01})); // squelch open
    const auto least = window->minimumSizeHint();
    // A size of 0 by 0 grows to the least size, which is how the smallest window is asked for. The
    // larger one is also never squeezed below that minimum.
    window->resize(size.expandedTo(least));
    // Lets the layout and the reports take effect before positions are measured.
    QCoreApplication::processEvents();

    auto &panel = static_cast<RadioStatusView &>(window->controlsPanel());
    auto &groups = panel.groups();
    const QRect inside = window->rect();
    // Each control is compared with those placed before it, so each pair is checked once.
    std::vector<std::pair<QWidget *, QRect>> placed;
    for (auto *control : groups.findChildren<QWidget *>()) {
        // A labelled control counts as one piece. What sits directly inside it is left out, since
        // a slider would overlap its own frame; other widgets count if Tab reaches them.
        const bool isControl = qobject_cast<LabeledControl *>(control) ||
                               (control->focusPolicy() & Qt::TabFocus &&
                                !qobject_cast<LabeledControl *>(control->parentWidget()));
        if (!isControl || !control->isVisibleTo(window.get()))
            continue;
        // Positions are brought into window coordinates, as controls with different parents could
        // not be compared otherwise.
        const QRect at(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(at))
            << control->accessibleName().toStdString() << " runs off the window";
        EXPECT_GE(control->width(), control->minimumSizeHint().width())
            << control->accessibleName().toStdString() << " squeezed";
        for (const auto &[other, where] : placed)
            EXPECT_FALSE(at.intersects(where)) << control->accessibleName().toStdString()
                                               << " over " << other->accessibleName().toStdString();
        placed.emplace_back(control, at);
    }
    EXPECT_GE(window->scopeArea().height(), 220 + 20 + 150) << "the scope keeps its room";

    const auto shot = window->grab();
    const auto image = shot.toImage();
    const auto ratio = shot.devicePixelRatio();
    // Takes the colour near the left edge at half height, away from a centred label. The grabbed
    // image is in device pixels, so the point is multiplied by the ratio: at two pixels per point,
    // (3, 12) is read at (6, 24).
    auto fill = [&](QWidget &button) {
        return image.pixelColor(button.mapTo(window.get(), QPoint(3, button.height() / 2)) * ratio);
    };
    const auto on = fill(groups.receive().noiseBlanker());
    const auto off = fill(groups.receive().noiseReduction());
    // Lightness and hue differences are added, so either may carry the distinction: an accent as
    // light as the plain button still passes by its hue.
    EXPECT_GT(std::abs(on.lightness() - off.lightness()) + std::abs(on.hue() - off.hue()), 30)
        << "on " << on.name().toStdString() << ", off " << off.name().toStdString();

    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty())
        image.save(QDir(directory).filePath(
            QStringLiteral("panel-groups-%1x%2-%3-%4x.png")
                .arg(size.width())
                .arg(size.height())
                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(ratio)));
}

// Two desktops and two sizes make four runs.
INSTANTIATE_TEST_SUITE_P(Desktops, GroupsLook,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(QSize(0, 0), QSize(1920, 1080))),
                         [](const auto &info) {
                             // Test names must be unique and without spaces, hence forms such as
                             // "DarkSmallest"; the empty size is the one that means smallest.
                             return std::string(std::get<0>(info.param) ? "Dark" : "Light") +
                                    (std::get<1>(info.param).isEmpty() ? "Smallest" : "FullHD");
                         });

} // namespace
} // namespace orvane::testing
