#pragma once

#include "protocol/RadioFunction.h"
#include "protocol/RadioLevel.h"
#include "protocol/RadioState.h"

#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;

class QToolButton;

namespace orvane {

class LevelSlider;
class RadioController;
class SegmentButton;

/// One group of the panel's second row (receive, transmit, CW): a row of controls, each bound
/// to the fields of the radio's state it shows. Like the row above it, a control is touched
/// only when one of its fields changed, so the S meter's replies repaint none of them.
class PanelGroup : public QWidget {
    Q_OBJECT

public:
    void follow(RadioStateFields fields);
    /// What depends on the model or the link; the groups that have such controls override it.
    virtual void followModel() {}

protected:
    PanelGroup(RadioController &radio, QWidget *parent);

    using Text = std::function<QString(const RadioState &)>;
    /// The state's field that a control shows.
    using Member = std::optional<std::int64_t> RadioState::*;
    /// A slider for `level`, which the state holds in `member`, its value text from `text`;
    /// placed in the row.
    LevelSlider *addLevel(const QString &title, RadioLevel level, Member member, Text text);
    /// A switch for `function` (on is 1), named `name` for screen readers; placed in the row.
    SegmentButton *addSwitch(const QString &text, const QString &name, RadioFunction function,
                             Member member);
    /// A plain button of the group, named `name` for screen readers, reached by Tab only; the
    /// caller places it.
    static QToolButton *makeButton(const QString &text, const QString &name);
    /// Runs `show` now and whenever one of `fields` changes.
    void bind(RadioStateFields fields, std::function<void()> show);

    RadioController &radio_;
    QHBoxLayout *row_;

private:
    struct Binding {
        RadioStateFields fields;
        std::function<void()> show;
    };
    std::vector<Binding> bindings_;
};

/// The level as a percentage of the radio's 0...255.
QString percentOf(std::optional<std::int64_t> level);

} // namespace orvane
