#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace orvane::panel {

/// The application font at the size and weight a desktop type scale gives a style of `points`
/// against its 13-point body.
QFont scaledFont(double points, QFont::Weight weight = QFont::Normal);
/// The application font at a caption's size beside body text.
QFont captionFont();
/// The application font at a callout's size beside body text: the explanatory line under a
/// form's fields.
QFont calloutFont();
QFont boldCaptionFont(QFont caption);
/// The system's monospaced font at the size of `font`, so that changing figures keep their
/// place.
QFont monospacedDigits(const QFont &font);
/// A headline: body size, bold.
QFont headlineFont();

/// The secondary text colour of `palette`, readable on its window colour.
QColor secondaryText(const QPalette &palette);
/// The faint fill of an empty track.
QColor quaternaryFill(const QPalette &palette);

QColor meterGreen();
QColor meterYellow();
QColor meterRed();
QColor receiveGreen();
QColor transmitRed();
/// A destructive action's red, the transmit button's.
QColor destructiveRed();
/// An outcome's colours: success is the receive badge's green.
QColor successGreen();
QColor failureRed();
QColor splitOrange();

} // namespace orvane::panel
