// The window's offers of radios found on USB: one row per radio under the banner, each with its
// button, on the progress tint in a light and a dark desktop, gone once there is nothing to
// offer. With ORVANE_UI_SCREENSHOTS set the pictures are saved there for looking at.

#include "ui/window/RadioOfferBanner.h"
#include "MainWindowFixture.h"
#include "ui/DesktopPalette.h"
#include "ui/window/Banner.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace orvane::testing {
namespace {

const QList<RadioOffer> twoRadios = {
    {QStringLiteral("Found IC-7300 on USB (ttyUSB0)"), QStringLiteral("Connect")},
    {QStringLiteral("Found IC-705 on USB (ttyACM0)"), QStringLiteral("Connect")},
};

TEST_F(MainWindowTest, OffersEachRadioFoundAndSaysWhichWasChosen) {
    showWindow();
    auto &offers = window->radioOffers();
    EXPECT_FALSE(offers.isVisible());

    offers.setOffers(twoRadios);
    EXPECT_TRUE(offers.isVisible());
    ASSERT_EQ(offers.buttons().size(), 2);
    EXPECT_EQ(offers.buttons()[1]->text(), QStringLiteral("Connect"));
    EXPECT_EQ(offers.buttons()[1]->accessibleDescription(), twoRadios[1].text);
    QStringList shown;
    for (const auto *label : offers.findChildren<QLabel *>())
        shown << label->text();
    EXPECT_EQ(shown, (QStringList{twoRadios[0].text, twoRadios[1].text}));
    // Clicking leaves the arrow keys to the window.
    EXPECT_EQ(offers.buttons()[0]->focusPolicy(), Qt::TabFocus);

    QSignalSpy chosen(&offers, &RadioOfferBanner::chosen);
    QTest::mouseClick(offers.buttons()[1], Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);

    // Something only to know has no button; the others keep their own index.
    offers.setOffers({{QStringLiteral("ttyUSB1 may be a radio, but you may not open it yet"), {}},
                      twoRadios[1]});
    ASSERT_EQ(offers.buttons().size(), 1);
    QTest::mouseClick(offers.buttons()[0], Qt::LeftButton);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 1);

    offers.setOffers({});
    EXPECT_FALSE(offers.isVisible());
    EXPECT_TRUE(offers.buttons().isEmpty());
}

TEST_F(MainWindowTest, OffersShowOnTheirTintAndLeaveTheContentItsRoom) {
    const auto saved = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(desktopPalette(dark));
        window = std::make_unique<MainWindow>(settings, controller);
        showWindow();
        window->radioOffers().setOffers(twoRadios);
        window->resize(window->minimumSizeHint());
        QCoreApplication::processEvents();
        EXPECT_GE(window->centralWidget()->height(), MainWindow::minimumContentSize.height());

        const auto shot = window->grab();
        const auto image = shot.toImage();
        auto &offers = window->radioOffers();
        const auto corner =
            offers.mapTo(window.get(), QPoint(offers.width() - 2, 2)) * shot.devicePixelRatio();
        EXPECT_NE(image.pixelColor(corner), QApplication::palette().color(QPalette::Window));

        const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
        if (!directory.isEmpty())
            image.save(QDir(directory).filePath(
                QStringLiteral("main-window-offers-%1-%2x.png")
                    .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                    .arg(shot.devicePixelRatio())));
    }
    window.reset();
    QApplication::setPalette(saved);
}

} // namespace
} // namespace orvane::testing
