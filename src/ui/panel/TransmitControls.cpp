/*
 * Builds the transmitter's row: microphone gain, speech compressor with its meter, a button that
 * switches VOX off, and the antenna tuner with a status line. Simple controls are paired with
 * their state field by the base's addLevel and addSwitch, while the meter, VOX and tuner have bind
 * hooks of their own. The tuner part also depends on the model, so followModel runs it again. It
 * remembers whether a tune was running, so that the end of the tune can be told from an ordinary
 * reading.
 */
#include "TransmitControls.h"

#include "LevelSlider.h"
#include "MeterBar.h"
#include "MeterReading.h"
#include "session/RadioController.h"
#include "ui/widgets/Announcer.h"
#include "ui/widgets/PanelStyle.h"
#include "ui/widgets/SegmentButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace orvane {

TransmitControls::TransmitControls(RadioController &radio, QWidget *parent)
    : PanelGroup(radio, parent) {
    using enum RadioStateField;
    micGain_ = addLevel(tr("Mic Gain"), RadioLevel::micGain, &RadioState::micGain,
                        [](const RadioState &state) { return percentOf(state.micGain); });
    micGain_->slider().setAccessibleName(tr("Microphone gain"));
    compressor_ = addSwitch(tr("COMP"), tr("Speech compressor"), RadioFunction::compressor,
                            &RadioState::compressor);
    compressorLevel_ =
        addLevel(tr("COMP Level"), RadioLevel::compressorLevel, &RadioState::compressorLevel,
                 [](const RadioState &state) { return percentOf(state.compressorLevel); });
    compressorLevel_->slider().setAccessibleName(tr("Compressor level"));
    // Percent of the radio's range of 255: a level of 51 reads as 20.
    for (auto *slider : {micGain_, compressorLevel_})
        slider->setUnits([](std::int64_t level) { return double(level) / 255.0 * 100.0; });

    compressionMeter_ = new MeterBar(tr("Compression"));
    compressionMeter_->setMinimumWidth(90);
    // The meter shares the spare width with the stretch at the end of the row; while it is hidden,
    // the stretch takes it all.
    row_->addWidget(compressionMeter_, 1, Qt::AlignBottom);
    // Read only while transmitting: at other times it would show a stale bar.
    bind({isTransmitting, compressionMeter}, [this] {
        const auto &state = radio_.state();
        compressionMeter_->setVisible(state.isTransmitting);
        if (!state.isTransmitting)
            return;
        // The bar takes a fraction, so 51 fills a fifth of it. An unknown reading leaves it empty.
        compressionMeter_->setValue(double(state.compressionMeter.value_or(0)) / 255.0);
        compressionMeter_->setText(percentOf(state.compressionMeter));
    });

    voxOff_ = makeButton(tr("VOX Off"), tr("Switch VOX off"));
    row_->addWidget(voxOff_, 0, Qt::AlignBottom);
    connect(voxOff_, &QToolButton::clicked, this,
            [this] { radio_.setFunction(RadioFunction::vox, 0); });
    bind({vox}, [this] { showVox(); });

    tuner_ = addSwitch(tr("Tuner"), tr("Antenna tuner"), RadioFunction::tuner, &RadioState::tuner);
    tune_ = makeButton(tr("Tune"), tr("Tune the antenna tuner"));
    row_->addWidget(tune_, 0, Qt::AlignBottom);
    connect(tune_, &QToolButton::clicked, this, [this] { radio_.startTuning(); });
    tunerStatus_ = new QLabel;
    // A label takes no focus by default; with this, the keyboard and a screen reader can reach the
    // tuner's status.
    tunerStatus_->setFocusPolicy(Qt::TabFocus);
    tunerStatus_->setMinimumWidth(110);
    auto secondary = tunerStatus_->palette();
    secondary.setColor(QPalette::WindowText, panel::secondaryText(secondary));
    tunerStatus_->setPalette(secondary);
    row_->addWidget(tunerStatus_, 0, Qt::AlignBottom);
    // The SWR is bound as well because the line shows it live during a tune.
    bind({tuner, swrMeter}, [this] { showTuner(); });
    row_->addStretch(1);
}

void TransmitControls::followModel() {
    showTuner();
}

void TransmitControls::showVox() {
    const auto vox = radio_.state().vox;
    // Unknown counts as off here, so the button can be pressed only when VOX is known to be on.
    // The description below keeps the three cases apart.
    voxOff_->setEnabled(vox.value_or(0) != 0);
    voxOff_->setAccessibleDescription(!vox   ? tr("VOX unknown")
                                      : *vox ? tr("VOX on")
                                             : tr("VOX off"));
    voxOff_->setToolTip(vox.value_or(0) ? tr("VOX is on at the radio: switch it off")
                                        : tr("VOX is off; Orvane never switches it on"));
}

void TransmitControls::showTuner() {
    // The model decides this, not the tuner's state, so a radio without a tuner has both controls
    // disabled and the line says why.
    const bool hasTuner = hasInternalTuner(radio_.model());
    tuner_->setEnabled(hasTuner);
    tune_->setEnabled(hasTuner);
    QString status;
    if (!hasTuner) {
        status = tr("No tuner in the %1").arg(QString::fromLatin1(rawValue(radio_.model()).data()));
    } else {
        const auto &state = radio_.state();
        const auto swr = swrMeterReading(state).text;
        // A tuner value of 2 means a tune is running. Going from 1 to 2 shows the live SWR, and
        // going back to 1 stores and speaks the result once; further SWR replies then find
        // wasTuning_ false and leave the result as it is.
        if (state.tuner == 2) {
            status = tr("Tuning\u2026 SWR %1").arg(swr);
            wasTuning_ = true;
        } else {
            // The SWR the tune ended on stays; later readings are the meters' to show, and
            // would repaint this line with every reply.
            if (wasTuning_) {
                tuneResult_ = tr("Tuned: SWR %1").arg(swr);
                // Heard without looking: the operator tunes and listens for the result.
                Announcer::announce(this, tuneResult_);
            }
            wasTuning_ = false;
            status = tuneResult_;
        }
    }
    // This runs on each SWR change, so an unchanged line stops here without setting the label or
    // its accessible name again.
    if (tunerStatus_->text() == status)
        return;
    tunerStatus_->setText(status);
    // An empty line would leave a focusable label without a name, hence the fallback.
    tunerStatus_->setAccessibleName(status.isEmpty() ? tr("Tuner") : status);
}

} // namespace orvane
