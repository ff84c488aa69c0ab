// The link-health light in the main window's status bar: what it reads, its colours, its
// tooltip, and that it follows the controller's once-a-second report.

#include "ui/window/LinkHealthIndicator.h"
#include "MainWindowFixture.h"

#include <QImage>
#include <QStatusBar>

namespace orvane::testing {
namespace {

using HealthLevel = LinkHealthReport::Level;

// Starts from counters that differ from one another (40, 38, 7, 2, 3), so a tooltip that swapped
// two of them would show. The underrun argument fills both the total and the recent count; the
// other two arguments set the latency and the recent loss.
LinkHealthReport networkReport(std::optional<Duration> latency, double loss = 0,
                               std::int64_t underruns = 0) {
    LinkHealthReport report;
    report.latency = latency;
    report.packetsLost = 40;
    report.packetsRecovered = 38;
    report.audioConcealed = 7;
    report.audioLate = 2;
    report.recentLossPercent = loss;
    report.underruns = underruns;
    report.recentUnderruns = underruns;
    report.damagedFrames = 3;
    return report;
}

// Gives the colour the light is painted in, read from a rendering of the widget, which needs no
// window on screen. The widget is first brought to its size hint, because the point read lies half
// a light's width from the left edge at mid-height.
QColor colourAtTheLight(LinkHealthIndicator &indicator) {
    indicator.resize(indicator.sizeHint());
    QImage image(indicator.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; the fill makes the reading the same on each run
    // wherever the widget paints nothing.
    image.fill(Qt::transparent);
    indicator.render(&image);
    // The file is named after the colour without its leading #, so the pictures of two levels do
    // not overwrite each other.
    if (const auto directory = qEnvironmentVariable("ORVANE_PICTURES"); !directory.isEmpty())
        image.save(
            directory +
            QStringLiteral("/link-health-%1.png").arg(indicator.lightColour().name().mid(1)));
    return image.pixelColor(LinkHealthIndicator::lightSize / 2, image.height() / 2);
}

class HealthIndicatorTest : public MainWindowTest {
protected:
    LinkHealthIndicator &indicator() { return window->linkHealthIndicator(); }
};

TEST_F(HealthIndicatorTest, ItSitsInTheStatusBarAndShowsOnlyWhileThereIsAReport) {
    showWindow();
    EXPECT_EQ(indicator().parentWidget(), window->statusBar());
    EXPECT_FALSE(indicator().isVisible());

    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    connectAndOpen();
    // The figure has to be on the link before the clock moves, because the report that brings the
    // light out is made as the second passes.
    link().statistics.roundTrip = 42ms;
    EXPECT_FALSE(indicator().isVisible()) << "nothing to say before the first second";
    keepAlive();
    clock.advance(1s);
    EXPECT_TRUE(indicator().isVisible());
    EXPECT_EQ(indicator().text(), QStringLiteral("42 ms"));
    EXPECT_EQ(indicator().lightColour(), LinkHealthIndicator::colour(HealthLevel::good));

    // 420 ms is above the 400 ms that the tooltip gives as the limit for red, while the 42 ms
    // before it was below the 150 ms for amber.
    link().statistics.roundTrip = 420ms;
    keepAlive();
    clock.advance(1s);
    EXPECT_EQ(indicator().text(), QStringLiteral("420 ms"));
    EXPECT_EQ(indicator().lightColour(), LinkHealthIndicator::colour(HealthLevel::poor));
    if (const auto directory = qEnvironmentVariable("ORVANE_PICTURES"); !directory.isEmpty())
        window->statusBar()->grab().save(directory + QStringLiteral("/status-bar.png"));

    // The light has to go with the disconnect itself: the clock is not advanced again before the
    // check.
    controller.disconnect();
    EXPECT_FALSE(indicator().isVisible());
}

TEST_F(HealthIndicatorTest, TheLightIsDrawnInTheLevelsColour) {
    struct Case {
        LinkHealthReport report;
        HealthLevel level;
    };
    // One figure at a time leaves the good range: 2 % loss lies between the limits of 1 % and 5 %,
    // and 5 underruns are past the limit of 3. The latency stays at 20 ms throughout.
    const Case cases[] = {{networkReport(20ms), HealthLevel::good},
                          {networkReport(20ms, 2.0), HealthLevel::fair},
                          {networkReport(20ms, 0, 5), HealthLevel::poor}};
    LinkHealthIndicator &light = indicator();
    for (const auto &c : cases) {
        // The report is handed straight to the widget, without a connection. The same widget
        // serves the three cases, so the colour of the case before must give way.
        light.show(c.report);
        EXPECT_EQ(colourAtTheLight(light), LinkHealthIndicator::colour(c.level));
    }
    // The three colours are told apart by more than a shade.
    EXPECT_NE(LinkHealthIndicator::colour(HealthLevel::good),
              LinkHealthIndicator::colour(HealthLevel::fair));
    EXPECT_NE(LinkHealthIndicator::colour(HealthLevel::fair),
              LinkHealthIndicator::colour(HealthLevel::poor));
}

TEST(HealthIndicatorText, TheLabelAndTooltipNameEveryFigureAndTheThresholds) {
    // 104 ms and 0.4 % are both below the amber limits of 150 ms and 1 %, so the "fair" expected
    // below comes from the single underrun alone.
    const auto network = networkReport(104ms, 0.4, 1);
    EXPECT_EQ(LinkHealthIndicator::label(network), QStringLiteral("104 ms"));
    const QString tip = LinkHealthIndicator::toolTipFor(network);
    EXPECT_TRUE(tip.contains(QStringLiteral("Link health: fair"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Ping round trip (median of the last 10 s): 104 ms")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Packets lost: 40, recovered: 38")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("0.4 %"))) << tip.toStdString();
    EXPECT_TRUE(
        tip.contains(QStringLiteral("Receive-audio packets filled in: 7, arrived too late: 2")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Receive-audio underruns: 1"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Damaged frames dropped: 3"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Amber above 150 ms, 1 % loss or any underrun; red "
                                            "above 400 ms, 5 % loss or 3 underruns in 10 s.")))
        << tip.toStdString();

    // A USB report has its own wording and its own limits, 100 and 300 ms, and leaves out the
    // packet counts, which belong to the network.
    LinkHealthReport usb;
    usb.medium = LinkHealthReport::Medium::usb;
    usb.latency = 12ms;
    usb.damagedFrames = 5;
    EXPECT_EQ(LinkHealthIndicator::label(usb), QStringLiteral("USB 12 ms"));
    const QString usbTip = LinkHealthIndicator::toolTipFor(usb);
    EXPECT_TRUE(usbTip.contains(QStringLiteral("Poll reply time (median of the last 10 s): 12 ms")))
        << usbTip.toStdString();
    EXPECT_TRUE(usbTip.contains(QStringLiteral("Amber above 100 ms, red above 300 ms.")));
    EXPECT_TRUE(usbTip.contains(QStringLiteral("Damaged frames dropped: 5")))
        << usbTip.toStdString();
    EXPECT_FALSE(usbTip.contains(QStringLiteral("Packets")));

    // A report left at its defaults has no latency: the label falls back to a dash and the tooltip
    // says why.
    LinkHealthReport silent;
    EXPECT_EQ(LinkHealthIndicator::label(silent), QStringLiteral("\u2013"));
    EXPECT_TRUE(LinkHealthIndicator::toolTipFor(silent).contains(QStringLiteral("no answer yet")));
}

} // namespace
} // namespace orvane::testing
