/*
 * Lays out the pickers and sliders for the radio's settings and ties each to a command and a state
 * field. Commands go out only from the operator's actions; the show methods and follow write the
 * state back into the controls. The entries for mode, data mode and attenuator depend on the model
 * and are refilled by followModel, while those for filter, preamp and AGC are filled once in the
 * constructor. Bandwidth has two widgets in the row, a slider and a fixed label, and showBandwidth
 * decides which of them is visible.
 */
#include "ControlsRow.h"

#include "LabeledControl.h"
#include "LevelSlider.h"
#include "session/RadioController.h"
#include "ui/widgets/PanelStyle.h"
#include "ui/widgets/SpokenChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <functional>

namespace orvane {

namespace {

constexpr int controlSpacing = 14;
// Filter numbers count from 1, so the entries run from FIL1 to FIL3.
constexpr std::int64_t filters = 3;

// Passes the length along, since a string_view need not end in a null character.
QString text(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

QComboBox *makePicker(const QString &name) {
    auto *picker = new QComboBox;
    picker->setAccessibleName(name);
    // A click leaves the arrow keys to the window, which tunes with them; Tab still reaches it.
    picker->setFocusPolicy(Qt::TabFocus);
    // The width follows the entries, which change when followModel refills a picker.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    speakChoice(*picker);
    return picker;
}

/// Marks the entry holding `value`; none when it is unknown or not among the entries.
void select(QComboBox &picker, std::optional<std::int64_t> value) {
    // Entries are stored as qint64 too, so like is compared with like. findData gives -1 for a
    // missing value, and index -1 clears the selection.
    const int index = value ? picker.findData(QVariant::fromValue<qint64>(*value)) : -1;
    // Setting the index from code does not emit activated, the signal the commands hang on, so
    // showing the state never sends a command back to the radio.
    if (picker.currentIndex() != index)
        picker.setCurrentIndex(index);
}

std::optional<std::int64_t> picked(const QComboBox &picker, int index) {
    const auto data = picker.itemData(index);
    if (!data.isValid())
        return std::nullopt;
    return data.value<qint64>();
}

// A mode code that operatingMode does not know counts the same as no code at all.
std::optional<OperatingMode> stateMode(const RadioState &state) {
    return state.modeCode ? operatingMode(*state.modeCode) : std::nullopt;
}

} // namespace

ControlsRow::ControlsRow(RadioController &radio, QWidget *parent)
    : QWidget(parent)
    , radio_(radio)
    , mode_(makePicker(tr("Mode")))
    , data_(makePicker(tr("Data Mode")))
    , filter_(makePicker(tr("Filter")))
    , preamp_(makePicker(tr("Preamp")))
    , attenuator_(makePicker(tr("Attenuator")))
    , agc_(makePicker(tr("AGC"))) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(controlSpacing);
    auto add = [&](const QString &caption, QComboBox *picker) {
        row->addWidget(new LabeledControl(caption, std::nullopt, picker, this), 0, Qt::AlignTop);
    };
    add(tr("Mode"), mode_);
    add(tr("Data"), data_);
    add(tr("Filter"), filter_);
    add(tr("Preamp"), preamp_);
    add(tr("ATT"), attenuator_);
    add(tr("AGC"), agc_);

    for (std::int64_t number = 1; number <= filters; ++number)
        filter_->addItem(tr("FIL") + QString::number(number), QVariant::fromValue<qint64>(number));
    for (const auto &choice : preampChoices())
        preamp_->addItem(text(choice.label), QVariant::fromValue<qint64>(choice.value));
    agc_->addItem(tr("Fast"), QVariant::fromValue<qint64>(1));
    agc_->addItem(tr("Mid"), QVariant::fromValue<qint64>(2));
    agc_->addItem(tr("Slow"), QVariant::fromValue<qint64>(3));

