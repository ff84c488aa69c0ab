#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace orvane {

namespace {

QAccessibleInterface *announcerFactory(const QString &className, QObject *object) {
    if (className == QLatin1StringView(Announcer::staticMetaObject.className()))
        if (auto *announcer = qobject_cast<Announcer *>(object))
            return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget *window)
    : QWidget(window) {
    static const bool installed = [] {
        QAccessible::installFactory(announcerFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Outside any layout and of no size: it is there for the screen reader alone.
    setGeometry(0, 0, 0, 0);
    hide();
}

Announcer &Announcer::of(QWidget *widget) {
    auto *window = widget->window();
    if (auto *found = window->findChild<Announcer *>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new Announcer(window);
}

void Announcer::announce(QWidget *widget, const QString &text) {
    if (widget && !text.isEmpty())
        of(widget).say(text);
}

void Announcer::say(const QString &text) {
    lastText_ = text;
    setAccessibleName(text);
    // A notification is read when it starts showing, so each line shows it anew.
    hide();
    if (parentWidget() && parentWidget()->isVisible())
        show();
    emit said(text);
}

} // namespace orvane
