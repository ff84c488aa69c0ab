#include "SettingsStyle.h"

#include "ui/widgets/PanelStyle.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

namespace orvane::settingsStyle {

QLabel *secondaryLabel(const QString &text, const QFont &font) {
    auto *label = new QLabel(text);
    label->setFont(font);
    // The role, not a colour copied out of today's palette, so it follows the desktop between
    // light and dark.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *caption(const QString &text, QWidget *parent) {
    auto *label = secondaryLabel(text, panel::calloutFont());
    label->setParent(parent);
    label->setWordWrap(true);
    return label;
}

QLabel *footer(const QString &text, QWidget *parent) {
    auto *label = caption(text, parent);
    // Lined up with the text inside the section above it.
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

QFormLayout *sectionForm(QGroupBox *section) {
    auto *form = new QFormLayout(section);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

void alignLabelColumns(std::initializer_list<QFormLayout *> forms) {
    // Each form sizes its label column to its own labels, so the fields of two sections would
    // stand at two places, and jump sideways when a row is hidden. One width, that of the widest
    // label in any row shown or not, keeps them in one column.
    QList<QLabel *> labels;
    for (QFormLayout *form : forms)
        for (int row = 0; row < form->rowCount(); ++row)
            if (auto *item = form->itemAt(row, QFormLayout::LabelRole))
                if (auto *label = qobject_cast<QLabel *>(item->widget())) {
                    // A label as wide as its column would stand at the column's left whatever
                    // the form's alignment; its text keeps to the style's side instead.
                    label->setAlignment((form->labelAlignment() & Qt::AlignHorizontal_Mask) |
                                        Qt::AlignVCenter);
                    labels.append(label);
                }
    int widest = 0;
    for (QLabel *label : labels)
        widest = std::max(widest, label->sizeHint().width());
    for (QLabel *label : labels)
        label->setMinimumWidth(widest);
}

} // namespace orvane::settingsStyle
