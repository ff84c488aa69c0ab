#pragma once

#include <QIcon>

namespace orvane::app {

/// The program's own mark, drawn from the SVG that is also installed into the icon theme, at
/// the sizes window managers and task switchers ask for.
QIcon applicationIcon();

} // namespace orvane::app
