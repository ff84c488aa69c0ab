// A serial port given by its path, typed or picked: a pseudo-terminal and a link to one (what
// the simulator's --link makes) are taken as given, with the device a link leads to shown
// beside it; what cannot be a port is refused with the reason, and the stored port stays.

#include "support/TemporarySettings.h"
#include "ui/settings/SerialPortNames.h"
#include "ui/settings/SerialPortPicker.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace orvane {
namespace {

/// A pseudo-terminal's master held open for the test, its slave's path, and in a folder of
/// the test's own a link to the slave, a plain file and a folder.
class SerialPortPath : public ::testing::Test {
protected:
    SerialPortPath() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            terminal = QString::fromLocal8Bit(::ptsname(master));
        link = folder.filePath(QStringLiteral("orvane-radio"));
        QFile::link(terminal, link);
        plainFile = folder.filePath(QStringLiteral("notes.txt"));
        QFile file(plainFile);
        file.open(QIODevice::WriteOnly);
        settings.setSerialPort(QStringLiteral("/dev/ttyUSB0"));
        picker.setLister([] { return QStringList{QStringLiteral("/dev/ttyUSB0")}; });
        picker.rescan();
    }
    ~SerialPortPath() override {
        if (master >= 0)
            ::close(master);
    }

    int master = -1;
    QString terminal;
    QTemporaryDir folder;
    QString link;
    QString plainFile;
    testing::TemporarySettings settings;
    SerialPortPicker picker{settings};
};

TEST_F(SerialPortPath, TakesATerminalOrALinkAndRefusesTheRest) {
    ASSERT_FALSE(terminal.isEmpty());
    const struct {
        const char *name;
        QString typed;
        QString stored; ///< empty: refused, the port as it was
        const char *reason = "";
    } cases[] = {
        {"pseudo-terminal", terminal, terminal},
        {"link, kept as the link", link, link},
        {"blanks and a doubled slash", QStringLiteral("  ") + folder.path() + "//orvane-radio ",
         link},
        {"plain file", plainFile, {}, "is not a serial port"},
        {"folder", folder.path(), {}, "is not a serial port"},
        {"nothing there", folder.filePath(QStringLiteral("gone")), {}, "There is nothing at"},
        {"not a whole path", QStringLiteral("ttyUSB1"), {}, "is not a whole path"},
        {"empty", QString(), {}, "is not a whole path"},
    };
    for (const auto &c : cases) {
        settings.setSerialPort(QStringLiteral("/dev/ttyUSB0"));
        const bool taken = picker.choosePath(c.typed);
        EXPECT_EQ(taken, !c.stored.isEmpty()) << c.name;
        EXPECT_EQ(settings.serialPort(), c.stored.isEmpty() ? "/dev/ttyUSB0" : c.stored) << c.name;
        EXPECT_TRUE(picker.refusal().contains(QString::fromUtf8(c.reason))) << c.name;
        if (!taken) {
            auto *message = picker.findChild<QMessageBox *>(QStringLiteral("serialPortRefusal"));
            ASSERT_NE(message, nullptr) << c.name;
            EXPECT_EQ(message->text(), picker.refusal());
            delete message;
        }
    }
}

TEST_F(SerialPortPath, ALinkShowsTheDeviceItLeadsTo) {
    ASSERT_TRUE(picker.choosePath(link));
    const auto *box = picker.comboBox();
    EXPECT_EQ(box->currentData().toString(), link);
    EXPECT_EQ(box->currentText(), link + QStringLiteral(" → ") + terminal);
    EXPECT_EQ(SerialPortNames::displayText(terminal), terminal) << "a device is its own name";
}

// A path is the user's text: its tool tip shows it as written, never as markup.
TEST_F(SerialPortPath, APathWithMarkupIsShownAsWritten) {
    const QString odd = folder.filePath(QStringLiteral("<i>radio"));
    ASSERT_TRUE(QFile::link(terminal, odd));
    ASSERT_TRUE(picker.choosePath(odd));
    const auto *box = picker.comboBox();
    EXPECT_TRUE(box->toolTip().contains(odd.toHtmlEscaped())) << box->toolTip().toStdString();
    EXPECT_FALSE(box->toolTip().contains(QStringLiteral("<i>")));
    EXPECT_EQ(box->itemData(box->currentIndex(), Qt::ToolTipRole).toString(), box->toolTip());
}

// The button beside the list opens a file dialog that shows devices, keeps links as links, and
// whose name field takes a typed path.
TEST_F(SerialPortPath, OtherOpensADialogThatTakesATypedPath) {
    auto *box = picker.comboBox();
    QTest::mouseClick(picker.otherButton(), Qt::LeftButton);
    auto *dialog = picker.findChild<QFileDialog *>(QStringLiteral("serialPortPath"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontResolveSymlinks));
    EXPECT_TRUE(dialog->filter().testFlag(QDir::System)) << "devices are system files";
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(link);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(settings.serialPort(), link);
    EXPECT_TRUE(picker.refusal().isEmpty());
    EXPECT_EQ(box->currentData().toString(), link);
}

} // namespace
} // namespace orvane
