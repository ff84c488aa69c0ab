#pragma once

#include "session/SessionFixture.h"
#include "ui/settings/CivAddressField.h"
#include "ui/settings/ConnectionSettingsView.h"
#include "ui/settings/SerialPortPicker.h"
#include "ui/widgets/WrappingText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace orvane::testing {

/// The Connection tab on the session fixture's scripted controller and settings, with serial
/// ports of the test's choosing, built but not yet shown: the first appearance reads them.
class ConnectionSettingsTest : public SessionTest {
public:
    using SessionTest::buildError;
    using SessionTest::clock;
    using SessionTest::controller;
    using SessionTest::link;
    using SessionTest::links;
    using SessionTest::settings;

    ConnectionSettingsTest()
        : view(std::make_unique<ConnectionSettingsView>(settings, controller)) {
        view->serialPortPicker()->setLister([this] { return ports; });
    }

    ~ConnectionSettingsTest() override { view.reset(); }

    void showView() {
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    /// Replaces what the field shows with `text`, typed key by key.
    void typeInto(QLineEdit *field, const QString &text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    /// The radio answers the test's identity request as `address`.
    void answerTest(std::uint8_t address = 0x94) {
        link().completeOpen(OpenResult::opened());
        link().push(radioFrame(0x19, {0x00, address}, address));
    }

    void clickTest() { QTest::mouseClick(view->testButton(), Qt::LeftButton); }

    QStringList pickerTexts() const {
        QStringList texts;
        auto *box = view->serialPortPicker()->comboBox();
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }

    QStringList ports;
    std::unique_ptr<ConnectionSettingsView> view;
};

} // namespace orvane::testing
