/*
 * Keeps a table from widget to role and an accessibility factory that builds a RoleElement for
 * widgets found in it. The entry point installs the factory on its first call, records the role,
 * then drops an element that still reports another role, so that the next query reaches the
 * factory.
 */
#include "AccessibleRole.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>

namespace orvane {

namespace {

class RoleElement final : public QAccessibleWidget {
public:
    RoleElement(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text type) const override {
        auto text = QAccessibleWidget::text(type);
        if (type != QAccessible::Name || !text.isEmpty())
            return text;
        if (const auto *label = qobject_cast<const QLabel *>(widget()))
            return label->text();
        return widget()->isWindow() ? widget()->windowTitle() : text;
    }
};

QHash<const QObject *, QAccessible::Role> &roles() {
    static QHash<const QObject *, QAccessible::Role> given;
    return given;
}

QAccessibleInterface *roleFactory(const QString &, QObject *object) {
    const auto found = roles().constFind(object);
    if (found == roles().constEnd() || !object->isWidgetType())
        return nullptr;
    return new RoleElement(static_cast<QWidget *>(object), *found);
}

} // namespace

void giveAccessibleRole(QWidget &widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    (void)installed;
    // The role goes in before the query below, because that query can itself call the factory,
    // which looks here.
    roles().insert(&widget, role);
    // The table is keyed by address, and a later object may get the same one, so the entry goes
    // with its widget.
    QObject::connect(&widget, &QObject::destroyed, [object = &widget] { roles().remove(object); });
    // Qt keeps the element it made when a name or a description was set; this one replaces it.
    auto *element = QAccessible::queryAccessibleInterface(&widget);
    if (element && element->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
}

} // namespace orvane
