/*
 * Runs a search for radios, shows its progress and offers the results in a dialog whose "Use"
 * buttons write a radio into the settings. A click goes to start(), which keeps the search's
 * number in search_; probing() and finished() act only on signals carrying that number. finished()
 * clears search_, words the summary and hands it to showResults(), which replaces any earlier
 * dialog. The finder is either the caller's or made on the first search, and the default port
 * source depends on the device tree made with it.
 */
#include "FindRadioSection.h"

#include "SettingsStyle.h"

#include "discovery/SoundDeviceList.h"
#include "discovery/UdevDeviceTree.h"
#include "settings/AppSettings.h"
#include "transport/SerialPortList.h"
#include "ui/widgets/BannerProgress.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace orvane {

namespace {

QPushButton *makeButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setFocusPolicy(Qt::TabFocus);
    // In a dialog an auto-default button can be pressed by Enter while focus is elsewhere; with
    // this off, "Use" needs a press of its own.
    button->setAutoDefault(false);
    return button;
}

// Follows links to the device and shows its short name: a by-id link to /dev/ttyUSB0 gives
// "ttyUSB0". A pseudo-terminal such as /dev/pts/3 would shrink to a bare "3", so it keeps the path
// as given, as does a path that cannot be resolved.
QString portName(const std::string &port) {
    std::error_code error;
    const auto device = std::filesystem::canonical(port, error);
    const auto name = error ? std::string() : device.filename().string();
    return QString::fromStdString(name.rfind("tty", 0) == 0 ? name : port);
}

QString describe(const FoundRadio &radio) {
    // The address is written as two upper-case hex digits: 0xA4 reads "A4h" and 5 reads "05h".
    // Upper-casing happens before the text is inserted, so the closing h stays small.
    auto text =
        FindRadioSection::tr("%1 on %2: %3 baud, CI-V address %4h")
            .arg(QString::fromStdString(modelText(radio.model)), portName(radio.port))
            .arg(radio.baudRate)
            .arg(QStringLiteral("%1").arg(radio.civAddress, 2, 16, QLatin1Char('0')).toUpper());
    if (!radio.soundName.empty())
        text += FindRadioSection::tr(", sound: %1").arg(QString::fromStdString(radio.soundName));
    return text;
}

} // namespace

void applyFoundRadio(const FoundRadio &radio, AppSettings &settings) {
    // The model first: choosing a model sets its default address, which the radio's may not be.
    if (radio.model)
        settings.setRigModel(*radio.model);
    settings.setCivAddress(radio.civAddress);
    settings.setConnectionType(ConnectionType::usb);
    settings.setSerialPort(QString::fromStdString(radio.port));
    settings.setBaudRate(radio.baudRate);
    // With no sound input found beside the radio, the sound device already chosen stays.
    if (!radio.soundInput.empty())
        settings.setRadioAudioDeviceUID(QString::fromStdString(radio.soundInput));
}

