/*
 * Drives the connection settings view with simulated keys and clicks, then compares what the
 * settings hold with what the widgets show. Edits travel from a field into the settings, and
 * setter calls travel back into the fields, so many tests check both ends. Connections and
 * connection tests go through links that the test completes by hand, and a manual clock stands in
 * for waiting. Most tests show the view before typing, because key input and visibility checks
 * need a shown widget.
 */
#include "ConnectionSettingsFixture.h"
#include "ui/widgets/BannerProgress.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace orvane::testing {
namespace {

// An entry is stored when two hex digits remain after trimming; otherwise the address in force
// stays and so does the text. The same " 94 " ends differently by model: the IC-705 starts at A4,
// so 94 is a change and the field is rewritten as "94", while the IC-7300 is at 94 already and its
// text is left alone.
TEST_F(ConnectionSettingsTest, AddressIsTakenOnlyWhenItIsTwoHexDigits) {
    struct Case {
        const char *name;
        RadioModel model;
        const char *entered;
        bool pasted; // arrives whole, as from the clipboard, rather than key by key
        std::uint8_t stored;
        const char *shown;
    };
    const Case cases[] = {
        {"lower case is taken and left as typed", RadioModel::ic7300, "a4", false, 0xA4, "a4"},
        {"a single digit is no address", RadioModel::ic7300, "9", false, 0x94, "9"},
        {"three characters are no address", RadioModel::ic7300, "1G0", false, 0x94, "1G0"},
        {"words are no address", RadioModel::ic7300, "radio", false, 0x94, "radio"},
        {"spaces around are trimmed, then dropped", RadioModel::ic705, " 94 ", true, 0x94, "94"},
        {"the address in force is left as typed", RadioModel::ic7300, " 94 ", true, 0x94, " 94 "},
        {"tabs around are trimmed too", RadioModel::ic705, "\tb6\t", true, 0xB6, "B6"},
    };
    showView();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Choosing the model also loads its own address, which gives each case a known value to
        // keep or replace.
        settings.setRigModel(c.model);
        auto *field = view->civAddressField();
        if (c.pasted) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.entered));
            field->setFocus();
            // With everything selected the paste replaces the address on show instead of being
            // inserted into it.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            typeInto(field, QString::fromUtf8(c.entered));
        }
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(settings.civAddress(), c.stored);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
        // The next case starts from its model's own address.
        settings.setRigModel(RadioModel::ic7760);
    }
}

TEST_F(ConnectionSettingsTest, ChoosingAnotherModelRewritesTheAddressToItsOwn) {
    settings.setRigModel(RadioModel::ic705);
    showView();
    ASSERT_EQ(view->civAddressField()->text(), "A4");

    auto *picker = view->modelPicker();
    QStringList models;
    for (int i = 0; i < picker->count(); ++i)
        models.append(picker->itemText(i));
    // The order is part of what the key steps below rely on: from IC-705, two Down keys pass
    // IC-7300 and end on IC-7300MK2.
    EXPECT_EQ(models, (QStringList{"IC-7760", "IC-705", "IC-7300", "IC-7300MK2"}));
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down); // IC-7300
    QTest::keyClick(picker, Qt::Key_Down); // IC-7300MK2

    EXPECT_EQ(settings.rigModel(), RadioModel::ic7300mk2);
    EXPECT_EQ(settings.civAddress(), 0xB6);
    EXPECT_EQ(view->civAddressField()->text(), "B6");
}

// A lone "9" is no address, so the setting is still 94 when the view is hidden, and showing the
// view again refills the field from the setting.
TEST_F(ConnectionSettingsTest, AppearingAgainShowsTheStoredAddressOverAnUnfinishedEntry) {
    showView();
    typeInto(view->civAddressField(), QStringLiteral("9"));
    view->hide();
    showView();
    EXPECT_EQ(view->civAddressField()->text(), "94");
}

