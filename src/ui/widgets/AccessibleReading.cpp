/*
 * Replaces Qt's own accessible element for chosen widgets with one that speaks a reading. attach
 * files a role and two callbacks under the widget, and attachedFactory builds the element from
 * them when Qt asks for one. The element holds no reading of its own: queries for the value,
 * range, step or text call the reader again. notifyChanged compares the present text with the one
 * last told and sends events when they differ. The two tables are shared without a lock, so this
 * belongs on the GUI thread, like the widgets.
 */
#include "AccessibleReading.h"

#include <QAccessible>
#include <QHash>
#include <QWidget>

#include <utility>

namespace orvane {

namespace {

// What the factory needs to build an element; kept after the first one is made, so that another
// can be built later.
struct Attached {
    QAccessible::Role role;
    AccessibleReading::Reader read;
    AccessibleReading::Writer write;
};

// Keyed by the widget and dropped with it; the factory asks here before Qt's own widgets do.
QHash<const QObject *, Attached> &attachedWidgets() {
    static QHash<const QObject *, Attached> widgets;
    return widgets;
}

// The text each widget last told screen readers, so an unchanged reading is not announced
// again by a repaint that set the same text.
QHash<const QObject *, QString> &toldTexts() {
    static QHash<const QObject *, QString> texts;
    return texts;
}

QAccessibleInterface *attachedFactory(const QString &, QObject *object) {
    // The object decides, not the class name Qt passes first. Null tells Qt that this factory has
    // nothing for the object, and it goes on looking.
    const auto found = attachedWidgets().constFind(object);
    if (found == attachedWidgets().constEnd() || !object->isWidgetType())
        return nullptr;
    return new AccessibleReading(static_cast<QWidget *>(object), found->role, found->read,
                                 found->write);
}

} // namespace

AccessibleReading::AccessibleReading(QWidget *widget, QAccessible::Role role, Reader read,
                                     Writer write)
    : QAccessibleWidget(widget, role)
    , read_(std::move(read))
    , write_(std::move(write)) {}

void AccessibleReading::attach(QWidget *widget, QAccessible::Role role, Reader read, Writer write) {
    // The initialiser of a static local runs once, so the first attach installs the factory and
    // later ones skip it.
    static const bool installed = [] {
        QAccessible::installFactory(attachedFactory);
        return true;
    }();
    (void)installed;
    // This must come before the query below, which may call the factory and would find no entry.
    attachedWidgets().insert(widget, {role, std::move(read), std::move(write)});
    // Setting the name or the description already made and kept Qt's own element for the
    // widget, listener or not; it is replaced by this one.
    auto *element = QAccessible::queryAccessibleInterface(widget);
    // An element the factory has just made is kept. Another kind is deleted from Qt's cache, so
    // the next query builds ours.
    if (element && !dynamic_cast<AccessibleReading *>(element))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
    // By now the widget part of the object is gone, so the pointer serves as a key and is not
    // followed. An entry left behind would be taken for that of a later object at the same
    // address.
    QObject::connect(widget, &QObject::destroyed, [widget] {
        attachedWidgets().remove(widget);
        toldTexts().remove(widget);
    });
}

void AccessibleReading::notifyChanged(QWidget *widget) {
    if (!QAccessible::isActive())
        return;
    auto *element = QAccessible::queryAccessibleInterface(widget);
    auto *value = element ? element->valueInterface() : nullptr;
    auto *text = element ? element->textInterface() : nullptr;
    if (!value || !text)
        return;
    // The text decides, not the number: going from 61.2 to 61.4 announces nothing if both read "61
    // W".
    const auto now = text->text(0, text->characterCount());
    // A first call creates an empty entry, so the first text is announced as replacing nothing.
    auto &told = toldTexts()[widget];
    if (now == told)
        return;
    // From "60 W" to "61 W", the value event carries the new number and the text event replaces
    // the old text from position 0. The old text is saved here because the table already holds the
    // new one when the events go out.
    const auto before = std::exchange(told, now);
    QAccessibleValueChangeEvent valueChanged(widget, value->currentValue());
    QAccessible::updateAccessibility(&valueChanged);
    QAccessibleTextUpdateEvent textChanged(widget, 0, before, now);
    QAccessible::updateAccessibility(&textChanged);
}

// The caller gets a bare pointer, and the base classes lie at different addresses within the
// object, so each cast must name the interface asked for.
void *AccessibleReading::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State AccessibleReading::state() const {
    auto state = QAccessibleWidget::state();
    // An empty writer marks the control read-only, and setCurrentValue ignores requests for it.
    state.readOnly = !write_;
    return state;
}

QString AccessibleReading::text(QAccessible::Text type) const {
    if (type == QAccessible::Value)
        return read_().text;
    return QAccessibleWidget::text(type);
}

QVariant AccessibleReading::currentValue() const {
    return read_().value;
}

void AccessibleReading::setCurrentValue(const QVariant &value) {
    if (write_)
        write_(value.toDouble());
}

QVariant AccessibleReading::maximumValue() const {
    return read_().maximum;
}

QVariant AccessibleReading::minimumValue() const {
    return read_().minimum;
}

QVariant AccessibleReading::minimumStepSize() const {
    return read_().step;
}

void AccessibleReading::selection(int, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString AccessibleReading::text(int startOffset, int endOffset) const {
    const auto whole = read_().text;
    // The start is bounded first because it is the lower limit for the end. For "61 W", offsets 3
    // and 10 give "W", 0 and -1 give the whole text, and 3 and 1 give an empty one.
    startOffset = qBound(0, startOffset, int(whole.size()));
    endOffset =
        endOffset < 0 ? int(whole.size()) : qBound(startOffset, endOffset, int(whole.size()));
    return whole.mid(startOffset, endOffset - startOffset);
}

int AccessibleReading::characterCount() const {
    return int(read_().text.size());
}

QString AccessibleReading::attributes(int offset, int *startOffset, int *endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    // The text carries no formatting, so the run reported is empty and starts and ends at the
    // offset asked about.
    return {};
}

} // namespace orvane