FindRadioSection::FindRadioSection(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , settings_(settings) {
    // Dereferences tree_, which is null until finder() has made it, so this may only be called
    // after finder(). The set-up port is added because the list of serial ports need not contain
    // it.
    ports_ = [this] {
        std::vector<std::string> extra;
        if (settings_.connectionType() == ConnectionType::usb && !settings_.serialPort().isEmpty())
            extra.push_back(settings_.serialPort().toStdString());
        return portsToSearch(*tree_, listSerialPorts(), extra);
    };
    build();
}

// The caller's finder is connected at once. tree_ and ownFinder_ stay empty here, so the port
// source passed in must not count on them.
FindRadioSection::FindRadioSection(AppSettings &settings, RadioFinder &finder, PortSource ports,
                                   QWidget *parent)
    : QWidget(parent)
    , settings_(settings)
    , ports_(std::move(ports))
    , finder_(&finder) {
    build();
    attach();
}

void FindRadioSection::attach() {
    connect(finder_, &RadioFinder::probing, this, &FindRadioSection::probing);
    connect(finder_, &RadioFinder::finished, this, &FindRadioSection::finished);
}

FindRadioSection::~FindRadioSection() {
    // The results dialog is a child: it goes here, while its destroyed signal still reaches a
    // whole section, rather than among the children after this section is only a widget.
    delete dialog_;
}

void FindRadioSection::build() {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    findButton_ = makeButton(tr("Find Radio"), this);
    findButton_->setAccessibleDescription(
        tr("Asks the radios on USB who they are and lists each one found"));
    connect(findButton_, &QPushButton::clicked, this, &FindRadioSection::start);
    row->addWidget(findButton_);
    progress_ = new BannerProgress(this);
    progress_->setAccessibleName(tr("Finding radios"));
    progress_->setVisible(false);
    row->addWidget(progress_, 1);
}

// Makes the tree first because the finder is built on a reference to it; tree_ is also declared
// before ownFinder_, so it is destroyed after it. The signals are attached only when the finder is
// made, so repeated searches do not connect them twice.
RadioFinder &FindRadioSection::finder() {
    if (!finder_) {
        tree_ = std::make_unique<UdevDeviceTree>();
        ownFinder_ = std::make_unique<RadioFinder>(*tree_, &soundDeviceNodes);
        finder_ = ownFinder_.get();
        attach();
    }
    return *finder_;
}

void FindRadioSection::start() {
    if (search_)
        return;
    // Must come before ports_(): the default port source reads the tree that this call creates.
    auto &radioFinder = finder();
    search_ = radioFinder.find(ports_());
    findButton_->setEnabled(false);
    progress_->setText(tr("Looking for radios\u2026"));
    progress_->setVisible(true);
}

void FindRadioSection::probing(std::uint64_t search, const QString &port, int baudRate) {
    // An empty search_ equals no number, so progress that arrives after the search has ended is
    // dropped as well.
    if (search_ != search)
        return;
    progress_->setText(
        tr("Asking %1 at %2 baud\u2026").arg(portName(port.toStdString())).arg(baudRate));
}

void FindRadioSection::finished(const SearchResult &result) {
    if (search_ != result.search)
        return;
    // Cleared before the dialog and searchFinished, so whoever handles the signal sees
    // isSearching() false and may start again.
    search_.reset();
    found_ = result.radios;
    findButton_->setEnabled(true);
    progress_->setVisible(false);

    // Collects the details of ports that were held or refused, so the summary can say which were
    // not asked, even when radios were found on others.
    QStringList left;
    for (const auto &outcome : result.outcomes) {
        if (outcome.kind == ProbeOutcome::Kind::held || outcome.kind == ProbeOutcome::Kind::refused)
            left << QString::fromStdString(outcome.detail);
    }
    QString text;
    // No outcomes at all means there was no port to ask, which calls for different advice than
    // ports that gave no radio.
    if (found_.empty())
        text = result.outcomes.empty()
                   ? tr("No radio found: no USB serial port is there. Is the radio plugged in "
                        "and switched on?")
                   : tr("No radio found. Is it switched on, with CI-V on USB?");
    else
        text =
            found_.size() == 1 ? tr("Found one radio.") : tr("Found %1 radios.").arg(found_.size());
    if (!left.isEmpty())
        text += QLatin1Char(' ') + tr("Left alone: %1.").arg(left.join(QStringLiteral("; ")));
    showResults(text);
    emit searchFinished();
}

void FindRadioSection::showResults(const QString &summary) {
    // A closed dialog is deleted only when control returns to the event loop, so dialog_ may still
    // point to one here. Deleting it runs the destroyed handler at once, which clears the pointers
    // into it.
    delete dialog_;
    useButtons_.clear();
    dialog_ = new QDialog(this);
    dialog_->setWindowTitle(tr("Find Radio"));
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QObject::destroyed, this, [this, dialog = dialog_] {
        // Compares with the dialog this handler was made for, so the end of an old one cannot
        // clear the pointers of its successor.
        if (dialog_ == dialog) {
            dialog_ = nullptr;
            summary_ = nullptr;
            reconnectBox_ = nullptr;
            useButtons_.clear();
        }
    });
    auto *rows = new QVBoxLayout(dialog_);
    summary_ = new QLabel(summary, dialog_);
    summary_->setWordWrap(true);
    summary_->setTextFormat(Qt::PlainText);
    rows->addWidget(summary_);
    for (const auto &radio : found_) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(describe(radio), dialog_);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        auto *use = makeButton(tr("Use"), dialog_);
        // Each button reads just "Use"; the description tells a screen reader which radio it
        // belongs to.
        use->setAccessibleDescription(describe(radio));
        // Holds its own copy of the radio, so the button does not depend on found_, which the next
        // search replaces.
        connect(use, &QPushButton::clicked, this, [this, radio] {
            applyFoundRadio(radio, settings_);
            dialog_->close();
        });
        row->addWidget(label, 1);
        row->addWidget(use);
        rows->addLayout(row);
        useButtons_.push_back(use);
    }
    reconnectBox_ =
        new QCheckBox(tr("Connect again by itself when the radio is plugged in again"), dialog_);
    // Set before the connection below, so showing the stored choice does not write it back.
    reconnectBox_->setChecked(settings_.reconnectsWhenPluggedIn());
    connect(reconnectBox_, &QCheckBox::toggled, &settings_,
            &AppSettings::setReconnectsWhenPluggedIn);
    rows->addWidget(reconnectBox_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog_);
    connect(buttons, &QDialogButtonBox::rejected, dialog_, &QDialog::close);
    rows->addWidget(buttons);
    // show() does not wait for an answer, so finished() goes on to emit searchFinished while the
    // dialog is open.
    dialog_->show();
}

} // namespace orvane
