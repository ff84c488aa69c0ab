/*
 * Builds the audio settings page and keeps it in step with the stored settings, the microphone
 * monitor and the speaker test. A pick or a slider move only writes to the settings; their change
 * signals then redraw the control and, for the microphone and its gain, reach the monitor. Device
 * lists are read when the page is shown or refreshed and kept, and the pickers are filled from
 * those copies. The microphone is captured from the page's show event until its hide event, with
 * isMonitoring_ recording which of the two came last.
 */
#include "AudioSettingsView.h"

#include "AudioDeviceOptions.h"
#include "AudioLevelMeter.h"
#include "SettingsSlider.h"
#include "SettingsStyle.h"
#include "audio/MicrophoneMonitor.h"
#include "audio/SpeakerTest.h"
#include "settings/AppSettings.h"
#include "ui/widgets/PanelStyle.h"
#include "ui/widgets/SpokenChoice.h"
#include "ui/widgets/SymbolIcons.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace orvane {

namespace {

constexpr int gainTextWidth = 58;
// Hundredths of a decibel: a drag looks continuous, and the text shows halves anyway.
constexpr SettingsSlider::Range gainRange{-20, 20, 4001};

// Made without a parent; adding it to a form row gives it one.
QComboBox *makePicker(const QString &name) {
    auto *picker = new QComboBox;
    picker->setFocusPolicy(Qt::TabFocus);
    picker->setAccessibleName(name);
    // The width follows a fixed count of characters, so a long device name cannot widen the page.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(16);
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    speakChoice(*picker);
    return picker;
}

void fill(QComboBox &picker, const std::vector<DeviceOption> &options, const QString &selected) {
    // Clearing and refilling move the current index; the signals for that are dropped until this
    // function returns, so listeners do not take a rebuild for a choice.
    const QSignalBlocker quiet(&picker);
    picker.clear();
    for (const auto &option : options)
        picker.addItem(option.title, option.uid);
    // findData gives -1 for a UID that is not in the list, and the first entry is taken then.
    // Options made by deviceOptions for the same stored UID always contain it, so an unplugged
    // device keeps its selection.
    picker.setCurrentIndex(std::max(0, picker.findData(selected)));
}

} // namespace

