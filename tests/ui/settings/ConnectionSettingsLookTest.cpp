// The Connection tab as the settings window holds it (500 points wide), light and dark, on USB
// and on the network with a test result. With ORVANE_UI_SCREENSHOTS set the pictures are saved
// there for looking at.

#include "ConnectionSettingsFixture.h"
#include "ui/DesktopPalette.h"
#include "ui/settings/SettingsWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTabWidget>

namespace orvane::testing {
namespace {

/// Whether some pixel of the widget's picture is near `colour` in every channel.
bool showsColour(QWidget *widget, const QColor &colour) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 24 &&
                std::abs(pixel.green() - colour.green()) < 24 &&
                std::abs(pixel.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

/// Keeps a picture of `widget` for looking at when ORVANE_UI_SCREENSHOTS names a folder.
void keepPicture(QWidget *widget, const QString &name) {
    const auto directory = qEnvironmentVariable("ORVANE_UI_SCREENSHOTS");
    if (!directory.isEmpty())
        widget->grab().save(QDir(directory).filePath(name + QStringLiteral(".png")));
}

/// Whether all of the wrapped text fits its height and no enclosing widget cuts it off.
bool showsEveryLine(QWidget *label) {
    if (label->height() < label->heightForWidth(label->width()))
        return false;
    for (QWidget *outer = label->parentWidget(); outer; outer = outer->parentWidget()) {
        const QRect placed(label->mapTo(outer, QPoint(0, 0)), label->size());
        if (!outer->rect().contains(placed))
            return false;
        if (outer->isWindow())
            break;
    }
    return true;
}

TEST_F(ConnectionSettingsTest, FitsTheSettingsWindowWithEitherLinkAndKeepsItsFieldsInOneColumn) {
    settings.setRigModel(RadioModel::ic705);
    const QString port = QStringLiteral(
        "/dev/serial/by-id/"
        "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_IC-7300_03001234-if00-"
        "port0");
    ports = {port};
    settings.setSerialPort(port);
    // The window's tab view at its smallest.
    QTabWidget tabs;
    tabs.resize(SettingsWindow::tabsWidth, SettingsWindow::tabsMinimumHeight);
    ConnectionSettingsView *tab = view.get();
    tabs.addTab(view.release(), QStringLiteral("Connection"));
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    view.reset(tab); // the fixture's helpers reach it as before; the tabs give it up below

    QList<QWidget *> fields = {tab->modelPicker(), tab->civAddressField()};
    int column = -1;
    // The IC-7300 on the network has a caption of its own, on the station server it needs.
    const struct {
        RadioModel model;
        ConnectionType type;
        const char *picture;
    } cases[] = {
        {RadioModel::ic705, ConnectionType::usb, "usb"},
        {RadioModel::ic705, ConnectionType::network, "network"},
        {RadioModel::ic7300, ConnectionType::network, "network-ic7300"},
    };
    for (const auto &[model, type, picture] : cases) {
        SCOPED_TRACE(picture);
        settings.setRigModel(model);
        settings.setConnectionType(type);
        clickTest();
        link().completeOpen(OpenResult::failed(TransportError::openFailed(
            port.toStdString() +
            ": Permission denied. Add your user to the dialout group, then log in again.")));
        QCoreApplication::sendPostedEvents();

        EXPECT_GE(tab->width(), tab->minimumSizeHint().width()) << "nothing is squeezed";
        EXPECT_LE(tab->heightForWidth(tab->width()), tab->height()) << "nothing is pushed out";
        EXPECT_TRUE(showsEveryLine(tab->resultText()));
        if (type == ConnectionType::network) {
            EXPECT_TRUE(showsEveryLine(tab->networkCaption()));
        }
        keepPicture(&tabs, QStringLiteral("conn-settings-in-tabs-%1").arg(picture));

        const QList<QWidget *> shown =
            type == ConnectionType::usb
                ? QList<QWidget *>{tab->usbButton(), tab->serialPortPicker(), tab->baudRatePicker()}
                : QList<QWidget *>{tab->usbButton(), tab->hostField(), tab->portField(),
                                   tab->usernameField(), tab->passwordField()};
        for (QWidget *field : fields + shown) {
            const int left = field->mapTo(tab, QPoint(0, 0)).x();
            if (column < 0)
                column = left;
            EXPECT_EQ(left, column) << field->metaObject()->className();
        }
    }
    tab->setParent(nullptr);
}

TEST_F(ConnectionSettingsTest, CaptionsAreSecondaryAndTheOutcomeIsGreenOrRed) {
    settings.setRigModel(RadioModel::ic705);
    settings.setHost(QStringLiteral("ic705.local"));
    settings.setUsername(QStringLiteral("operator"));
    settings.setPassword(QStringLiteral("secret"));
    ports = {QStringLiteral("/dev/serial/by-id/usb-Icom_Inc._IC-705_IC-705_12001234-if00")};
    settings.setSerialPort(ports.front());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        DesktopColours colours(dark);
        const struct {
            RadioModel model;
            bool network;
            const char *picture;
        } cases[] = {
            {RadioModel::ic705, false, "usb"},
            {RadioModel::ic705, true, "network"},
            {RadioModel::ic7300, true, "network-ic7300"},
        };
        for (const auto &[model, network, picture] : cases) {
            SCOPED_TRACE(picture);
            settings.setRigModel(model);
            settings.setConnectionType(network ? ConnectionType::network : ConnectionType::usb);
            view = std::make_unique<ConnectionSettingsView>(settings, controller);
            view->serialPortPicker()->setLister([this] { return ports; });
            view->resize(SettingsWindow::tabsWidth, SettingsWindow::tabsMinimumHeight);
            showView();
            clickTest();
            // A by-id path and the advice after it take three lines here.
            if (network)
                answerTest(defaultCIVAddress(model));
            else
                link().completeOpen(OpenResult::failed(TransportError::openFailed(
                    ports.front().toStdString() +
                    ": Permission denied. Add your user to the dialout group, then log in "
                    "again.")));
            // The one turn of the event loop the window gets before it paints the outcome.
            QCoreApplication::sendPostedEvents();

            const QString captionText = network
                                            ? QStringLiteral("Use the network user name and "
                                                             "password set in the radio's "
                                                             "Network menu.")
                                            : QStringLiteral("Set the radio's CI-V USB baud rate "
                                                             "to match.");
            QLabel *caption = nullptr;
            for (auto *label : view->findChildren<QLabel *>())
                if (label->text() == captionText)
                    caption = label;
            if (!hasOwnPort(model, ConnectionType::network))
                caption = view->networkCaption(); // it names the model
            ASSERT_TRUE(caption);
            EXPECT_TRUE(caption->isVisible());
            EXPECT_EQ(caption->foregroundRole(), QPalette::PlaceholderText);
            EXPECT_LT(caption->font().pointSizeF(), view->font().pointSizeF());

            EXPECT_TRUE(showsEveryLine(view->resultText()))
                << view->resultText()->text().toStdString();

            const QColor outcome = network ? QColor(0x28, 0xA7, 0x45) : QColor(0xDC, 0x35, 0x45);
            EXPECT_TRUE(showsColour(view->resultRow(), outcome));

            EXPECT_TRUE(showsEveryLine(caption));
            keepPicture(view.get(),
                        QStringLiteral("conn-settings-%1-%2")
                            .arg(QString::fromLatin1(picture), dark ? "dark" : "light"));
        }
    }
}

} // namespace
} // namespace orvane::testing
