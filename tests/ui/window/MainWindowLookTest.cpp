// How the main window looks on a light and a dark desktop, with each banner: the banner's tint
// shows on either, and the scope stays dark. With ORVANE_UI_SCREENSHOTS set the pictures are
// saved there for looking at; run once more with QT_SCALE_FACTOR=2 for a HiDPI screen.

#include "MainWindowFixture.h"
#include "ui/DesktopPalette.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/SpectrumView.h"
#include "ui/scope/WaterfallView.h"
#include "ui/window/Banner.h"

#include <QApplication>
#include <QDir>
#include <QSlider>
#include <QStyle>

#include <functional>

namespace orvane::testing {
namespace {

// One state of the window to be pictured. The name becomes part of the test's name as well as of
// the picture's file name, so it must hold letters, digits or underscores alone, as GoogleTest
// demands.
struct WindowLookCase {
    const char *name;
    std::function<void(MainWindowTest &)> reach;
    BannerContent::Kind banner;
};

// GoogleTest finds this by argument lookup and prints the case by its name in a failure, instead
// of dumping the bytes of the struct.
void PrintTo(const WindowLookCase &c, std::ostream *out) {
    *out << c.name;
}

class MainWindowLook : public MainWindowTest,
                       public ::testing::WithParamInterface<std::tuple<WindowLookCase, bool>> {
protected:
    // The base class has built a window by the time this body runs, under the palette that was in
    // force before. The palette is therefore set first and the window made anew.
    MainWindowLook()
        : savedPalette(QApplication::palette()) {
        QApplication::setPalette(desktopPalette(std::get<1>(GetParam())));
        // Built again, so that it starts out in the desktop's colours.
        window = std::make_unique<MainWindow>(settings, controller);
    }
    // The palette belongs to the whole application and would carry over into later tests. The
    // window goes first, so that it is not recoloured on its way out.
    ~MainWindowLook() override {
        window.reset();
        QApplication::setPalette(savedPalette);
    }

    QPalette savedPalette;
};

TEST_P(MainWindowLook, BannerTintShowsAndTheScopeStaysDark) {
    const auto &[look, dark] = GetParam();
    showWindow();
    settings.setTuningStepHz(1000);
    look.reach(*this);
    // The least size: what the content needs below the toolbar.
    window->resize(window->minimumSizeHint());
    // Resizing only posts the layout work; the events must run before sizes are read or a picture
    // is taken.
    QCoreApplication::processEvents();
    EXPECT_GE(window->centralWidget()->width(), MainWindow::minimumContentSize.width());
    EXPECT_GE(window->centralWidget()->height(), MainWindow::minimumContentSize.height());

    const auto shot = window->grab();
    const auto image = shot.toImage();
    const auto ratio = shot.devicePixelRatio();
    // The picture is in device pixels and widget positions are in logical ones, hence the ratio:
    // at a ratio of 2, the window's point (100, 50) is read at (200, 100).
    auto pixel = [&](QWidget &widget, QPoint at) {
        const auto point = widget.mapTo(window.get(), at) * ratio;
        return image.pixelColor(point);
    };

    auto &scope = window->scopeArea();
    // Lightness runs from 0 to 255, so below 60 is dark whichever palette is set. The point lies
    // 10 pixels above the scope's lower edge.
    EXPECT_LT(pixel(scope, {scope.width() / 2, scope.height() - 10}).lightness(), 60);
    auto &banner = window->banner();
    EXPECT_EQ(banner.isVisible(), look.banner != BannerContent::Kind::none);
    if (banner.isVisible()) {
        const auto background = QApplication::palette().color(QPalette::Window);
        // The pixel is taken 2 in from the banner's top right corner and compared with the plain
        // window colour, so a banner without a tint fails on either desktop.
        EXPECT_NE(pixel(banner, {banner.width() - 2, 2}), background);
    }

    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty())
        image.save(QDir(directory).filePath(
            QStringLiteral("main-window-%1-%2-%3x.png")
                .arg(QString::fromLatin1(look.name),
                     dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(ratio)));
}

// Connected and playing on 14.074 MHz. The 0x04 frame reports the mode, here USB; a case may push
// another mode afterwards, as the transmit one does through causeTransmitIssue().
void connectedAt(MainWindowTest &t) {
    t.connectPlaying();
    t.reportFrequency(14'074'000);
    t.link().push(radioFrame(0x04, {0x01, 0x02}));
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, MainWindowLook,
    ::testing::Combine(
        ::testing::
            Values(WindowLookCase{"disconnected", [](MainWindowTest &) {},
                                  BannerContent::Kind::none},
                   WindowLookCase{"connected", connectedAt, BannerContent::Kind::none},
                   WindowLookCase{"progress",
                                  [](MainWindowTest &t) { t.controller.connect(t.settings); },
                                  BannerContent::Kind::activity},
                   WindowLookCase{"failed",
                                  [](MainWindowTest &t) {
                                      t.controller.connect(t.settings);
                                      // link() is the connection that connect() has just made, so
                                      // the open can be failed only after that call.
                                      t.link().completeOpen(OpenResult::failed(
                                          TransportError::openFailed("Device busy")));
                                  },
                                  BannerContent::Kind::failed},
                   WindowLookCase{
                       "transmit",
                       [](MainWindowTest &t) {
                           connectedAt(t);
                           t.causeTransmitIssue();
                       },
                       BannerContent::Kind::transmitIssue},
                   WindowLookCase{"audio", [](MainWindowTest &t) { t.connectWithAudioIssue(); },
                                  BannerContent::Kind::audioIssue},
                   WindowLookCase{
                       "stalled",
                       [](MainWindowTest &t) {
                           connectedAt(t);
                           // The clock goes to 3.5 s in seven steps of 500 ms, with keepAlive()
                           // after each, so that the connection lasts while the scope sends
                           // nothing. A single leap would leave no room for those answers.
                           const auto from = t.clock.now();
                           for (auto passed = 500ms; passed <= 3500ms; passed += 500ms) {
                               t.clock.advanceTo(from + passed);
                               t.keepAlive();
                           }
                       },
                       BannerContent::Kind::scopeStalled}),
        ::testing::Bool()),
    [](const auto &info) {
        // Joins both parameters into one suffix, such as "stalledDark" or "stalledLight"; seven
        // looks on two desktops give fourteen distinct names.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Dark" : "Light");
    });

// On a full HD screen the room goes to the trace as much as to the waterfall, and the controls
// keep the widths they need instead of stretching across the window.
class MainWindowFullHDLook : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // The base builds its window before the colours member exists, so the window is made again
    // once the member is in place.
    MainWindowFullHDLook()
        : colours(GetParam()) {
        window = std::make_unique<MainWindow>(settings, controller);
    }
    // Members of this class are destroyed before the base's destructor runs. Without the reset
    // here the window would outlive the colours.
    ~MainWindowFullHDLook() override { window.reset(); }

