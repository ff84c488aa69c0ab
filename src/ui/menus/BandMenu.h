#pragma once

#include "protocol/AmateurBand.h"

#include <QMenu>

#include <vector>

namespace orvane {

class RadioController;

/// "Band": one checkable item per band the controller's model can tune, in table order. The
/// checked item is the band holding the radio's frequency (none when it is unknown or outside
/// every band). Choosing a band tunes to its centre, in USB from 10 MHz up and LSB below. The
/// whole menu is disabled unless connected.
///
/// The items are rebuilt only when the model changes and the check moves only when the
/// frequency does, so the stream of meter replies never touches the menu.
class BandMenu : public QMenu {
    Q_OBJECT

public:
    /// The controller must outlive the menu.
    explicit BandMenu(RadioController &radio, QWidget *parent = nullptr);

    /// The band's item; none when the model does not offer the band.
    QAction *actionFor(const QString &bandName) const;

private:
    void rebuild();
    void followFrequency();
    void followStatus();

    RadioController &radio_;
    std::vector<AmateurBand> bands_;
    QList<QAction *> items_;
};

} // namespace orvane
