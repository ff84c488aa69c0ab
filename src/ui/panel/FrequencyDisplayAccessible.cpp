#include "FrequencyDisplayAccessible.h"

#include "FrequencyDisplay.h"

#include <mutex>

namespace orvane {

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object) {
    if (className == QLatin1StringView(FrequencyDisplay::staticMetaObject.className()))
        if (auto *display = qobject_cast<FrequencyDisplay *>(object))
            return new FrequencyDisplayAccessible(display);
    return nullptr;
}

} // namespace

FrequencyDisplayAccessible::FrequencyDisplayAccessible(FrequencyDisplay *display)
    : QAccessibleWidget(display, QAccessible::SpinBox, FrequencyDisplay::tr("Frequency")) {}

void FrequencyDisplayAccessible::install() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(factory); });
}

QString FrequencyDisplayAccessible::valueText(const QString &frequencyText) {
    return frequencyText + FrequencyDisplay::tr(" megahertz");
}

FrequencyDisplay *FrequencyDisplayAccessible::display() const {
    return static_cast<FrequencyDisplay *>(widget());
}

QString FrequencyDisplayAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Value)
        return valueText(display()->text());
    if (type == QAccessible::Name)
        return FrequencyDisplay::tr("Frequency");
    return QAccessibleWidget::text(type);
}

QStringList FrequencyDisplayAccessible::actionNames() const {
    auto names = QAccessibleWidget::actionNames();
    if (display()->isInteractive())
        names << increaseAction() << decreaseAction();
    return names;
}

void FrequencyDisplayAccessible::doAction(const QString &actionName) {
    if (actionName == increaseAction())
        display()->tuneBy(adjustmentHertz);
    else if (actionName == decreaseAction())
        display()->tuneBy(-adjustmentHertz);
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList FrequencyDisplayAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == increaseAction() || actionName == decreaseAction())
        return {};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace orvane
