#pragma once

#include "ui/widgets/AccessibleReading.h"

#include <cstdint>

namespace orvane {

class FrequencyDisplay;

/// The digits as one element for screen readers: "Frequency", a spin button whose value is the
/// frequency in hertz and whose text is the readout in megahertz, adjusted 1 kHz at a time by
/// the increase and decrease actions and set by writing the value.
class FrequencyDisplayAccessible : public AccessibleReading {
public:
    static constexpr std::int64_t adjustmentHertz = 1000;

    explicit FrequencyDisplayAccessible(FrequencyDisplay *display);

    /// Registers the interface for every FrequencyDisplay; once is enough, more is harmless.
    static void install();
    /// "14.074.000 megahertz".
    static QString valueText(const QString &frequencyText);

    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    using AccessibleReading::text;

private:
    FrequencyDisplay *display() const;
};

} // namespace orvane