AudioSettingsView::AudioSettingsView(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , settings_(settings)
    , monitor_(new MicrophoneMonitor(this))
    , tone_(new SpeakerTest(this)) {
    // The sections come first: they create the forms, pickers and labels that the alignment, the
    // connections and the show functions below use.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildFirstSection());
    layout->addWidget(settingsStyle::footer(
        tr("Receiver audio plays through the speaker device. The meter shows the microphone "
           "level after gain; aim for peaks around \u221212 dBFS.")));
    layout->addSpacing(12);
    layout->addWidget(buildSecondSection());
    layout->addStretch(1);
    settingsStyle::alignLabelColumns({firstForm_, secondForm_});

    // Connected to the setting and not to the picker, so a change made elsewhere is followed too.
    // While the page is hidden only the list is redrawn; showEvent later starts the capture with
    // the UID stored by then.
    connect(&settings_, &AppSettings::inputDeviceUIDChanged, this, [this] {
        showMicrophoneOptions();
        // A new device: the running capture is replaced by one on it.
        if (isMonitoring_)
            startMonitor();
    });
    connect(&settings_, &AppSettings::outputDeviceUIDChanged, this,
            &AudioSettingsView::showSpeakerOptions);
    connect(&settings_, &AppSettings::radioAudioDeviceUIDChanged, this,
            &AudioSettingsView::showRadioOptions);
    connect(&settings_, &AppSettings::microphoneGainDBChanged, this, [this] {
        showGain();
        // Passed to the monitor directly, without starting the capture again as a device change
        // does.
        monitor_->setGain(settings_.microphoneGainDB());
    });
    connect(monitor_, &MicrophoneMonitor::levelChanged, this,
            [this] { meter_->setLevel(monitor_->level()); });
    connect(monitor_, &MicrophoneMonitor::peakChanged, this,
            [this] { meter_->setPeak(monitor_->peak()); });
    connect(monitor_, &MicrophoneMonitor::problemChanged, this, &AudioSettingsView::showMonitor);
    connect(tone_, &SpeakerTest::stateChanged, this, &AudioSettingsView::showTone);

    // Signals report only later changes, so each part is drawn once from the present state. No
    // devices have been read yet: until the first showing, a stored UID appears as an unavailable
    // device.
    showMicrophoneOptions();
    showSpeakerOptions();
    showRadioOptions();
    showGain();
    showMonitor();
    showTone();
}

AudioSettingsView::~AudioSettingsView() = default;

QWidget *AudioSettingsView::buildFirstSection() {
    auto *section = new QGroupBox;
    auto *form = firstForm_ = settingsStyle::sectionForm(section);

    microphone_ = makePicker(tr("Microphone"));
    // activated comes only from the user's choice, not from setCurrentIndex, so filling the list
    // never writes a setting back. The item's data is the UID, empty for the first entry.
    connect(microphone_, &QComboBox::activated, this, [this](int index) {
        settings_.setInputDeviceUID(microphone_->itemData(index).toString());
    });
    form->addRow(tr("Microphone"), microphone_);

    meter_ = new AudioLevelMeter;
    problem_ = settingsStyle::secondaryLabel(QString(), panel::calloutFont());
    problem_->setWordWrap(true);
    // The meter and the problem text share one form row, and showMonitor picks which of them is
    // seen.
    level_ = new QStackedWidget;
    level_->addWidget(meter_);
    level_->addWidget(problem_);
    level_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    form->addRow(tr("Input level"), level_);

    // The callback only stores the gain. The text beside the slider and the monitor's gain follow
    // from microphoneGainDBChanged, so dragging and resetting take the same path.
    gain_ = new SettingsSlider(gainRange, QStringLiteral("\u221220"), QStringLiteral("+20"),
                               SettingsSlider::TextPlace::beside,
                               [this](double gain) { settings_.setMicrophoneGainDB(gain); });
    gain_->setTextWidth(gainTextWidth);
    gain_->slider().setAccessibleName(tr("Microphone gain"));
    auto *gainLabel = new QLabel(tr("Microphone gain"));
    auto *reset = new QAction(tr("Reset to 0 dB"), this);
    connect(reset, &QAction::triggered, this, [this] { settings_.setMicrophoneGainDB(0); });
    // One action serves both widgets, so a right click on the label or on the slider offers the
    // reset. The casts give the list a single element type, which the loop needs.
    for (QWidget *part : {static_cast<QWidget *>(gain_), static_cast<QWidget *>(gainLabel)}) {
        part->addAction(reset);
        part->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    form->addRow(gainLabel, gain_);

    speaker_ = makePicker(tr("Speaker"));
    connect(speaker_, &QComboBox::activated, this, [this](int index) {
        settings_.setOutputDeviceUID(speaker_->itemData(index).toString());
    });
    form->addRow(tr("Speaker"), speaker_);
    form->addRow(tr("Speaker test"), buildToneRow());
    return section;
}

QWidget *AudioSettingsView::buildToneRow() {
    auto *row = new QWidget;
    row->setFont(panel::calloutFont());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    test_ = new QPushButton(SymbolIcons::icon(u"speaker.wave.2"), tr("Test"));
    test_->setFocusPolicy(Qt::TabFocus);
    test_->setToolTip(tr("Play a 1 kHz tone at 30% level for two seconds on the selected speaker"));
    // The UID is read at the click, so the tone goes to the speaker stored at that moment.
    connect(test_, &QPushButton::clicked, this,
            [this] { tone_->play(settings_.outputDeviceUID()); });
    layout->addWidget(test_);

    busy_ = new QProgressBar;
    // An empty range makes the bar a busy indicator, as there is no progress to report.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedSize(48, 6);
    busy_->setAccessibleName(tr("Playing 1 kHz tone\u2026"));
    layout->addWidget(busy_);

    const QColor orange(QStringLiteral("orange"));
    toneIcon_ = new QLabel;
    // The icon is as high as a line of text, so it grows with the font.
    const int iconSize = toneIcon_->fontMetrics().height();
    toneIcon_->setPixmap(
        SymbolIcons::icon(u"exclamationmark.triangle.fill", orange).pixmap(iconSize, iconSize));
    layout->addWidget(toneIcon_);

    toneText_ = new QLabel;
    toneText_->setWordWrap(true);
    toneText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Takes the spare width while it is visible, which gives a long message room to wrap.
    layout->addWidget(toneText_, 1);
    // While the row is idle the button keeps its own width rather than taking the text's room.
    layout->addStretch();
    return row;
}

QWidget *AudioSettingsView::buildSecondSection() {
    auto *section = new QGroupBox;
    auto *form = secondForm_ = settingsStyle::sectionForm(section);
    radio_ = makePicker(tr("Radio USB audio"));
    // Storing the UID leads back to showRadioOptions through the setting's change signal.
    connect(radio_, &QComboBox::activated, this, [this](int index) {
        settings_.setRadioAudioDeviceUID(radio_->itemData(index).toString());
    });
    form->addRow(tr("Radio USB audio"), radio_);

    auto *below = new QWidget;
    auto *column = new QVBoxLayout(below);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *caption = settingsStyle::caption(
        tr("Over USB, the radio's receiver audio comes from its built-in USB audio interface. "
           "Network connections receive audio over the LAN instead."));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(caption);
    refresh_ = new QPushButton(tr("Refresh Devices"));
    refresh_->setFocusPolicy(Qt::TabFocus);
    connect(refresh_, &QPushButton::clicked, this, &AudioSettingsView::refreshDevices);
    column->addWidget(refresh_, 0, Qt::AlignLeft);
    // Added without a label, so the caption and the button span both columns of the form.
    form->addRow(below);
    return section;
}

void AudioSettingsView::refreshDevices() {
    // The audio server is asked here alone, on showing and on Refresh: each question is a round
    // trip on this thread, and a pick or a setting's change only redraws what was read.
    inputs_ = inputDevices();
    outputs_ = outputDevices();
    defaultInput_ = defaultDeviceName(AudioDirection::input);
    defaultOutput_ = defaultDeviceName(AudioDirection::output);
    // All three pickers are filled again after the reading is complete. The stored choices are not
    // touched: a device that has gone stays selected as unavailable, and one that is back gets its
    // name again.
    showMicrophoneOptions();
    showSpeakerOptions();
    showRadioOptions();
}

void AudioSettingsView::showMicrophoneOptions() {
    const auto stored = settings_.inputDeviceUID();
    // The stored UID is used twice: deviceOptions makes sure it has an entry, and fill then
    // selects that entry. Both must get the same value.
    fill(*microphone_, deviceOptions(systemDefaultTitle(defaultInput_), inputs_, stored), stored);
}

void AudioSettingsView::showSpeakerOptions() {
    const auto stored = settings_.outputDeviceUID();
    fill(*speaker_, deviceOptions(systemDefaultTitle(defaultOutput_), outputs_, stored), stored);
}

void AudioSettingsView::showRadioOptions() {
    const auto stored = settings_.radioAudioDeviceUID();
    // The radio's receiver audio enters the computer as a recording device, so the list and the
    // automatic choice both come from the inputs. The title names the device the automatic rule
    // finds among them now.
    fill(*radio_, deviceOptions(automaticTitle(radioDevice(inputs_)), inputs_, stored), stored);
}

void AudioSettingsView::showGain() {
    const double gain = settings_.microphoneGainDB();
    gain_->setValue(gain);
    // The slider keeps the exact gain while the text shows half decibels: at 3.26 the slider
    // stands at 3.26 and the text reads "+3.5 dB".
    gain_->setText(gainText(gain));
}

void AudioSettingsView::showMonitor() {
    const auto &problem = monitor_->problem();
    if (problem) {
        // Set before the page is switched, so an earlier problem's text does not appear.
        problem_->setText(*problem);
        level_->setCurrentWidget(problem_);
    } else {
        level_->setCurrentWidget(meter_);
    }
    // The meter is brought up to date even behind a problem text, so it holds the monitor's
    // present values when it is shown again.
    meter_->setLevel(monitor_->level());
    meter_->setPeak(monitor_->peak());
}

void AudioSettingsView::showTone() {
    const auto state = tone_->state();
    // Off while a tone plays, so a second click cannot ask for another; the state change at the
    // end turns it on again.
    test_->setEnabled(state != SpeakerTest::State::playing);
    busy_->setVisible(state == SpeakerTest::State::playing);
    toneIcon_->setVisible(state == SpeakerTest::State::failed);
    // Hidden when idle, whatever the message holds. While playing it shows the fixed text, and in
    // the remaining states the test's own message, with the warning icon beside it only after a
    // failure.
    toneText_->setVisible(state != SpeakerTest::State::idle);
    toneText_->setText(state == SpeakerTest::State::playing ? tr("Playing 1 kHz tone\u2026")
                                                            : tone_->message());
}

void AudioSettingsView::startMonitor() {
    // Both values are read afresh from the settings, so a gain changed while the page was hidden
    // applies from the start of the capture.
    monitor_->start(settings_.inputDeviceUID().toStdString(), settings_.microphoneGainDB());
}

void AudioSettingsView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A further show event without a hide in between must neither read the devices again nor
    // restart a running capture.
    if (isMonitoring_)
        return;
    isMonitoring_ = true;
    refreshDevices();
    startMonitor();
}

void AudioSettingsView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!isMonitoring_)
        return;
    isMonitoring_ = false;
    // Ends the capture, so the microphone is not held open for a page nobody sees. With the flag
    // already cleared, a device change from here on starts nothing.
    monitor_->stop();
}

} // namespace orvane