// Every model is offered on the network; one without a LAN port of its own is reached through a
// station server, and the tab says so rather than pointing at a Network menu the radio lacks.
TEST_F(ConnectionSettingsTest, ConnectViaOffersTheNetworkForEveryModel) {
    const struct {
        RadioModel model;
        bool viaServer;
    } cases[] = {
        {RadioModel::ic7760, false},
        {RadioModel::ic705, false},
        {RadioModel::ic7300, true},
        {RadioModel::ic7300mk2, false},
    };
    // Starting on the last model of the list makes the first case a real move, since Home then has
    // to leave it for IC-7760.
    settings.setRigModel(RadioModel::ic7300mk2);
    settings.setConnectionType(ConnectionType::network);
    showView();
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.model));
        // Chosen from the keyboard, through the models listed before it, while on the network.
        auto *picker = view->modelPicker();
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Home);
        // Each Down stores the next model, so the settings tell when the wanted one is reached.
        // The bound on the index ends the loop at the last item; without it a model missing from
        // the list would hang the test.
        while (settings.rigModel() != c.model && picker->currentIndex() + 1 < picker->count())
            QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_EQ(settings.rigModel(), c.model);
        EXPECT_TRUE(view->usbButton()->isVisible());
        EXPECT_TRUE(view->networkButton()->isVisible());
        EXPECT_EQ(settings.connectionType(), ConnectionType::network) << "the choice stays";
        EXPECT_TRUE(view->networkButton()->isChecked());
        EXPECT_TRUE(view->hostField()->isVisible());
        EXPECT_TRUE(view->networkCaption()->isVisible());
        // Lower case on both sides keeps the comparison about the words and not about how the
        // caption capitalises them.
        const QString note = view->networkCaption()->text().toLower();
        EXPECT_EQ(note.contains(QStringLiteral("orvane-server")), c.viaServer)
            << note.toStdString();
        EXPECT_EQ(note.contains(QStringLiteral("network menu")), !c.viaServer)
            << note.toStdString() << ": a radio without a LAN port has no Network menu either";
        // A note that sends the operator to a station server also has to name the radio it speaks
        // of.
        if (c.viaServer) {
            EXPECT_TRUE(note.contains(QString::fromUtf8(rawValue(c.model)).toLower()))
                << note.toStdString();
        }

        // Going to USB and back proves that the caption follows the link, and it leaves the
        // network chosen, which the next case expects on entry.
        QTest::mouseClick(view->usbButton(), Qt::LeftButton);
        EXPECT_EQ(settings.connectionType(), ConnectionType::usb);
        EXPECT_FALSE(view->networkCaption()->isVisible()) << "the note is the network's";
        QTest::mouseClick(view->networkButton(), Qt::LeftButton);
        EXPECT_EQ(settings.connectionType(), ConnectionType::network);
        EXPECT_TRUE(view->networkCaption()->isVisible());
    }
}

// Visits the network first and USB second, so that each group of fields is seen both hidden and
// shown by the button clicks.
TEST_F(ConnectionSettingsTest, OnlyTheFieldsOfTheChosenLinkAreShown) {
    settings.setRigModel(RadioModel::ic705);
    showView();
    QWidget *usbFields[] = {view->serialPortPicker(), view->baudRatePicker()};
    QWidget *networkFields[] = {view->hostField(), view->portField(), view->usernameField(),
                                view->passwordField()};

    QTest::mouseClick(view->networkButton(), Qt::LeftButton);
    EXPECT_EQ(settings.connectionType(), ConnectionType::network);
    EXPECT_TRUE(view->networkButton()->isChecked());
    for (auto *field : usbFields)
        EXPECT_FALSE(field->isVisible());
    for (auto *field : networkFields)
        EXPECT_TRUE(field->isVisible());

    QTest::mouseClick(view->usbButton(), Qt::LeftButton);
    EXPECT_EQ(settings.connectionType(), ConnectionType::usb);
    for (auto *field : usbFields)
        EXPECT_TRUE(field->isVisible());
    for (auto *field : networkFields)
        EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(view->networkButton()->focusPolicy(), Qt::TabFocus)
        << "a click leaves the focus where it was";
}

