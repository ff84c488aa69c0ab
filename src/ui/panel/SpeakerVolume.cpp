/*
 * Ties a percent slider and two shortcut actions to the speaker volume in the settings. Slider and
 * actions only write the setting; its change signal then brings show to update the slider and its
 * text, so a change made elsewhere appears the same way.
 */
#include "SpeakerVolume.h"

#include "LevelSlider.h"
#include "settings/AppSettings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSlider>

namespace orvane {

SpeakerVolume::SpeakerVolume(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , settings_(settings)
    , slider_(
          new LevelSlider(tr("Volume"), 0, 100,
                          [this](std::int64_t percent) { settings_.setSpeakerVolume(percent); }))
    , louder_(new QAction(tr("Louder"), this))
    , quieter_(new QAction(tr("Quieter"), this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(slider_);
    slider_->slider().setAccessibleName(tr("Speaker volume"));
    slider_->setToolTip(tr("Receiver volume on this computer (Ctrl+Up, Ctrl+Down)"));
    slider_->setUnits([](std::int64_t percent) { return double(percent); });
    slider_->setFixedWidth(150);
    // Beside Mute, not spread across the toolbar's free room.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    for (const auto &[action, key, step] :
         {std::tuple{louder_, Qt::Key_Up, keyStep}, std::tuple{quieter_, Qt::Key_Down, -keyStep}}) {
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setShortcutContext(Qt::WindowShortcut);
        // The step is copied into the lambda, since the loop's binding is gone by the time the
        // action fires.
        connect(action, &QAction::triggered, this, [this, step = step] {
            settings_.setSpeakerVolume(settings_.speakerVolume() + step);
        });
        // A shortcut works only once its action is added to a widget; having this widget as parent
        // is not enough.
        addAction(action);
    }
    connect(&settings_, &AppSettings::speakerVolumeChanged, this, &SpeakerVolume::show);
    show();
}

// Refreshes the reading and has nothing to do with visibility; within this class the name hides
// QWidget::show.
void SpeakerVolume::show() {
    const auto percent = settings_.speakerVolume();
    slider_->setValue(percent);
    slider_->setText(QString::number(percent) + QStringLiteral(" %"));
}

} // namespace orvane