    // The range here is only a starting one; showBandwidth sets the range of the current mode
    // before it shows the slider.
    bandwidth_ = new LevelSlider(tr("Bandwidth"), 0, 40,
                                 [this](std::int64_t index) { radio_.setFilterWidth(index); });
    auto *fixed = new QLabel(tr("Fixed"));
    // Takes the slider's least width, and the same stretch below, as it fills the slider's place
    // in the row.
    fixed->setMinimumWidth(LevelSlider::leastWidth);
    fixed->setContentsMargins(0, 3, 0, 0);
    fixed->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto secondary = fixed->palette();
    secondary.setColor(QPalette::WindowText, panel::secondaryText(secondary));
    fixed->setPalette(secondary);
    // Reached by Tab like the slider it stands for, so the keyboard learns the width is fixed.
    fixed->setFocusPolicy(Qt::TabFocus);
    fixed->setAccessibleName(tr("Bandwidth"));
    fixed->setAccessibleDescription(tr("Fixed"));
    fixedBandwidth_ = new LabeledControl(tr("Bandwidth"), std::nullopt, fixed, this);
    power_ = new LevelSlider(tr("Power"), 0, 255, [this](std::int64_t level) {
        radio_.setLevel(RadioLevel::powerLevel, level);
    });
    rfGain_ = new LevelSlider(tr("RF Gain"), 0, 255, [this](std::int64_t level) {
        radio_.setLevel(RadioLevel::rfGain, level);
    });
    // Converts a level to watts, reading the model on each call so that the scale follows a model
    // change. With a maximum of 100 W, level 51 is 100 * 51 / 255 = 20 W.
    power_->setUnits([this](std::int64_t level) {
        return static_cast<double>(maximumPowerWatts(radio_.model())) * double(level) / 255.0;
    });
    // Level 51 of 255 reads as 20 percent.
    rfGain_->setUnits([](std::int64_t level) { return double(level) / 255.0 * 100.0; });
    row->addWidget(bandwidth_, 1, Qt::AlignTop);
    row->addWidget(fixedBandwidth_, 1, Qt::AlignTop);
    row->addWidget(power_, 1, Qt::AlignTop);
    row->addWidget(rfGain_, 1, Qt::AlignTop);

    // The mode has its own handler because the picked number must first be turned back into an
    // operating mode. The picker is then set from the state again, so a pick that did not change
    // the state does not stay on show.
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        const auto value = picked(*mode_, index);
        const auto mode = value ? operatingMode(static_cast<std::uint8_t>(*value)) : std::nullopt;
        if (mode)
            radio_.setMode(*mode);
        showMode();
    });
    auto pickWith = [this](QComboBox *picker, RadioStateField field,
                           std::function<void(std::int64_t)> command) {
        // The inner lambda holds its own copies of the picker, field and command, because it runs
        // long after pickWith and its arguments are gone.
        connect(picker, &QComboBox::activated, this,
                [this, picker, field, command = std::move(command)](int index) {
                    if (const auto value = picked(*picker, index))
                        command(*value);
                    // Whatever the controller made of it, the picker shows the state again.
                    follow({field});
                });
    };
    pickWith(data_, RadioStateField::dataMode, [this](auto v) { radio_.setDataMode(v); });
    pickWith(filter_, RadioStateField::filter, [this](auto v) { radio_.setFilter(v); });
    pickWith(preamp_, RadioStateField::preamp, [this](auto v) { radio_.setPreamp(v); });
    pickWith(attenuator_, RadioStateField::attenuator, [this](auto v) { radio_.setAttenuator(v); });
    pickWith(agc_, RadioStateField::agc, [this](auto v) { radio_.setAGC(v); });

    // The entries must exist before a value can be selected among them, so the model comes before
    // the state.
    followModel();
    follow(RadioStateFields::all());
}

