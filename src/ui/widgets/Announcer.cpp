#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace orvane {

namespace {

/// One spoken line; its own class so that a factory knows it.
class SpokenLine final : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

QAccessibleInterface *announcerFactory(const QString &className, QObject *object) {
    if (className == QLatin1StringView(SpokenLine::staticMetaObject.className()))
        if (auto *line = qobject_cast<SpokenLine *>(object))
            return new QAccessibleWidget(line, QAccessible::Notification);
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
    for (auto &line : lines_) {
        line = new SpokenLine(this);
        line->setFocusPolicy(Qt::NoFocus);
        line->setGeometry(0, 0, 0, 0);
        line->hide();
    }
    // Shown with the window, or at once when made after it; its lines show only when said.
    show();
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
    auto *line = lines_[next_];
    next_ = (next_ + 1) % lines_.size();
    // A notification is read when it starts showing, so each line is shown anew, named first.
    line->hide();
    line->setAccessibleName(text);
    line->show();
    emit said(text);
}

#include "Announcer.moc"

} // namespace orvane
