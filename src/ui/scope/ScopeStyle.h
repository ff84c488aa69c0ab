#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>

namespace orvane::scope {

/// `colour` at `opacity` (0...1).
QColor withOpacity(QColor colour, double opacity);

/// The caption style: the application font at the size a caption has beside body text.
QFont captionFont();
/// The caption size in the system's monospaced font: figures read on the scope's black.
QFont monospacedCaptionFont();

/// The device pixel ratio of what `painter` draws on: the widget's screen when painting on
/// screen, the image's own ratio when a widget is rendered into an image.
double devicePixelRatio(const QPainter &painter);

} // namespace orvane::scope
