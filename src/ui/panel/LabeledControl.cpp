/*
 * Lays a caption line above a control passed in by the caller. The constructor decides for good
 * whether there is a value label: with one, the value sits at the right end and the control fills
 * the width; without one, the whole widget keeps a fixed width. The later calls read or change the
 * labels and go by whether value_ is null.
 */
#include "LabeledControl.h"

#include "ui/widgets/PanelStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int captionSpacing = 3;
constexpr int leastGap = 4;

} // namespace

LabeledControl::LabeledControl(const QString &title, std::optional<QString> valueText,
                               QWidget *content, QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(title, this))
    , content_(content) {
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(captionSpacing);

    auto *caption = new QHBoxLayout;
    caption->setSpacing(leastGap);
    title_->setFont(panel::captionFont());
    auto secondary = title_->palette();
    secondary.setColor(QPalette::WindowText, panel::secondaryText(secondary));
    title_->setPalette(secondary);
    // The caption repeats what the container says.
    title_->setAccessibleName(QString());
    caption->addWidget(title_);
    caption->addStretch(1);
    if (valueText) {
        value_ = new QLabel(*valueText, this);
        value_->setFont(panel::monospacedDigits(panel::captionFont()));
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->addWidget(value_);
    }
    column->addLayout(caption);

    content_->setParent(this);
    // An empty alignment lets the control fill the column's width; AlignLeft leaves it at its own
    // size.
    column->addWidget(content_, 0, valueText ? Qt::Alignment() : Qt::AlignLeft);
    column->addStretch(1);
    if (!valueText)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QString LabeledControl::title() const {
    return title_->text();
}

std::optional<QString> LabeledControl::valueText() const {
    if (!value_)
        return std::nullopt;
    return value_->text();
}

// Does nothing for a control built without a value text, and leaves an unchanged label alone.
void LabeledControl::setValueText(const QString &text) {
    if (value_ && value_->text() != text)
        value_->setText(text);
}

} // namespace orvane
