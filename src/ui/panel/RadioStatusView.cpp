#include "RadioStatusView.h"

#include "ControlsRow.h"
#include "FrequencyControl.h"
#include "FrequencyDisplay.h"
#include "FrequencyDisplayAccessible.h"
#include "FrontPanelGroups.h"
#include "MeterBar.h"
#include "MeterReading.h"
#include "TransmitButton.h"
#include "VfoControls.h"
#include "session/RadioController.h"
#include "ui/widgets/Announcer.h"
#include "ui/widgets/PanelStyle.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int rowSpacing = 24;
constexpr int columnSpacing = 12;
constexpr int headerSpacing = 8;
constexpr int meterRowSpacing = 10;
constexpr int controlsSpacing = 14;

QString badgeStyle(const QColor &fill) {
    return QStringLiteral("QLabel { color: white; background: %1; border-radius: 4px;"
                          " padding: 2px 8px; }")
        .arg(fill.name());
}

QLabel *captionLabel(const QString &text, const QColor &colour, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(panel::boldCaptionFont(panel::captionFont()));
    auto palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

RadioStatusView::RadioStatusView(AppSettings &settings, RadioController &radio, QWidget *parent)
    : QWidget(parent)
    , radio_(radio)
    , badge_(captionLabel(QString(), Qt::white, this))
    , model_(new QLabel(this))
    , split_(captionLabel(tr("SPLIT"), panel::splitOrange(), this))
    , frequency_(new FrequencyControl(settings, radio, this))
    , transmit_(new TransmitButton(radio, this))
    , powerMeter_(new MeterBar(tr("Po"), this))
    , swrMeter_(new MeterBar(tr("SWR"), this))
    , alcMeter_(new MeterBar(tr("ALC"), this))
    , sMeter_(new MeterBar(tr("S"), this))
    , controls_(new ControlsRow(radio, this))
    , vfos_(new VfoControls(settings, radio, this))
    , groups_(new FrontPanelGroups(settings, radio, this)) {
    auto *panel = new QVBoxLayout(this);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(controlsSpacing);

    auto *top = new QHBoxLayout;
    top->setSpacing(rowSpacing);
    auto *left = new QVBoxLayout;
    left->setSpacing(columnSpacing);
    auto *header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    model_->setFont(panel::headlineFont());
    auto secondary = model_->palette();
    secondary.setColor(QPalette::WindowText, panel::secondaryText(secondary));
    model_->setPalette(secondary);
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    header->addWidget(model_, 0, Qt::AlignVCenter);
    header->addWidget(split_, 0, Qt::AlignVCenter);
    header->addSpacing(rowSpacing);
    header->addWidget(&vfos_->selectionRow(), 0, Qt::AlignVCenter);
    header->addStretch(1);
    // On the model's line, which has room to spare: the groups add no height while closed.
    header->addWidget(&groups_->headings(), 0, Qt::AlignVCenter);
    left->addLayout(header);
    // The digits' own room for their chevrons already parts them from the row below.
    auto *tuning = new QVBoxLayout;
    tuning->setSpacing(0);
    tuning->addWidget(frequency_, 0, Qt::AlignLeft);
    tuning->addWidget(vfos_, 0, Qt::AlignLeft);
    left->addLayout(tuning);
    left->addStretch(1);
    top->addLayout(left);
    top->addStretch(1);

    auto *right = new QWidget(this);
    right->setFixedWidth(rightColumnWidth);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(columnSpacing);
    rightColumn->addWidget(transmit_);
    auto *meterBox = new QWidget(right);
    auto *meters = new QVBoxLayout(meterBox);
    meters->setContentsMargins(0, 0, 0, 0);
    meters->setSpacing(meterRowSpacing);
    for (auto *meter : {powerMeter_, swrMeter_, alcMeter_, sMeter_})
        meters->addWidget(meter);
    meters->addStretch(1);
    // Room for the three transmit meters at all times, so that keying does not push the scope
    // down and back; no more, since the frequency's column beside it is as tall. Fixed, not a
    // least height: the meters trade places on a key and an unkey, and for that moment the box
    // holds four, a height its parent's layout kept afterwards as an empty band above the
    // controls row.
    meterBox->setFixedHeight(3 * powerMeter_->sizeHint().height() + 2 * meterRowSpacing);
    rightColumn->addWidget(meterBox);
    rightColumn->addStretch(1);
    top->addWidget(right, 0, Qt::AlignTop);
    panel->addLayout(top);
    panel->addWidget(controls_);
    panel->addWidget(groups_);
    // Tab goes from the row of settings to the groups' headings and on into the open groups,
    // wherever the headings sit.
    groups_->followInTabOrder(*controls_);

    connect(&radio_, &RadioController::stateChanged, this, &RadioStatusView::follow);
    connect(&radio_, &RadioController::modelChanged, this, &RadioStatusView::followModel);
    connect(&radio_, &RadioController::statusChanged, this, &RadioStatusView::followStatus);
    buildActions();
    followModel();
    follow(RadioStateFields::all());
    followStatus();
}

void RadioStatusView::buildActions() {
    auto add = [this](const QString &text, const QKeySequence &key, auto slot) {
        auto *action = new QAction(text, this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    transmitAction_ = add(tr("Transmit"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] {
        // Pressing the button keeps one path for the click, the shortcut and a screen reader.
        transmit_->click();
    });
    sayFrequency_ = add(tr("Say Frequency"), QKeySequence(Qt::Key_F5),
                        [this] { Announcer::announce(this, frequencySpoken()); });
    sayMeters_ = add(tr("Say Meters"), QKeySequence(Qt::Key_F6),
                     [this] { Announcer::announce(this, metersSpoken()); });
}

QString RadioStatusView::frequencySpoken() const {
    return frequency_->display().spokenText();
}

QString RadioStatusView::metersSpoken() const {
    auto spoken = [](const MeterBar &meter) {
        return meter.title() + QLatin1Char(' ') + meter.text();
    };
    if (radio_.state().isTransmitting)
        return spoken(*powerMeter_) + QStringLiteral(", ") + spoken(*swrMeter_);
    return spoken(*sMeter_);
}

void RadioStatusView::follow(RadioStateFields fields) {
    using enum RadioStateField;
    if (fields.contains(isTransmitting))
        showBadge();
    if (fields.contains(split))
        split_->setVisible(radio_.state().split.value_or(false));
    showMeters(fields);
    controls_->follow(fields);
    vfos_->follow(fields);
    groups_->follow(fields);
}

void RadioStatusView::followModel() {
    model_->setText(QString::fromLatin1(rawValue(radio_.model()).data()));
    controls_->followModel();
    vfos_->followModel();
    groups_->followModel();
    // The power meter's watts depend on the model.
    showMeters({RadioStateField::powerMeter});
}

void RadioStatusView::followStatus() {
    setEnabled(radio_.status().isConnected());
}

void RadioStatusView::showBadge() {
    const bool transmitting = radio_.state().isTransmitting;
    badge_->setText(transmitting ? tr("TX") : tr("RX"));
    badge_->setStyleSheet(badgeStyle(transmitting ? panel::transmitRed() : panel::receiveGreen()));
}

void RadioStatusView::showMeters(RadioStateFields fields) {
    const auto &state = radio_.state();
    using enum RadioStateField;
    auto show = [](MeterBar &meter, const MeterReading &reading) {
        meter.setValue(reading.value);
        meter.setText(reading.text);
    };
    if (fields.contains(isTransmitting)) {
        const bool transmitting = state.isTransmitting;
        // The ones going first, so that the box never holds more than it has room for.
        if (transmitting)
            sMeter_->setVisible(false);
        for (auto *meter : {powerMeter_, swrMeter_, alcMeter_})
            meter->setVisible(transmitting);
        if (!transmitting)
            sMeter_->setVisible(true);
    }
    if (fields.contains(powerMeter))
        show(*powerMeter_,
             powerMeterReading(state, static_cast<double>(maximumPowerWatts(radio_.model()))));
    if (fields.contains(swrMeter))
        show(*swrMeter_, swrMeterReading(state));
    if (fields.contains(alcMeter))
        show(*alcMeter_, alcMeterReading(state));
    if (fields.contains(sMeter))
        show(*sMeter_, sMeterReading(state));
}

} // namespace orvane