// A combo box makes the first entry added to it current, so after refilling, each picker must be
// selected from the state again, or an unknown value would show as the first entry. The power text
// is refreshed too, as its watts depend on the model's maximum.
void ControlsRow::followModel() {
    const auto model = radio_.model();
    mode_->clear();
    for (const auto mode : offeredModes(model))
        mode_->addItem(text(label(mode)), QVariant::fromValue<qint64>(code(mode)));
    data_->clear();
    for (const auto &choice : dataModeChoices(model))
        data_->addItem(text(choice.label), QVariant::fromValue<qint64>(choice.value));
    attenuator_->clear();
    // Step 0 reads "Off"; a step of 20 would read "20 dB".
    for (const auto step : attenuatorSteps(model))
        attenuator_->addItem(step == 0 ? tr("Off") : QString::number(step) + tr(" dB"),
                             QVariant::fromValue<qint64>(step));
    showMode();
    showData();
    select(*attenuator_, radio_.state().attenuator);
    showPower();
}

// The mode code alone refreshes three controls: the mode picker, the data picker, whose enabled
// state depends on the mode, and the bandwidth, whose range and kind of widget do. A new field
// that a control depends on must be added to its test here, or the control goes stale.
void ControlsRow::follow(RadioStateFields fields) {
    const auto &state = radio_.state();
    using enum RadioStateField;
    if (fields.contains(modeCode))
        showMode();
    if (fields.intersects({modeCode, dataMode}))
        showData();
    if (fields.contains(filter))
        select(*filter_, state.filter);
    if (fields.contains(preamp))
        select(*preamp_, state.preamp);
    if (fields.contains(attenuator))
        select(*attenuator_, state.attenuator);
    if (fields.contains(agc))
        select(*agc_, state.agc);
    if (fields.intersects({modeCode, filterWidthIndex}))
        showBandwidth();
    if (fields.contains(powerLevel))
        showPower();
    if (fields.contains(rfGain))
        showRfGain();
}

void ControlsRow::showMode() {
    const auto &code = radio_.state().modeCode;
    select(*mode_, code ? std::optional<std::int64_t>(*code) : std::nullopt);
}

void ControlsRow::showData() {
    const auto &state = radio_.state();
    // An unknown data mode selects the entry with value 0 rather than clearing the picker.
    select(*data_, state.dataMode.value_or(0));
    const auto mode = stateMode(state);
    // The picker keeps its selection while disabled, which it is when the mode is unknown or
    // cannot transmit computer audio.
    data_->setEnabled(mode && canTransmitComputerAudio(*mode));
}

void ControlsRow::showBandwidth() {
    const auto &state = radio_.state();
    const auto mode = stateMode(state);
    const auto range = mode ? widthIndexRange(*mode) : std::nullopt;
    // An unknown mode counts as not adjustable, so the fixed label shows until the mode is known.
    const bool adjustable = mode && hasAdjustableWidth(*mode) && range;
    if (adjustable) {
        // The range goes first, so that the value is placed within the new mode's limits rather
        // than those of the last one.
        bandwidth_->setRange(range->lowest, range->highest);
        bandwidth_->setValue(state.filterWidthIndex);
        bandwidth_->setText(QString::fromStdString(filterWidthText(state)));
    }
    // Hidden first, so that the row never holds both for a moment.
    (adjustable ? fixedBandwidth_ : static_cast<QWidget *>(bandwidth_))->setVisible(false);
    (adjustable ? static_cast<QWidget *>(bandwidth_) : fixedBandwidth_)->setVisible(true);
}

// Called for a new level and also for a new model, since the same level means different watts when
// the maximum differs.
void ControlsRow::showPower() {
    const auto &state = radio_.state();
    power_->setValue(state.powerLevel);
    power_->setText(QString::fromStdString(
        powerLevelText(state, static_cast<double>(maximumPowerWatts(radio_.model())))));
}

void ControlsRow::showRfGain() {
    const auto &state = radio_.state();
    rfGain_->setValue(state.rfGain);
    rfGain_->setText(QString::fromStdString(percentText(state.rfGain)));
}

} // namespace orvane