// The stored port is missing from the system's list, so the picker adds it directly after "None".
// Dropping it instead would leave the picker unable to show what is stored.
TEST_F(ConnectionSettingsTest, AnUnpluggedStoredPortStaysOfferedAndSelected) {
    const QString radio = QStringLiteral(
        "/dev/serial/by-id/"
        "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_IC-7300_03001234-if00-port0");
    // Set before the view is shown, so that the picker's first listing has these two ports and
    // lacks the stored one.
    ports = {radio, QStringLiteral("/dev/ttyUSB0")};
    settings.setSerialPort(QStringLiteral("/dev/ttyUSB3"));
    showView();

    auto *box = view->serialPortPicker()->comboBox();
    EXPECT_EQ(pickerTexts(),
              (QStringList{"None", "/dev/ttyUSB3", "IC-7300 03001234 — " + radio, "/dev/ttyUSB0"}));
    EXPECT_EQ(box->currentText(), "/dev/ttyUSB3");

    // Plugged in again: the rescan lists it once, where the system puts it.
    ports.append(QStringLiteral("/dev/ttyUSB3"));
    // The click makes the picker read the list again. The stored port now comes from the system,
    // so the extra entry has to go or the port would appear twice.
    QTest::mouseClick(view->serialPortPicker()->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(pickerTexts(),
              (QStringList{"None", "IC-7300 03001234 — " + radio, "/dev/ttyUSB0", "/dev/ttyUSB3"}));
    EXPECT_EQ(box->currentText(), "/dev/ttyUSB3");

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(settings.serialPort(), "");
    // After the rescan the by-id link directly follows "None", so one Down from the top selects
    // it.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(settings.serialPort(), radio) << "the item's path is stored, not its text";
}

// An icon-only button draws no words, which leaves the tool tip to say what it does.
TEST_F(ConnectionSettingsTest, TheRefreshButtonSaysWhatItDoes) {
    auto *refresh = view->serialPortPicker()->refreshButton();
    EXPECT_EQ(refresh->toolTip(), "Rescan serial ports");
    EXPECT_EQ(refresh->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(refresh->icon().isNull());
}

TEST_F(ConnectionSettingsTest, BaudRatesAreShownWithoutDigitGrouping) {
    // German groups thousands with a dot, so a rate formatted through the default locale would
    // read "115.200".
    QLocale::setDefault(QLocale(QLocale::German));
    showView();
    auto *picker = view->baudRatePicker();
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts.append(picker->itemText(i));
    // The default locale belongs to the whole process. It is put back as soon as the texts are
    // collected, so that later tests do not run in German.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(texts, (QStringList{"9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(picker->currentText(), "115200");

    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Home);
    EXPECT_EQ(settings.baudRate(), 9600);
}

// Ports 1 to 65535 are accepted, both ends included. Anything else, an empty field too, brings the
// previous port back into the field once the entry is finished with Return.
TEST_F(ConnectionSettingsTest, AControlPortOutsideTheRangeIsRefusedAndThePreviousOneKept) {
    const struct {
        const char *typed;
        std::int64_t stored;
        const char *shownAfterwards;
    } cases[] = {
        {"50002", 50002, "50002"},
        {"0", 50001, "50001"},
        {"65536", 50001, "50001"},
        {"abc", 50001, "50001"},
        {"", 50001, "50001"},
        {"65535", 65535, "65535"},
        {"1", 1, "1"},
        {"123456", 12345, "12345"}, // the sixth digit is refused
    };
    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    showView();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from 50001, so a refusal shows up as a return to that number and not
        // to the port of the case before.
        settings.setPort(50001);
        typeInto(view->portField(), QString::fromUtf8(c.typed));
        QTest::keyClick(view->portField(), Qt::Key_Return);
        EXPECT_EQ(settings.port(), c.stored);
        EXPECT_EQ(view->portField()->text(), QString::fromUtf8(c.shownAfterwards));
    }

    // The test button takes no focus, so the field has not finished when it is clicked.
    settings.setPort(50001);
    // No Return follows here, so the text stays an unfinished entry until the click on the test
    // button takes it.
    typeInto(view->portField(), QStringLiteral("50003"));
    EXPECT_EQ(settings.port(), 50001) << "nothing is taken half-typed";
    clickTest();
    EXPECT_EQ(settings.port(), 50003) << "the test runs on the port typed";
}

