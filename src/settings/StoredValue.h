#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// Reading one value of the settings store as a given type. A file-backed store hands every value
// back as text, while values set in this run keep their C++ type, so "holds an integer" means
// "is an integer, or is text that parses as one". Anything else is none, and the caller falls
// back to the setting's default. None of these ever throws or asserts on what it reads.
namespace orvane::storedValue {

/// An integer type, or decimal text with an optional sign and no fraction that fits 64 bits.
std::optional<std::int64_t> integer(const QVariant &value);
/// Like `integer`, but decimal text too large for 64 bits saturates to the nearest limit
/// instead of being none: for settings that are clamped to a range anyway.
std::optional<std::int64_t> saturatedInteger(const QVariant &value);
/// A floating-point or integer type, or text that parses as a number; NaN and infinities are
/// none, since nothing downstream can use them.
std::optional<double> finiteDouble(const QVariant &value);
/// A Boolean, or the text "true" or "false" (any case), which is how the store writes them.
std::optional<bool> boolean(const QVariant &value);
/// Text only; numbers, lists and bytes are none.
std::optional<QString> text(const QVariant &value);
/// Bytes, or text taken as its UTF-8 bytes.
std::optional<QByteArray> bytes(const QVariant &value);

} // namespace orvane::storedValue
