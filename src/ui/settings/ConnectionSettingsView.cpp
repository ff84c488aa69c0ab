#include "ConnectionSettingsView.h"

#include "RigctlSettingsSection.h"

#include "CivAddressField.h"
#include "FindRadioSection.h"
#include "SerialPortPicker.h"
#include "SettingsStyle.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "ui/widgets/Announcer.h"
#include "ui/widgets/BannerProgress.h"
#include "ui/widgets/PanelStyle.h"
#include "ui/widgets/SegmentButton.h"
#include "ui/widgets/SpokenChoice.h"
#include "ui/widgets/WrappingText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

constexpr std::array<std::int64_t, 5> baudRates = {9600, 19200, 38400, 57600, 115200};
constexpr int usbId = 0;
constexpr int networkId = 1;
constexpr int resultIconSize = 16;

QToolButton *makeSegment(const QString &text, QWidget *parent) {
    auto *button = new SegmentButton(text, parent);
    button->setMinimumWidth(80);
    return button;
}

QLineEdit *makeField(QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setClearButtonEnabled(false);
    return field;
}

/// A filled disc with a tick, or a filled octagon with a cross, white on the colour.
QPixmap resultPicture(bool success, qreal devicePixelRatio) {
    const int side = static_cast<int>(std::ceil(resultIconSize * devicePixelRatio));
    QPixmap picture(side, side);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, resultIconSize - 1.0, resultIconSize - 1.0);
    const QPointF centre = box.center();
    painter.setPen(Qt::NoPen);
    QPen mark(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (success) {
        painter.setBrush(panel::successGreen());
        painter.drawEllipse(box);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(centre + QPointF(-3.6, 0.2));
        tick.lineTo(centre + QPointF(-1.0, 2.8));
        tick.lineTo(centre + QPointF(3.8, -2.6));
        painter.drawPath(tick);
    } else {
        painter.setBrush(panel::failureRed());
        QPolygonF octagon;
        const double radius = box.width() / 2.0;
        for (int corner = 0; corner < 8; ++corner) {
            const double angle = (22.5 + 45.0 * corner) * std::numbers::pi / 180.0;
            octagon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        painter.drawPolygon(octagon);
        painter.setPen(mark);
        const double arm = 3.0;
        painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    }
    return picture;
}

/// The control port as typed: a whole number the UDP port range holds, else nothing.
std::optional<std::int64_t> portEntry(const QString &text) {
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

} // namespace

ConnectionSettingsView::ConnectionSettingsView(AppSettings &settings, RadioController &radio,
                                               QWidget *parent)
    : QWidget(parent)
    , settings_(settings)
    , radio_(radio) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildRadioSection());
    layout->addWidget(buildConnectionSection());
    layout->addWidget(buildTestSection());
    layout->addWidget(new RigctlSettingsSection(settings_, this));
    layout->addStretch(1);

    connect(&settings_, &AppSettings::rigModelChanged, this, &ConnectionSettingsView::followModel);
    connect(&settings_, &AppSettings::connectionTypeChanged, this, [this] {
        // An old result says nothing about the other kind of link.
        testResult_.reset();
        followConnectionType();
        updateTestRow();
    });
    connect(&settings_, &AppSettings::baudRateChanged, this,
            &ConnectionSettingsView::followBaudRate);
    connect(&settings_, &AppSettings::hostChanged, this, [this] {
        if (hostField_->text() != settings_.host())
            hostField_->setText(settings_.host());
    });
    connect(&settings_, &AppSettings::portChanged, this, &ConnectionSettingsView::followPort);
    connect(&settings_, &AppSettings::usernameChanged, this, [this] {
        if (usernameField_->text() != settings_.username())
            usernameField_->setText(settings_.username());
    });
    connect(&settings_, &AppSettings::passwordChanged, this, [this] {
        if (passwordField_->text() != settings_.password())
            passwordField_->setText(settings_.password());
    });
    connect(&radio_, &RadioController::statusChanged, this, &ConnectionSettingsView::updateTestRow);
    connect(&radio_, &RadioController::disconnectingChanged, this,
            &ConnectionSettingsView::updateTestRow);

    followModel();
    followBaudRate();
    followPort();
    hostField_->setText(settings_.host());
    usernameField_->setText(settings_.username());
    passwordField_->setText(settings_.password());
    updateTestRow();
}

