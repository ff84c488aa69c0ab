/*
 * Copies a combo box's current text into its accessible description, at once and on changes.
 */
#include "SpokenChoice.h"

#include <QComboBox>

namespace orvane {

void speakChoice(QComboBox &picker) {
    auto follow = [&picker] { picker.setAccessibleDescription(picker.currentText()); };
    QObject::connect(&picker, &QComboBox::currentTextChanged, &picker, follow);
    follow();
}

} // namespace orvane
