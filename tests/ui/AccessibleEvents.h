#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvane::testing {

/// Records what screen readers are told while it lives, through Qt's in-process hook for
/// accessibility updates, with accessibility switched on as a screen reader would.
class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QObject *object;
        QAccessible::Role role;
        QString name;
        /// A value change's value, a text update's new text.
        QString detail;
    };

    AccessibleEvents() {
        current() = this;
        previous_ = QAccessible::installUpdateHandler(&AccessibleEvents::record);
        QAccessible::setActive(true);
    }
    ~AccessibleEvents() {
        QAccessible::installUpdateHandler(previous_);
        current() = nullptr;
    }
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;

    /// The lines announced: notifications that started showing, in order.
    QStringList spoken() const {
        QStringList lines;
        for (const auto &event : events)
            if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification)
                lines.append(event.name);
        return lines;
    }
    /// The events of `type` about `object`.
    std::vector<Event> about(const QObject *object, QAccessible::Event type) const {
        std::vector<Event> found;
        for (const auto &event : events)
            if (event.object == object && event.type == type)
                found.push_back(event);
        return found;
    }

    std::vector<Event> events;

private:
    static AccessibleEvents *&current() {
        static AccessibleEvents *recorder = nullptr;
        return recorder;
    }
    static void record(QAccessibleEvent *event) {
        auto *self = current();
        if (!self)
            return;
        auto *element = event->accessibleInterface();
        Event recorded{event->type(),
                       event->object(),
                       element ? element->role() : QAccessible::NoRole,
                       element ? element->text(QAccessible::Name) : QString(),
                       {}};
        if (event->type() == QAccessible::ValueChanged)
            recorded.detail = static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
        else if (event->type() == QAccessible::TextUpdated)
            recorded.detail = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
        self->events.push_back(std::move(recorded));
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace orvane::testing
