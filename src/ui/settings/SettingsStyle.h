#pragma once

#include <QFont>
#include <QString>

#include <initializer_list>

class QFormLayout;
class QGroupBox;
class QLabel;
class QWidget;

namespace orvane::settingsStyle {

/// A text in the secondary colour, at `font`'s size.
QLabel *secondaryLabel(const QString &text, const QFont &font);
/// An explanatory line under a form's fields: secondary colour at callout size, wrapped.
QLabel *caption(const QString &text, QWidget *parent = nullptr);
/// The note under a section: secondary colour, wrapped to the section's width.
QLabel *footer(const QString &text, QWidget *parent = nullptr);
/// A section's form, its fields growing to the section's width, its labels on the side the
/// desktop's style puts them.
QFormLayout *sectionForm(QGroupBox *section);
/// Gives the label columns of `forms` one width, so the fields of all stand in one column.
/// Call it once every row is in.
void alignLabelColumns(std::initializer_list<QFormLayout *> forms);

} // namespace orvane::settingsStyle
