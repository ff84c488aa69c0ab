/*
 * Builds the controls for the virtual CI-V port and keeps them matched to the settings. The
 * checkbox and the path field write to the settings, the path trimmed and only once its editing is
 * finished; the settings' change signals then bring every control up to date through
 * followSettings. That ends in followPort, which also runs by itself when the sharing object
 * reports a change, and which chooses between the failure and the usage text.
 */
#include "CivPortSettingsSection.h"

#include "civport/CivPortSharing.h"
#include "civport/VirtualCivPort.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvane {

CivPortSettingsSection::CivPortSettingsSection(AppSettings &settings, RadioController &radio,
                                               QWidget *parent)
    : QGroupBox(tr("Other programs (virtual CI-V port)"), parent)
    , settings_(settings)
    , radio_(radio)
    // The application makes it beside the controller; without one (a settings window on its
    // own) the section still edits the settings.
    , sharing_(CivPortSharing::of(radio)) {
    auto *rows = new QVBoxLayout(this);
    enabled_ =
        new QCheckBox(tr("Offer a serial port for programs with their own Icom driver"), this);
    rows->addWidget(enabled_);

    path_ = new QLineEdit(this);
    path_->setPlaceholderText(VirtualCivPort::defaultLinkPath());
    path_->setAccessibleName(tr("Virtual CI-V port path"));
    path_->setToolTip(tr("Leave empty for the default."));
    rows->addWidget(path_);

    auto *shownRow = new QHBoxLayout;
    shown_ = new QLabel(this);
    shown_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    copy_ = new QPushButton(tr("Copy"), this);
    copy_->setAccessibleName(tr("Copy the port's path"));
    shownRow->addWidget(shown_, 1);
    shownRow->addWidget(copy_);
    rows->addLayout(shownRow);

    note_ = new QLabel(this);
    note_->setWordWrap(true);
    auto font = note_->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    note_->setFont(font);
    rows->addWidget(note_);

    followSettings();
    connect(enabled_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setCivPortEnabled(on); });
    // The port moves once, when the path is complete.
    connect(path_, &QLineEdit::editingFinished, this,
            [this] { settings_.setCivPortPath(path_->text().trimmed()); });
    // The path is worked out at the click by the same call that fills the label, so both come from
    // the settings and not from half-typed text in the field.
    connect(copy_, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(shownPath()); });
    // The address is followed too because the note quotes it. A braced list has a single element
    // type, so a signal added here needs the same signature as the others.
    for (const auto signal : {&AppSettings::civPortEnabledChanged, &AppSettings::civPortPathChanged,
                              &AppSettings::civAddressChanged})
        connect(&settings_, signal, this, &CivPortSettingsSection::followSettings);
    if (sharing_ != nullptr)
        connect(sharing_, &CivPortSharing::changed, this, &CivPortSettingsSection::followPort);
}

QString CivPortSettingsSection::shownPath() const {
    return CivPortSharing::linkPath(settings_);
}

void CivPortSettingsSection::followSettings() {
    // Without this, setChecked would emit toggled and write the value just read back into the
    // settings.
    const QSignalBlocker enabledBlock(enabled_);
    enabled_->setChecked(settings_.civPortEnabled());
    // A field being typed in keeps its text; otherwise a change of the address or the checkbox
    // would replace a half-typed path with the stored one.
    if (!path_->hasFocus())
        path_->setText(settings_.civPortPath());
    path_->setEnabled(settings_.civPortEnabled());
    shown_->setText(shownPath());
    shown_->setEnabled(settings_.civPortEnabled());
    followPort();
}

void CivPortSettingsSection::followPort() {
    // The pointer turns null when the sharing object is destroyed, so it is tested on every call;
    // without the object the note falls through to the usage text.
    if (sharing_ != nullptr && sharing_->failure()) {
        note_->setText(tr("The port is not offered: %1").arg(*sharing_->failure()));
        return;
    }
    // Two uppercase digits with a leading zero, so address 5 reads "05h" in the note.
    const QString address =
        QStringLiteral("%1").arg(settings_.civAddress(), 2, 16, QLatin1Char('0')).toUpper();
    note_->setText(
        tr("While connected, a program opens this path as the radio's serial port, at any baud "
           "rate, with the radio's CI-V address (%1h). Its key follows the same rules as the "
           "transmit button; CW text and the tuner's tune are refused.")
            .arg(address));
}

} // namespace orvane
