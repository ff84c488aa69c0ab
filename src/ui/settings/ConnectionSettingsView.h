#pragma once

#include "session/ConnectionTest.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvane {

class AppSettings;
class BannerProgress;
class CivAddressField;
class RadioController;
class SerialPortPicker;
class WrappingText;

/// The settings window's Connection tab: the radio model and CI-V address, USB or network with
/// the fields of the one chosen, and a connection test that runs on a link of its own.
///
/// Every edit goes straight into the settings store; the view keeps only what the tab shows
/// (the ports found, the address as typed, whether a test runs and how the last one ended).
/// Each time the tab appears it reads the address and the serial ports afresh.
class ConnectionSettingsView : public QWidget {
    Q_OBJECT

public:
    ConnectionSettingsView(AppSettings &settings, RadioController &radio,
                           QWidget *parent = nullptr);
    ~ConnectionSettingsView() override;

    bool isTesting() const { return isTesting_; }
    const std::optional<ConnectionTest::Result> &testResult() const { return testResult_; }

    /// The parts, for the window's tests and for a caller that places focus.
    QComboBox *modelPicker() const { return modelPicker_; }
    CivAddressField *civAddressField() const { return civAddressField_; }
    QToolButton *usbButton() const { return usbButton_; }
    QToolButton *networkButton() const { return networkButton_; }
    SerialPortPicker *serialPortPicker() const { return serialPortPicker_; }
    QComboBox *baudRatePicker() const { return baudRatePicker_; }
    QLineEdit *hostField() const { return hostField_; }
    QLineEdit *portField() const { return portField_; }
    QLineEdit *usernameField() const { return usernameField_; }
    QLineEdit *passwordField() const { return passwordField_; }
    /// Where the network fields lead: the radio's own Network menu, or the station server for a
    /// radio without a LAN port.
    QLabel *networkCaption() const { return networkCaption_; }
    QPushButton *testButton() const { return testButton_; }
    BannerProgress *busyIndicator() const { return busyIndicator_; }
    /// The last test's outcome: an icon and the text beside it.
    QWidget *resultRow() const { return resultRow_; }
    WrappingText *resultText() const { return resultText_; }
    QLabel *disconnectCaption() const { return disconnectCaption_; }

signals:
    void testFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildRadioSection();
    QWidget *buildConnectionSection();
    QWidget *buildTestSection();

    void followModel();
    void followConnectionType();
    void followBaudRate();
    void followPort();
    void takePort();
    void startTest();
    void finishTest(ConnectionTest::Result result);
    void updateTestRow();
    void updateResultIcon();

    AppSettings &settings_;
    RadioController &radio_;
    bool isTesting_ = false;
    std::optional<ConnectionTest::Result> testResult_;

    QComboBox *modelPicker_ = nullptr;
    CivAddressField *civAddressField_ = nullptr;
    QFormLayout *radioForm_ = nullptr;
    QFormLayout *connectionForm_ = nullptr;
    QWidget *connectVia_ = nullptr;
    QButtonGroup *connectViaGroup_ = nullptr;
    QToolButton *usbButton_ = nullptr;
    QToolButton *networkButton_ = nullptr;
    SerialPortPicker *serialPortPicker_ = nullptr;
    QComboBox *baudRatePicker_ = nullptr;
    QLabel *usbCaption_ = nullptr;
    QLineEdit *hostField_ = nullptr;
    QLineEdit *portField_ = nullptr;
    QLineEdit *usernameField_ = nullptr;
    QLineEdit *passwordField_ = nullptr;
    QLabel *networkCaption_ = nullptr;
    QPushButton *testButton_ = nullptr;
    BannerProgress *busyIndicator_ = nullptr;
    QWidget *resultRow_ = nullptr;
    QLabel *resultIcon_ = nullptr;
    WrappingText *resultText_ = nullptr;
    QLabel *disconnectCaption_ = nullptr;
};

} // namespace orvane
