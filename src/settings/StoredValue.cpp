/*
 * Reads loosely typed stored values by looking at the type the variant actually holds, instead of
 * trusting its built-in conversions, which would turn many unrelated types into something. Native
 * types are taken directly and text goes through strict parsing in which the whole string must
 * match. The two integer readers share one routine and differ only in what happens outside the
 * 64-bit range.
 */
#include "StoredValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace orvane::storedValue {

namespace {

// The two overflow directions are kept apart so that a saturating read knows which limit to
// return.
enum class Parsed { ok, tooLarge, tooSmall, invalid };

struct IntegerText {
    Parsed outcome = Parsed::invalid;
    std::int64_t value = 0;
};

// Decimal digits with an optional sign and nothing else, not even spaces.
IntegerText parseInteger(const QString &text) {
    // Characters outside ASCII become bytes that fail the digit test below, so digits of other
    // scripts are refused.
    const QByteArray utf8 = text.toUtf8();
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    const bool hasSign = begin != end && (*begin == '+' || *begin == '-');
    const bool negative = hasSign && *begin == '-';
    const char *digits = hasSign ? begin + 1 : begin;
    // Empty text and a lone sign both end here.
    if (digits == end)
        return {};
    // Checking every character first means a range error can only come from a real number: twenty
    // nines followed by "x" is invalid, not too large.
    for (const char *c = digits; c != end; ++c) {
        if (*c < '0' || *c > '9')
            return {};
    }
    IntegerText result;
    // from_chars takes a leading '-' but not a '+'.
    const auto [stop, error] = std::from_chars(negative ? begin : digits, end, result.value);
    if (error == std::errc::result_out_of_range)
        result.outcome = negative ? Parsed::tooSmall : Parsed::tooLarge;
    else if (error == std::errc() && stop == end)
        result.outcome = Parsed::ok;
    return result;
}

bool isIntegerType(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

std::optional<std::int64_t> readInteger(const QVariant &value, bool saturate) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
    if (isIntegerType(value)) {
        // Only unsigned 64-bit values can exceed the signed range. 2^63 would turn negative in the
        // cast, so it becomes the largest value when saturating and none otherwise.
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            const qulonglong unsignedValue = value.toULongLong();
            if (unsignedValue > static_cast<qulonglong>(largest))
                return saturate ? std::optional<std::int64_t>(largest) : std::nullopt;
            return static_cast<std::int64_t>(unsignedValue);
        }
        return value.toLongLong();
    }
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const IntegerText parsed = parseInteger(value.toString());
    switch (parsed.outcome) {
    case Parsed::ok:
        return parsed.value;
    case Parsed::tooLarge:
        return saturate ? std::optional<std::int64_t>(largest) : std::nullopt;
    case Parsed::tooSmall:
        return saturate ? std::optional<std::int64_t>(smallest) : std::nullopt;
    case Parsed::invalid:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int64_t> integer(const QVariant &value) {
    return readInteger(value, false);
}

std::optional<std::int64_t> saturatedInteger(const QVariant &value) {
    return readInteger(value, true);
}

std::optional<double> finiteDouble(const QVariant &value) {
    double result = 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float ||
        isIntegerType(value)) {
        result = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        // "+5" loses its plus and reads as 5, while "+-5" keeps it and is refused by the parser.
        const QByteArray digits = value.toString().toUtf8();
        const char *begin = digits.constData();
        const char *end = begin + digits.size();
        // A leading '+' is valid number text but not accepted by from_chars.
        if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
            ++begin;
        // Exponents are accepted, so "1e3" gives 1000, and "1e999" is a range error and gives
        // none.
        const auto [stop, error] = std::from_chars(begin, end, result);
        if (begin == end || stop != end || error != std::errc())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Still needed after a successful parse, because from_chars accepts the texts "inf" and "nan".
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

// Numbers do not count as Booleans: neither the integer 1 nor the text "1" is accepted.
std::optional<bool> boolean(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::optional<QString> text(const QVariant &value) {
    // The type is tested first because toString would also turn numbers into text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> bytes(const QVariant &value) {
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return std::nullopt;
}

} // namespace orvane::storedValue
