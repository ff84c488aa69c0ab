#pragma once

#include "protocol/RadioModel.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvane {

/// Reads a frequency the operator typed, in hertz. Accepted forms:
///
/// - a number with a unit, "mhz", "khz", "hz", "m" or "k" in any case, spaces anywhere:
///   "7.1 MHz", "7100k", "7,1m" (a comma is the decimal point when there is no "."); zero is
///   allowed here, negative numbers are not;
/// - a bare number above zero, whose size picks the unit: below 1000 it is MHz ("14.074"),
///   below 1 000 000 kHz ("7100"), otherwise Hz ("14074000");
/// - a whole number of hertz with two or more "." as thousands separators ("14.074.000", the
///   form the display itself shows).
///
/// Numbers are read with "." as the decimal point whatever the user's locale, and rounded to
/// the nearest hertz, halves away from zero. Anything else, and anything that is not a finite
/// number of hertz a 64-bit integer holds, gives nothing. No range is checked here.
std::optional<std::int64_t> parseFrequencyEntry(const QString &text);

/// The typed frequency when it parses and lies between the lowest frequency we tune and the
/// model's highest; nothing otherwise.
std::optional<std::int64_t> acceptedFrequencyEntry(const QString &text, RadioModel model);

/// Why `acceptedFrequencyEntry` refuses the text, in one sentence for the operator: the forms
/// it reads, or the model's range when the frequency lies outside it. Empty when accepted.
QString frequencyEntryRefusal(const QString &text, RadioModel model);

/// Hertz as megahertz without the trailing zeros: "74.8", "0.03", "470".
QString megahertzText(std::int64_t hertz);

} // namespace orvane
