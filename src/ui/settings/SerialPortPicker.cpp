/*
 * Keeps a combo box of serial ports in step with two sources: the port stored in the settings and
 * ports_, the list the lister last gave. A choice in the box or an accepted path is written to the
 * settings and nowhere else; their serialPortChanged signal then leads to rebuild, which draws the
 * entries afresh. rescan replaces ports_ and rebuilds too, leaving the stored port alone. Paths
 * given by hand pass through choosePath, which checks them before they are stored.
 */
#include "SerialPortPicker.h"

#include "SerialPortNames.h"
#include "settings/AppSettings.h"
#include "transport/SerialPortList.h"
#include "ui/widgets/SpokenChoice.h"
#include "ui/widgets/SymbolIcons.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QToolButton>

namespace orvane {

namespace {

// By-id names run to 90 characters; the closed picker shows what fits in the form beside its
// two buttons and the open list shows them whole.
constexpr int shownCharacters = 24;

/// A tool tip shows markup as markup; a path is shown as it is written, on one line.
QString plainToolTip(const QString &text) {
    // An empty text must stay empty, as Qt shows no tool tip for it; wrapped in a paragraph it
    // would no longer be empty.
    if (text.isEmpty())
        return text;
    // The path is escaped before it is wrapped, since escaping the whole would show the
    // paragraph's own tag as text.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace

SerialPortPicker::SerialPortPicker(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , settings_(settings)
    , lister_(&SerialPortPicker::systemPorts) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    comboBox_ = new QComboBox(this);
    comboBox_->setFocusPolicy(Qt::TabFocus);
    // The width follows shownCharacters and not the longest entry, so a long by-id name cannot
    // stretch the form.
    comboBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboBox_->setMinimumContentsLength(shownCharacters);
    comboBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    comboBox_->setAccessibleName(tr("Serial port"));
    speakChoice(*comboBox_);
    layout->addWidget(comboBox_, 1);

    refreshButton_ = new QToolButton(this);
    refreshButton_->setFocusPolicy(Qt::TabFocus);
    refreshButton_->setIcon(SymbolIcons::icon(u"arrow.clockwise"));
    refreshButton_->setText(tr("Refresh"));
    refreshButton_->setAccessibleName(tr("Refresh"));
    refreshButton_->setToolTip(tr("Rescan serial ports"));
    refreshButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(refreshButton_);

    otherButton_ = new QToolButton(this);
    otherButton_->setFocusPolicy(Qt::TabFocus);
    otherButton_->setText(tr("…"));
    otherButton_->setAccessibleName(tr("Other serial port"));
    otherButton_->setToolTip(tr("Type or pick a port by its path: a pseudo-terminal, or a link "
                                "such as a simulator's"));
    otherButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(otherButton_);

    connect(refreshButton_, &QToolButton::clicked, this, &SerialPortPicker::rescan);
    connect(otherButton_, &QToolButton::clicked, this, &SerialPortPicker::askForPath);
    // activated is emitted for the user's choice and not for setCurrentIndex, so a rebuild does
    // not write back to the settings.
    connect(comboBox_, &QComboBox::activated, this, &SerialPortPicker::choose);
    connect(&settings_, &AppSettings::serialPortChanged, this, &SerialPortPicker::rebuild);
    // No scan has run yet and ports_ is empty, so the box starts with "None" and the stored port,
    // if there is one. The ports found appear after the first rescan.
    rebuild();
}

// Takes effect at the next rescan; the ports already found stay listed until then.
void SerialPortPicker::setLister(Lister lister) {
    lister_ = std::move(lister);
}

void SerialPortPicker::rescan() {
    // Calling an empty std::function would throw, so a missing lister counts as no ports.
    ports_ = lister_ ? lister_() : QStringList();
    rebuild();
}

QStringList SerialPortPicker::systemPorts() {
    QStringList ports;
    for (const auto &path : listSerialPorts())
        ports.append(QString::fromStdString(path));
    return ports;
}

void SerialPortPicker::rebuild() {
    const QString stored = settings_.serialPort();
    // Clearing and refilling moves the current index several times; the box stays silent about it
    // until this function returns.
    const QSignalBlocker quiet(comboBox_);
    comboBox_->clear();
    // "None" carries an empty path, which is what findData matches below when no port is stored.
    comboBox_->addItem(tr("None"), QString());
    // With "/dev/ttyUSB0" stored and just "/dev/ttyS0" found, the box lists None, ttyUSB0 and
    // ttyS0, and the second is selected. A stored port that was found is not added twice.
    if (!stored.isEmpty() && !ports_.contains(stored))
        comboBox_->addItem(SerialPortNames::displayText(stored), stored);
    for (const auto &port : ports_)
        comboBox_->addItem(SerialPortNames::displayText(port), port);
    for (int i = 0; i < comboBox_->count(); ++i) {
        const QString path = comboBox_->itemData(i).toString();
        if (!path.isEmpty())
            comboBox_->setItemData(i, plainToolTip(path), Qt::ToolTipRole);
    }
    // The search has a match in either case: an empty stored path finds "None", and another one
    // was added above or is among ports_.
    comboBox_->setCurrentIndex(comboBox_->findData(stored));
    comboBox_->setToolTip(plainToolTip(stored));
}

bool SerialPortPicker::choosePath(const QString &typed) {
    // Spaces go first, because cleanPath keeps them. The cleaning works on the text alone and
    // follows no link: " /tmp/../dev//ttyS0" becomes "/dev/ttyS0".
    const QString path = QDir::cleanPath(typed.trimmed());
    // Assigned on each call, so an accepted path also wipes the reason left by an earlier refusal.
    refusal_ = SerialPortNames::pathProblem(path);
    if (!refusal_.isEmpty()) {
        auto *message = new QMessageBox(QMessageBox::Warning, tr("Serial Port"), refusal_,
                                        QMessageBox::Ok, this);
        message->setObjectName(QStringLiteral("serialPortRefusal"));
        // A path is outside input: shown as it is, never as markup.
        message->setTextFormat(Qt::PlainText);
        // open() returns at once and the message outlives this call, so it is made on the heap and
        // deletes itself when closed.
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->open();
        return false;
    }
    // The path as given, not the device it leads to: a link names the same radio after the
    // device is numbered anew.
    settings_.setSerialPort(path);
    return true;
}

void SerialPortPicker::askForPath() {
    // The dialog starts in the folder that holds the stored port: "/tmp/orvane-radio" opens
    // "/tmp".
    const QString stored = settings_.serialPort();
    auto *dialog = new QFileDialog(this, tr("Serial Port"),
                                   stored.isEmpty() ? QStringLiteral("/dev")
                                                    : QFileInfo(stored).absolutePath());
    dialog->setObjectName(QStringLiteral("serialPortPath"));
    // Devices are "system" files, and a link must stay the link it is.
    dialog->setFilter(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    dialog->setOptions(QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    // AnyFile also lets through a typed name that does not exist; judging the path is left to
    // choosePath.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, tr("Choose"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The signal drops the bool that choosePath returns; the user learns of a refusal from its
    // message box.
    connect(dialog, &QFileDialog::fileSelected, this, &SerialPortPicker::choosePath);
    dialog->open();
}

// Reads the path from the entry's data, since the visible text is a display form of it. "None"
// stores an empty path.
void SerialPortPicker::choose(int index) {
    settings_.setSerialPort(comboBox_->itemData(index).toString());
}

} // namespace orvane
