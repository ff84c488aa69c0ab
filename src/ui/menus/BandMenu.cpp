/*
 * Builds a menu of checkable band items and keeps it in step with the radio through three signals:
 * a model change rebuilds the items, a frequency change moves the check, and a status change
 * enables or disables the whole menu. Items and bands are parallel lists replaced together, so one
 * index serves both.
 */
#include "BandMenu.h"

#include "session/RadioController.h"

namespace orvane {

BandMenu::BandMenu(RadioController &radio, QWidget *parent)
    : QMenu(tr("&Band"), parent)
    , radio_(radio) {
    setObjectName(QStringLiteral("bandMenu"));
    connect(&radio_, &RadioController::modelChanged, this, &BandMenu::rebuild);
    connect(&radio_, &RadioController::statusChanged, this, &BandMenu::followStatus);
    connect(&radio_, &RadioController::stateChanged, this, [this](RadioStateFields fields) {
        if (fields.contains(RadioStateField::frequency))
            followFrequency();
    });
    rebuild();
    followStatus();
}

QAction *BandMenu::actionFor(const QString &bandName) const {
    for (auto *item : items_)
        if (item->text() == bandName)
            return item;
    return nullptr;
}

void BandMenu::rebuild() {
    const auto offered = bands(radio_.model());
    // Equal bands keep the existing items, so pointers given out by actionFor stay valid across
    // such a model change.
    if (offered == bands_ && !items_.isEmpty())
        return;
    bands_ = offered;
    // Deleting an action also takes it out of the menu.
    qDeleteAll(items_);
    items_.clear();
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        // Band names hold no '&', so they need no escaping as mnemonics.
        auto *item = addAction(QString::fromStdString(bands_[i].name));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i] {
            radio_.tune(bands_[i]);
            // A click on the checked band unchecks it, while the frequency (and so the
            // check) may not change at all.
            followFrequency();
        });
        items_.append(item);
    }
    followFrequency();
}

// setChecked does not emit triggered, so moving the check never tunes the radio.
void BandMenu::followFrequency() {
    const auto frequency = radio_.state().frequency;
    const auto current = frequency ? band(*frequency) : std::nullopt;
    for (std::size_t i = 0; i < bands_.size(); ++i)
        items_[static_cast<qsizetype>(i)]->setChecked(current && *current == bands_[i]);
}

void BandMenu::followStatus() {
    menuAction()->setEnabled(radio_.status().isConnected());
}

} // namespace orvane
