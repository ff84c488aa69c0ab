#include "FrequencyEntry.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane {

namespace {

struct Suffix {
    std::string_view text;
    double multiplier;
};

// Longest first where one ends another: "mhz" before "hz" before "m".
constexpr std::array suffixes{
    Suffix{"mhz", 1'000'000.0}, Suffix{"khz", 1000.0}, Suffix{"hz", 1.0},
    Suffix{"m", 1'000'000.0},   Suffix{"k", 1000.0},
};

// Past this a double no longer rounds into a signed 64-bit integer; no radio comes near it.
constexpr double largestHertz = 9.0e18;

/// The whole text as a decimal number with "." as the point, or nothing. An optional sign
/// leads; no blanks, no trailing characters, no hexadecimal. Infinities and NaN read as what
/// they are, for the caller to refuse.
std::optional<double> decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

/// With no "." in the text, a comma is the decimal point.
std::optional<double> decimalAllowingComma(std::string text) {
    if (text.find('.') == std::string::npos) {
        for (auto &character : text)
            if (character == ',')
                character = '.';
    }
    return decimal(text);
}

std::optional<std::int64_t> rounded(double hertz) {
    if (!std::isfinite(hertz) || std::abs(hertz) > largestHertz)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(hertz));
}

std::optional<std::int64_t> integer(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const auto *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> parseFrequencyEntry(const QString &typed) {
    // Only spaces and tabs are blanks here: a pasted line break or any other control character
    // makes the text unreadable rather than silently dropped.
    qsizetype first = 0;
    qsizetype last = typed.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(typed[first]))
        ++first;
    while (last > first && blank(typed[last - 1]))
        --last;
    auto cleaned = typed.mid(first, last - first).toLower();
    cleaned.remove(u' ');
    if (cleaned.isEmpty())
        return std::nullopt;
    const auto text = cleaned.toStdString();

    for (const auto &suffix : suffixes) {
        if (!text.ends_with(suffix.text))
            continue;
        const auto number = decimalAllowingComma(text.substr(0, text.size() - suffix.text.size()));
        if (!number || !std::isfinite(*number) || *number < 0)
            return std::nullopt;
        return rounded(*number * suffix.multiplier);
    }

    const auto points = std::count(text.begin(), text.end(), '.');
    if (points < 2) {
        const auto number = decimalAllowingComma(text);
        if (!number || !std::isfinite(*number) || *number <= 0)
            return std::nullopt;
        const double multiplier = *number < 1000.0        ? 1'000'000.0
                                  : *number < 1'000'000.0 ? 1000.0
                                                          : 1.0;
        return rounded(*number * multiplier);
    }

    std::string digits;
    digits.reserve(text.size());
    for (const auto character : text)
        if (character != '.')
            digits.push_back(character);
    return integer(digits);
}

std::optional<std::int64_t> acceptedFrequencyEntry(const QString &text, RadioModel model) {
    const auto hertz = parseFrequencyEntry(text);
    if (!hertz || *hertz < minimumFrequency || *hertz > maximumFrequency(model))
        return std::nullopt;
    return hertz;
}

QString megahertzText(std::int64_t hertz) {
    // Whole numbers throughout: a double would print 74.8 MHz as 74.799999 at some sizes.
    const bool negative = hertz < 0;
    const auto magnitude =
        negative ? -static_cast<std::uint64_t>(hertz) : static_cast<std::uint64_t>(hertz);
    QString text = QString::number(magnitude / 1'000'000);
    if (const auto fraction = magnitude % 1'000'000; fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QStringLiteral("\u2212") + text : text;
}

QString frequencyEntryRefusal(const QString &text, RadioModel model) {
    const auto hertz = parseFrequencyEntry(text);
    if (!hertz)
        return QCoreApplication::translate(
            "FrequencyControl",
            "Not a frequency: type megahertz (14.074), kilohertz (7100k) or hertz (14074000).");
    if (*hertz >= minimumFrequency && *hertz <= maximumFrequency(model))
        return {};
    const auto name = rawValue(model);
    return QCoreApplication::translate("FrequencyControl",
                                       "%1 MHz is outside the %2's range, %3 to %4 MHz.")
        .arg(megahertzText(*hertz),
             QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
             megahertzText(minimumFrequency), megahertzText(maximumFrequency(model)));
}

} // namespace orvane