// The cases build on each other: the model chosen first stays in force, and the network fields
// come after the step that selects the network. The expected lines are the file's own text, so the
// address b0 appears in decimal, 11 × 16 = 176.
TEST_F(ConnectionSettingsTest, EveryEditIsInTheSettingsFileAtOnce) {
    settings.setRigModel(RadioModel::ic705);
    ports = {QStringLiteral("/dev/ttyUSB0")};
    showView();
    // Home and End select the first and last item, so one key press is a complete choice in a
    // picker.
    auto pick = [](QWidget *picker, Qt::Key key) {
        picker->setFocus();
        QTest::keyClick(picker, key);
    };
    // In an order that shows each field before it is edited.
    const struct {
        const char *name;
        std::function<void(ConnectionSettingsView &)> edit;
        const char *line;
    } cases[] = {
        {"model", [&](auto &v) { pick(v.modelPicker(), Qt::Key_End); }, "rigModel=IC-7300MK2"},
        {"CI-V address", [this](auto &v) { typeInto(v.civAddressField(), QStringLiteral("b0")); },
         "civAddress=176"},
        {"serial port", [&](auto &v) { pick(v.serialPortPicker()->comboBox(), Qt::Key_End); },
         "serialPort=/dev/ttyUSB0"},
        {"baud rate", [&](auto &v) { pick(v.baudRatePicker(), Qt::Key_Home); }, "baudRate=9600"},
        {"connect via", [](auto &v) { QTest::mouseClick(v.networkButton(), Qt::LeftButton); },
         "connectionType=network"},
        {"host", [this](auto &v) { typeInto(v.hostField(), QStringLiteral("10.0.0.7")); },
         "networkHost=10.0.0.7"},
        {"control port",
         [this](auto &v) {
             // The control port needs the Return because it is not taken half-typed; the other
             // text fields in this table are stored without one.
             typeInto(v.portField(), QStringLiteral("50002"));
             QTest::keyClick(v.portField(), Qt::Key_Return);
         },
         "networkPort=50002"},
        {"username", [this](auto &v) { typeInto(v.usernameField(), QStringLiteral("op")); },
         "networkUsername=op"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.edit(*view);
        // The store writes its file on the event loop's next turn.
        QCoreApplication::sendPostedEvents();
        // Opened afresh for each case, so the bytes come from the file and not from values the
        // settings hold in memory.
        QFile file(settings.settingsFile().path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Whole lines are compared, so "networkPort=50002" cannot be satisfied by a longer number
        // that begins the same way.
        EXPECT_TRUE(file.readAll().split('\n').contains(QByteArray(c.line)));
    }
}

TEST_F(ConnectionSettingsTest, APortTypedWhenTheTabGoesIsKept) {
    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    // The entry is unfinished in both passes. The first hides the view before destroying it; the
    // second destroys it while it is still shown.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "destroyed while shown");
        // The pass before ended by destroying its view, so each one needs a new view on the same
        // settings.
        view = std::make_unique<ConnectionSettingsView>(settings, controller);
        showView();
        // The first pass leaves 50009 behind. Without this reset the second would succeed even if
        // the typed port were lost.
        settings.setPort(50001);
        typeInto(view->portField(), QStringLiteral("50009"));
        if (hidden)
            view->hide();
        view.reset(); // with the focus still in the field
        EXPECT_EQ(settings.port(), 50009);
    }
}

// No Return is sent after any field: host, username and password are stored from the typing alone.
TEST_F(ConnectionSettingsTest, NetworkFieldsGoStraightIntoTheSettings) {
    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    showView();
    typeInto(view->hostField(), QStringLiteral("192.168.1.40"));
    typeInto(view->usernameField(), QStringLiteral("operator"));
    typeInto(view->passwordField(), QStringLiteral("s3cret"));
    EXPECT_EQ(settings.host(), "192.168.1.40");
    EXPECT_EQ(settings.username(), "operator");
    EXPECT_EQ(settings.password(), "s3cret");
    EXPECT_EQ(view->passwordField()->echoMode(), QLineEdit::Password);
    // The password echo mode masks what is drawn, while the field and the settings hold the real
    // text.
    EXPECT_NE(view->passwordField()->displayText(), "s3cret");
}

// Builds its own objects, with the settings store and the credential store separate, so that the
// file can be searched for the password. They are declared in order of dependence: destruction
// runs backwards, and the view goes before the controller and settings it refers to.
TEST(ConnectionSettingsPassword, TypedPasswordNeverReachesTheSettingsFile) {
    SettingsFile file;
    ASSERT_TRUE(file.isValid());
    QSettings store(file.path(), QSettings::IniFormat);
    MemoryCredentialStore credentials;
    AppSettings settings(store, credentials);
    settings.setRigModel(RadioModel::ic705);
    settings.setConnectionType(ConnectionType::network);
    ManualClock clock;
    // The controller must be given a way to build transports, but nothing here connects, so one
    // that just returns an error is enough.
    RadioController controller(
        clock,
        [](const AppSettings &, auto, bool) -> TransportOrError {
            return TransportError::noResponse();
        },
        std::make_shared<ScriptedAudio>());
    ConnectionSettingsView view(settings, controller);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QString secret = QStringLiteral("Tr0ub4dor&3");
    view.passwordField()->setFocus();
    QTest::keyClicks(view.passwordField(), secret);
    // The username after it, so the file is surely written after the password.
    QTest::keyClicks(view.usernameField(), QStringLiteral("op"));
    // Writes pending changes out now, so the file read below is up to date.
    store.sync();

    // Shows that the password did arrive in the settings; otherwise its absence from the file
    // would prove nothing.
    EXPECT_EQ(settings.password(), secret);
    QFile written(file.path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray contents = written.readAll();
    EXPECT_TRUE(contents.contains("networkUsername")) << "the file is the one written";
    // The password is typed key by key, so a save halfway would leave just its beginning in the
    // file. Every beginning of four characters or more is looked for; shorter ones might occur in
    // the file by chance.
    for (qsizetype length = 4; length <= secret.size(); ++length)
        EXPECT_FALSE(contents.contains(secret.left(length).toUtf8())) << length;
}

TEST_F(ConnectionSettingsTest, ATestShowsItIsRunningThenItsOutcome) {
    const struct {
        const char *name;
        // Plays the radio's part once the test is running, by completing the link or letting time
        // pass.
        std::function<void(ConnectionSettingsTest &)> radio;
        bool succeeds;
        const char *text;
    } cases[] = {
        {"the radio answers", [](auto &t) { t.answerTest(); }, true,
         "Connected to IC-7300 (CI-V address 94h)."},
        {"the port cannot be opened",
         [](auto &t) {
             t.link().completeOpen(
                 OpenResult::failed(TransportError::openFailed("/dev/ttyUSB0: No such device")));
         },
         false, "Couldn't open the connection: /dev/ttyUSB0: No such device"},
        {"the radio stays silent",
         [](auto &t) {
             t.link().completeOpen(OpenResult::opened());
             // Moves the manual clock by the full reply timeout, so the silence costs no real
             // waiting.
             t.clock.advance(ConnectionTest::replyTimeout);
         },
         false, "The radio didn't respond to CI-V commands. Check the CI-V address and baud rate."},
    };
    // One view serves all cases, so from the second case on there is an old outcome that the next
    // test has to clear.
    showView();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clickTest();
        EXPECT_TRUE(view->isTesting());
        EXPECT_TRUE(view->busyIndicator()->isVisible());
        EXPECT_FALSE(view->testButton()->isEnabled());
        EXPECT_FALSE(view->resultRow()->isVisible()) << "the last outcome is gone";

        c.radio(*this);
        EXPECT_FALSE(view->isTesting());
        EXPECT_FALSE(view->busyIndicator()->isVisible());
        EXPECT_TRUE(view->testButton()->isEnabled());
        // Asserted rather than expected, because the next line dereferences the result.
        ASSERT_TRUE(view->testResult());
        // The result is a variant: a string stands for success, another alternative for an error.
        EXPECT_EQ(std::holds_alternative<QString>(*view->testResult()), c.succeeds);
        EXPECT_TRUE(view->resultRow()->isVisible());
        EXPECT_EQ(view->resultText()->text(), c.text);
    }
}

TEST_F(ConnectionSettingsTest, WhileConnectedTheTestIsOffAndTheCaptionSaysWhy) {
    showView();
    // Finishes a test first, so that a result is on show and its removal by the connection can be
    // observed.
    clickTest();
    answerTest();
    ASSERT_TRUE(view->resultRow()->isVisible());
    const auto linksBefore = links.size();

    controller.connect(settings);
    EXPECT_TRUE(view->disconnectCaption()->isVisible()) << "connecting";
    EXPECT_FALSE(view->testButton()->isEnabled());
    // The link meant here is the newest one, built by the connect call and not by the earlier
    // test.
    link().completeOpen(OpenResult::opened());
    EXPECT_TRUE(view->disconnectCaption()->isVisible()) << "connected";
    EXPECT_EQ(view->disconnectCaption()->text(), "Disconnect from the radio to test a connection.");
    EXPECT_FALSE(view->resultRow()->isVisible()) << "no old result beside the caption";
    EXPECT_FALSE(view->testButton()->isEnabled());

    clickTest();
    // The one link added since the count was taken is the connection's own; a second would mean
    // the click had started a test.
    EXPECT_EQ(links.size(), linksBefore + 1) << "no test transport was built";

    controller.disconnect();
    EXPECT_FALSE(view->disconnectCaption()->isVisible());
    EXPECT_TRUE(view->testButton()->isEnabled());
}

// A disconnect during opening is not finished until the open attempt reports back. In between the
// caption is already gone, but the test button stays off because the port is still in use.
TEST_F(ConnectionSettingsTest, TheTestWaitsForACancelledConnectionToLetGoOfThePort) {
    showView();
    controller.connect(settings);
    // Kept by reference so that the open can still be completed after the disconnect.
    auto &cancelled = link();
    controller.disconnect(); // while the port is still opening
    ASSERT_TRUE(controller.isDisconnecting());
    EXPECT_FALSE(view->disconnectCaption()->isVisible()) << "disconnected already";
    EXPECT_FALSE(view->testButton()->isEnabled());

    // The open succeeds too late to matter: it does not connect, it ends the disconnect and frees
    // the button.
    cancelled.completeOpen(OpenResult::opened());
    ASSERT_FALSE(controller.isDisconnecting());
    EXPECT_TRUE(view->testButton()->isEnabled());
}

TEST_F(ConnectionSettingsTest, ChangingConnectViaRemovesTheOldResult) {
    settings.setRigModel(RadioModel::ic705);
    showView();
    clickTest();
    // The address given is the IC-705's own, A4, matching the model set above.
    answerTest(0xA4);
    ASSERT_TRUE(view->resultRow()->isVisible());

    QTest::mouseClick(view->networkButton(), Qt::LeftButton);
    EXPECT_FALSE(view->testResult());
    EXPECT_FALSE(view->resultRow()->isVisible());
}

TEST_F(ConnectionSettingsTest, ASettingThatCannotMakeALinkFailsTheTestAtOnce) {
    // Makes building the link fail, so the outcome is there when the click returns and no running
    // state is seen.
    buildError = TransportError::noSerialPort();
    showView();
    clickTest();
    EXPECT_FALSE(view->isTesting());
    EXPECT_EQ(view->resultText()->text(), "No serial port selected.");
    EXPECT_TRUE(view->testButton()->isEnabled());
}

// The link outlives the view, and its answer arrives after the view is destroyed. There is no
// value to compare; the test passes by getting through the late answer without a crash.
TEST_F(ConnectionSettingsTest, ClosingTheTabDuringATestDropsTheOutcome) {
    showView();
    clickTest();
    view.reset();
    answerTest(); // must not reach the view that is gone
    SUCCEED();
}

} // namespace
} // namespace orvane::testing
