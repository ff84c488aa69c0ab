/*
 * Fills the receiver's row with sliders and switches, pairing each through the base's addLevel or
 * addSwitch with the state field it shows and the radio level or function it sets. Some readings
 * depend on more than their own field, so bind hooks pass changes of those other fields to follow
 * as though the control's own field had changed. The centre button sends its levels straight to
 * the controller. The connection type in the settings, not the radio state, decides whether the
 * loudspeaker slider is shown.
 */
#include "ReceiveControls.h"

#include "LevelSlider.h"
#include "protocol/FrontPanelText.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "ui/widgets/SegmentButton.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace orvane {

// The settings are kept by reference and read again in followModel, so they must outlive the
// group.
ReceiveControls::ReceiveControls(RadioController &radio, const AppSettings &settings,
                                 QWidget *parent)
    : PanelGroup(radio, parent)
    , settings_(settings) {
    using enum RadioStateField;
    squelch_ = addLevel(tr("Squelch"), RadioLevel::squelch, &RadioState::squelch,
                        [](const RadioState &state) {
                            const auto level = percentOf(state.squelch);
                            // The level can be known while open or closed is not; the level then
                            // stands alone rather than claiming either.
                            if (!state.squelchOpen)
                                return level;
                            return level + (*state.squelchOpen ? tr(", open") : tr(", closed"));
                        });
    // The open or closed part sits in the text of the slider paired with the squelch level, so the
    // level's field is passed on to refresh it when the squelch opens at an unchanged level.
    bind({squelchOpen}, [this] { follow({RadioStateField::squelch}); });

    noiseBlanker_ = addSwitch(tr("NB"), tr("Noise blanker"), RadioFunction::noiseBlanker,
                              &RadioState::noiseBlanker);
    noiseBlankerLevel_ =
        addLevel(tr("NB Level"), RadioLevel::noiseBlankerLevel, &RadioState::noiseBlankerLevel,
                 [](const RadioState &state) { return percentOf(state.noiseBlankerLevel); });
    noiseReduction_ = addSwitch(tr("NR"), tr("Noise reduction"), RadioFunction::noiseReduction,
                                &RadioState::noiseReduction);
    noiseReductionLevel_ =
        addLevel(tr("NR Level"), RadioLevel::noiseReductionLevel, &RadioState::noiseReductionLevel,
                 [](const RadioState &state) { return percentOf(state.noiseReductionLevel); });
    autoNotch_ =
        addSwitch(tr("ANF"), tr("Auto notch"), RadioFunction::autoNotch, &RadioState::autoNotch);
    manualNotch_ = addSwitch(tr("Notch"), tr("Manual notch"), RadioFunction::manualNotch,
                             &RadioState::manualNotch);
    notchPosition_ =
        addLevel(tr("Notch At"), RadioLevel::notchPosition, &RadioState::notchPosition,
                 [](const RadioState &state) { return percentOf(state.notchPosition); });
    notchPosition_->slider().setAccessibleName(tr("Manual notch position"));

    pbtInner_ = addLevel(tr("PBT In"), RadioLevel::pbtInner, &RadioState::pbtInner,
                         [](const RadioState &state) { return pbtText(state, state.pbtInner); });
    pbtOuter_ = addLevel(tr("PBT Out"), RadioLevel::pbtOuter, &RadioState::pbtOuter,
                         [](const RadioState &state) { return pbtText(state, state.pbtOuter); });
    pbtInner_->slider().setAccessibleName(tr("PBT inside"));
    pbtOuter_->slider().setAccessibleName(tr("PBT outside"));
    // The shift in hertz follows the filter's width.
    bind({modeCode, filterWidthIndex}, [this] {
        // Both texts are worked out from the whole state, so they would go stale here although
        // neither knob has moved.
        follow({RadioStateField::pbtInner, RadioStateField::pbtOuter});
    });
    pbtCentre_ = new QToolButton;
    pbtCentre_->setText(tr("Centre"));
    pbtCentre_->setAccessibleName(tr("Centre PBT"));
    pbtCentre_->setToolTip(tr("Put both PBT knobs back in the middle"));
    // Tab reaches the button, but a click does not take the focus from the control that has it.
    pbtCentre_->setFocusPolicy(Qt::TabFocus);
    row_->addWidget(pbtCentre_, 0, Qt::AlignBottom);
    connect(pbtCentre_, &QToolButton::clicked, this, [this] {
        // Each knob is its own level at the radio, so centring takes two requests.
        radio_.setLevel(RadioLevel::pbtInner, orvane::pbtCentre);
        radio_.setLevel(RadioLevel::pbtOuter, orvane::pbtCentre);
    });

    radioSpeaker_ = addLevel(tr("Radio Speaker"), RadioLevel::afGain, &RadioState::afGain,
                             [](const RadioState &state) { return percentOf(state.afGain); });
    radioSpeaker_->setToolTip(tr("The radio's own loudspeaker (AF gain); this computer's "
                                 "speaker has the Volume beside Mute"));
    radioSpeaker_->slider().setAccessibleName(tr("Radio speaker"));
    // These levels run to 255 at the radio, while the units are percent: 255 gives 100 and 51
    // gives 20.
    for (auto *slider : {squelch_, noiseBlankerLevel_, noiseReductionLevel_, notchPosition_,
                         pbtInner_, pbtOuter_, radioSpeaker_})
        slider->setUnits([](std::int64_t level) { return double(level) / 255.0 * 100.0; });
    // This has to come after radioSpeaker_ is created, since it sets that slider's visibility.
    // Called from the constructor, it runs this class's version even if a derived class overrides
    // it.
    followModel();
}

void ReceiveControls::followModel() {
    // Over the network the radio's AF gain sets nothing that is heard here; over USB it is the
    // radio's loudspeaker, which the operator may want quiet while listening on the computer.
    radioSpeaker_->setVisible(settings_.connectionType() == ConnectionType::usb);
}

QString ReceiveControls::pbtText(const RadioState &state, std::optional<std::int64_t> level) {
    // The qualifier picks the free function; the bare name would find this member itself.
    return QString::fromStdString(orvane::pbtText(state, level));
}

} // namespace orvane
