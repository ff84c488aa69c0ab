#pragma once

#include <QAccessibleWidget>
#include <QString>

#include <functional>

namespace orvane {

/// What a screen reader hears from a control that shows a reading: its number in the control's
/// own units and the text that says it ("14.200.300 megahertz", "61 W", "S9 +10 dB").
struct SpokenReading {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    QString text;
};

/// The accessible element of a control that shows a reading: a name, the reading as a value
/// (with its range) and as read-only text, so that AT-SPI carries both, and a writable value
/// when the control can be set. A control adopts it in two lines:
///
///     AccessibleReading::attach(this, QAccessible::ProgressBar, [this] { return reading(); });
///     AccessibleReading::notifyChanged(this);   // wherever the reading changes
///
/// A control that needs actions of its own derives from it instead and registers a factory.
class AccessibleReading : public QAccessibleWidget,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface {
public:
    using Reader = std::function<SpokenReading()>;
    /// Sets the control from a value in the reading's units; empty when read-only.
    using Writer = std::function<void(double)>;

    AccessibleReading(QWidget *widget, QAccessible::Role role, Reader read, Writer write = {});

    /// Gives `widget` this element from now on; the widget's accessible name is its name.
    static void attach(QWidget *widget, QAccessible::Role role, Reader read, Writer write = {});
    /// Tells screen readers the reading changed, as a value change and a text update, once for
    /// each new text. Cheap when no screen reader listens.
    static void notifyChanged(QWidget *widget);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleTextInterface: the reading's text, read-only, with no selection.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    SpokenReading reading() const { return read_(); }

private:
    Reader read_;
    Writer write_;
};

} // namespace orvane
