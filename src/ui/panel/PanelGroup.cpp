#include "PanelGroup.h"

#include "LevelSlider.h"
#include "session/RadioController.h"
#include "ui/widgets/SegmentButton.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace orvane {

PanelGroup::PanelGroup(RadioController &radio, QWidget *parent)
    : QWidget(parent)
    , radio_(radio)
    , row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
}

void PanelGroup::follow(RadioStateFields fields) {
    for (const auto &binding : bindings_)
        if (fields.intersects(binding.fields))
            binding.show();
}

void PanelGroup::bind(RadioStateFields fields, std::function<void()> show) {
    show();
    bindings_.push_back({fields, std::move(show)});
}

LevelSlider *PanelGroup::addLevel(const QString &title, RadioLevel level, Member member,
                                  Text text) {
    auto *slider = new LevelSlider(
        title, 0, 255, [this, level](std::int64_t value) { radio_.setLevel(level, value); });
    // Wide enough to set finely, not so wide that a short row spreads a few across the panel.
    slider->setMaximumWidth(220);
    row_->addWidget(slider, 1, Qt::AlignTop);
    bind({levelCode(level).field}, [this, slider, member, text = std::move(text)] {
        const auto &state = radio_.state();
        slider->setValue(state.*member);
        slider->setText(text(state));
    });
    return slider;
}

SegmentButton *PanelGroup::addSwitch(const QString &text, const QString &name,
                                     RadioFunction function, Member member) {
    auto *button = new SegmentButton(text);
    button->setCheckable(true);
    // A click leaves the arrow keys to the window, which tunes with them; Tab still reaches it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(name);
    row_->addWidget(button, 0, Qt::AlignBottom);
    auto show = [this, button, member] {
        const auto &value = radio_.state().*member;
        button->setChecked(value.value_or(0) != 0);
        button->setAccessibleDescription(!value ? tr("Unknown") : *value ? tr("On") : tr("Off"));
    };
    // clicked, not toggled: only the operator's click is a request, and whatever the controller
    // made of it the button shows the state again.
    connect(button, &SegmentButton::clicked, this, [this, function, show](bool checked) {
        radio_.setFunction(function, checked ? 1 : 0);
        show();
    });
    bind({functionCode(function).field}, show);
    return button;
}

QString percentOf(std::optional<std::int64_t> level) {
    return QString::fromStdString(percentText(level));
}

QToolButton *PanelGroup::makeButton(const QString &text, const QString &name) {
    auto *button = new QToolButton;
    button->setText(text);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace orvane
