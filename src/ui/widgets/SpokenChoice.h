#pragma once

class QComboBox;

namespace orvane {

/// Lets a screen reader say a menu's label and its choice together ("Mode, USB"): on AT-SPI
/// Qt 6.4's combo box carries either its name or its current text, so the name stays the
/// label and the choice is kept in the description, which follows every change.
void speakChoice(QComboBox &picker);

} // namespace orvane