QWidget *ConnectionSettingsView::buildRadioSection() {
    auto *section = new QGroupBox(tr("Radio"), this);
    radioForm_ = new QFormLayout(section);

    modelPicker_ = new QComboBox(section);
    modelPicker_->setFocusPolicy(Qt::TabFocus);
    modelPicker_->setAccessibleName(tr("Model"));
    speakChoice(*modelPicker_);
    for (const auto model : allRadioModels)
        modelPicker_->addItem(QString::fromUtf8(rawValue(model)), static_cast<int>(model));
    connect(modelPicker_, &QComboBox::activated, this, [this](int index) {
        settings_.setRigModel(static_cast<RadioModel>(modelPicker_->itemData(index).toInt()));
    });
    radioForm_->addRow(tr("Model"), modelPicker_);

    civAddressField_ = new CivAddressField(settings_, section);
    civAddressField_->setMaximumWidth(
        civAddressField_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    radioForm_->addRow(tr("CI-V address (hex)"), civAddressField_);
    return section;
}

QWidget *ConnectionSettingsView::buildConnectionSection() {
    auto *section = new QGroupBox(tr("Connection"), this);
    connectionForm_ = new QFormLayout(section);

    connectVia_ = new QWidget(section);
    connectVia_->setAccessibleName(tr("Connect via"));
    auto *segments = new QHBoxLayout(connectVia_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    usbButton_ = makeSegment(tr("USB"), connectVia_);
    networkButton_ = makeSegment(tr("Network"), connectVia_);
    segments->addWidget(usbButton_);
    segments->addWidget(networkButton_);
    segments->addStretch(1);
    connectViaGroup_ = new QButtonGroup(this);
    connectViaGroup_->setExclusive(true);
    connectViaGroup_->addButton(usbButton_, usbId);
    connectViaGroup_->addButton(networkButton_, networkId);
    connect(connectViaGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        settings_.setConnectionType(id == networkId ? ConnectionType::network
                                                    : ConnectionType::usb);
    });
    connectionForm_->addRow(tr("Connect via"), connectVia_);

    serialPortPicker_ = new SerialPortPicker(settings_, section);
    connectionForm_->addRow(tr("Serial port"), serialPortPicker_);

    baudRatePicker_ = new QComboBox(section);
    baudRatePicker_->setFocusPolicy(Qt::TabFocus);
    baudRatePicker_->setAccessibleName(tr("Baud rate"));
    speakChoice(*baudRatePicker_);
    for (const auto rate : baudRates)
        baudRatePicker_->addItem(QString::number(rate), QVariant::fromValue<qint64>(rate));
    connect(baudRatePicker_, &QComboBox::activated, this, [this](int index) {
        settings_.setBaudRate(baudRatePicker_->itemData(index).toLongLong());
    });
    connectionForm_->addRow(tr("Baud rate"), baudRatePicker_);

    usbCaption_ =
        settingsStyle::caption(tr("Set the radio's CI-V USB baud rate to match."), section);
    connectionForm_->addRow(QString(), usbCaption_);

    hostField_ = makeField(section);
    connect(hostField_, &QLineEdit::textEdited, &settings_, &AppSettings::setHost);
    connectionForm_->addRow(tr("Host or IP address"), hostField_);

    portField_ = makeField(section);
    // Digits only; whether the number is a port at all is decided as it is typed.
    portField_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
    portField_->setMaximumWidth(
        portField_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    // Taken when the entry is finished, not key by key: on the way to 65536 the field passes
    // through 6553, which is a port but not the one meant.
    connect(portField_, &QLineEdit::editingFinished, this, &ConnectionSettingsView::takePort);
    connectionForm_->addRow(tr("Control port"), portField_);

    usernameField_ = makeField(section);
    connect(usernameField_, &QLineEdit::textEdited, &settings_, &AppSettings::setUsername);
    connectionForm_->addRow(tr("Username"), usernameField_);

    passwordField_ = makeField(section);
    passwordField_->setEchoMode(QLineEdit::Password);
    connect(passwordField_, &QLineEdit::textEdited, &settings_, &AppSettings::setPassword);
    connectionForm_->addRow(tr("Password"), passwordField_);

    // Its text follows the model, filled in as the model is chosen.
    networkCaption_ = settingsStyle::caption(QString(), section);
    connectionForm_->addRow(QString(), networkCaption_);
    return section;
}

QWidget *ConnectionSettingsView::buildTestSection() {
    auto *section = new QGroupBox(this);
    auto *rows = new QVBoxLayout(section);

    auto *buttonRow = new QHBoxLayout;
    testButton_ = new QPushButton(tr("Test Connection"), section);
    testButton_->setFocusPolicy(Qt::TabFocus);
    testButton_->setAutoDefault(false);
    connect(testButton_, &QPushButton::clicked, this, &ConnectionSettingsView::startTest);
    buttonRow->addWidget(testButton_);
    busyIndicator_ = new BannerProgress(section);
    busyIndicator_->setAccessibleName(tr("Testing"));
    busyIndicator_->setVisible(false);
    buttonRow->addWidget(busyIndicator_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(new FindRadioSection(settings_, section));
    rows->addLayout(buttonRow);

    resultRow_ = new QWidget(section);
    auto *result = new QHBoxLayout(resultRow_);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(6);
    resultIcon_ = new QLabel(resultRow_);
    resultIcon_->setFixedSize(resultIconSize, resultIconSize);
    result->addWidget(resultIcon_, 0, Qt::AlignTop);
    // Errors carry device paths, which a word-wrapping label cannot break.
    resultText_ = new WrappingText(resultRow_);
    result->addWidget(resultText_, 1);
    rows->addWidget(resultRow_);

    disconnectCaption_ =
        settingsStyle::caption(tr("Disconnect from the radio to test a connection."), section);
    rows->addWidget(disconnectCaption_);
    return section;
}

ConnectionSettingsView::~ConnectionSettingsView() {
    // A port typed and not yet finished is the one the user meant.
    takePort();
    // QWidget's destructor closes a window, which takes the focus from the port field and
    // finishes its entry again, after this part of the object is gone.
    disconnect(portField_, nullptr, this, nullptr);
}

void ConnectionSettingsView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    settingsStyle::alignLabelColumns({radioForm_, connectionForm_});
    civAddressField_->reload();
    serialPortPicker_->rescan();
}

void ConnectionSettingsView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    takePort();
    // The tab's outcome belongs to the visit; a test still running keeps its place, so a second
    // one cannot start on the same port.
    testResult_.reset();
    updateTestRow();
}

void ConnectionSettingsView::followModel() {
    const auto model = settings_.rigModel();
    modelPicker_->setCurrentIndex(modelPicker_->findData(static_cast<int>(model)));
    // Hidden while its text changes: a word-wrapped label that changes while shown keeps the
    // height of its old text for a few turns of the event loop. A radio without a LAN port has
    // no Network menu either; a newcomer is told where the network side is instead of looking
    // for a port on the radio.
    connectionForm_->setRowVisible(networkCaption_, false);
    networkCaption_->setText(
        hasOwnPort(model, ConnectionType::network)
            ? tr("Use the network user name and password set in the radio's Network menu.")
            : tr("The %1 has no network port: use Orvane's station server, orvane-server.")
                  .arg(QString::fromUtf8(rawValue(model))));
    followConnectionType();
}

void ConnectionSettingsView::followConnectionType() {
    const bool network = settings_.connectionType() == ConnectionType::network;
    (network ? networkButton_ : usbButton_)->setChecked(true);
    for (QWidget *field :
         {static_cast<QWidget *>(serialPortPicker_), static_cast<QWidget *>(baudRatePicker_),
          static_cast<QWidget *>(usbCaption_)})
        connectionForm_->setRowVisible(field, !network);
    for (QWidget *field :
         {static_cast<QWidget *>(hostField_), static_cast<QWidget *>(portField_),
          static_cast<QWidget *>(usernameField_), static_cast<QWidget *>(passwordField_),
          static_cast<QWidget *>(networkCaption_)})
        connectionForm_->setRowVisible(field, network);
}

void ConnectionSettingsView::followBaudRate() {
    baudRatePicker_->setCurrentIndex(
        baudRatePicker_->findData(QVariant::fromValue<qint64>(settings_.baudRate())));
}

void ConnectionSettingsView::followPort() {
    const QString stored = QString::number(settings_.port());
    if (portField_->text() != stored)
        portField_->setText(stored);
}

void ConnectionSettingsView::takePort() {
    if (const auto port = portEntry(portField_->text()))
        settings_.setPort(*port);
    // Something that is no port gives way to the port in force.
    followPort();
}

void ConnectionSettingsView::startTest() {
    if (isTesting_ || radio_.status().isActive() || radio_.isDisconnecting())
        return;
    // The button takes no focus from a click, so a port typed just before is still unfinished.
    takePort();
    isTesting_ = true;
    testResult_.reset();
    updateTestRow();
    QPointer<ConnectionSettingsView> self(this);
    radio_.testConnection(settings_, [self](ConnectionTest::Result result) {
        if (self)
            self->finishTest(std::move(result));
    });
}

void ConnectionSettingsView::finishTest(ConnectionTest::Result result) {
    testResult_ = std::move(result);
    isTesting_ = false;
    updateTestRow();
    // Said once, as the result appears; the focus stays on the button that started the test.
    Announcer::announce(this,
                        resultIcon_->accessibleName() + QStringLiteral(": ") + resultText_->text());
    emit testFinished();
}

void ConnectionSettingsView::updateTestRow() {
    const auto &status = radio_.status();
    const bool linked = status.isActive();
    testButton_->setEnabled(!isTesting_ && !linked && !radio_.isDisconnecting());
    busyIndicator_->setVisible(isTesting_);
    disconnectCaption_->setVisible(linked);
    // The outcome is filled in before its row is shown: a word-wrapped text that changes while
    // shown reaches the window's layout only after several turns of the event loop, and until
    // then it has the height of the text before it, cutting off all but its first line.
    if (testResult_) {
        if (const auto *message = std::get_if<QString>(&*testResult_))
            resultText_->setText(*message);
        else
            resultText_->setText(
                QString::fromStdString(std::get<TransportError>(*testResult_).description()));
    } else {
        resultText_->clear();
    }
    updateResultIcon();
    resultRow_->setVisible(!linked && testResult_.has_value());
}

void ConnectionSettingsView::updateResultIcon() {
    if (!testResult_) {
        resultIcon_->clear();
        return;
    }
    const bool success = std::holds_alternative<QString>(*testResult_);
    resultIcon_->setPixmap(resultPicture(success, devicePixelRatioF()));
    resultIcon_->setAccessibleName(success ? tr("Succeeded") : tr("Failed"));
}

} // namespace orvane
