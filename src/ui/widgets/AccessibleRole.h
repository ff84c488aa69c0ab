#pragma once

#include <QAccessible>

class QWidget;

namespace orvane {

/// Gives `widget` the role `role` for screen readers from now on, where Qt's own element would
/// say "filler" or "label": a window's frame, a document, a heading. Its name is the accessible
/// name, else a label's text, else a window's title.
void giveAccessibleRole(QWidget &widget, QAccessible::Role role);

} // namespace orvane