    DesktopColours colours;
};

TEST_P(MainWindowFullHDLook, TheTraceGrowsAndTheControlsKeepTheirWidths) {
    const bool dark = GetParam();
    showWindow();
    connectedAt(*this);
    window->resize(1920, 1080);
    QCoreApplication::processEvents();
    auto &scope = window->scopeArea();
    EXPECT_GT(scope.spectrum().height(), 300);
    EXPECT_GT(scope.waterfall().height(), 300);
    // findChildren also returns sliders that are hidden at the moment; isVisibleTo() passes those
    // over, as their width says nothing about the layout shown.
    for (auto *slider : window->controlsPanel().findChildren<QSlider *>()) {
        if (slider->isVisibleTo(window.get())) {
            EXPECT_LT(slider->width(), 250) << slider->accessibleName().toStdString();
        }
    }
    EXPECT_LT(window->controlsPanel().width(), 1200);

    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty()) {
        const auto shot = window->grab();
        // The two-string arg() fills %1 and %2 and the next one %3, giving for instance
        // main-window-full-hd-connected-dark-2x.png.
        shot.toImage().save(QDir(directory).filePath(
            QStringLiteral("main-window-full-hd-%1-%2-%3x.png")
                .arg(QStringLiteral("connected"),
                     dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(shot.devicePixelRatio())));
    }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, MainWindowFullHDLook, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
} // namespace orvane::testing
