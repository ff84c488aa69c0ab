/*
 * Makes the frequency display readable and tunable by screen readers, as a spin box counted in
 * hertz. Once install has run, Qt asks the factory for an interface and gets one for a
 * FrequencyDisplay. Readings come from the display through the first lambda; written values and
 * the step actions go back to it through tuneTo and tuneBy. What is not handled here is passed to
 * AccessibleReading.
 */
#include "FrequencyDisplayAccessible.h"

#include "FrequencyDisplay.h"
#include "protocol/RadioModel.h"

#include <mutex>

namespace orvane {

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object) {
    // Qt tries the class names up the inheritance chain, so null here lets it go on to other
    // factories and base classes.
    if (className == QLatin1StringView(FrequencyDisplay::staticMetaObject.className()))
        if (auto *display = qobject_cast<FrequencyDisplay *>(object))
            return new FrequencyDisplayAccessible(display);
    return nullptr;
}

} // namespace

FrequencyDisplayAccessible::FrequencyDisplayAccessible(FrequencyDisplay *display)
    : AccessibleReading(
          display, QAccessible::SpinBox,
          [display] {
              const auto frequency = display->frequency();
              // An unknown frequency reads as 0 hertz here, while the text still comes from the
              // display.
              return SpokenReading{
                  .value = static_cast<double>(frequency.value_or(0)),
                  .minimum = static_cast<double>(minimumFrequency),
                  .maximum = static_cast<double>(display->highestFrequency()),
                  .step = static_cast<double>(adjustmentHertz),
                  .text = display->spokenText(),
              };
          },
          [display](double hertz) { display->tuneTo(static_cast<std::int64_t>(hertz)); }) {}

void FrequencyDisplayAccessible::install() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(factory); });
}

QString FrequencyDisplayAccessible::valueText(const QString &frequencyText) {
    return frequencyText + FrequencyDisplay::tr(" megahertz");
}

FrequencyDisplay *FrequencyDisplayAccessible::display() const {
    // The cast holds because the constructor takes nothing but a FrequencyDisplay.
    return static_cast<FrequencyDisplay *>(widget());
}

QString FrequencyDisplayAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Name)
        return display()->accessibleName();
    return AccessibleReading::text(type);
}

QStringList FrequencyDisplayAccessible::actionNames() const {
    auto names = AccessibleReading::actionNames();
    // A display that is not interactive lists only the base's actions.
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
        AccessibleReading::doAction(actionName);
}

QStringList FrequencyDisplayAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == increaseAction() || actionName == decreaseAction())
        return {};
    return AccessibleReading::keyBindingsForAction(actionName);
}

} // namespace orvane
