/*
 * Keeps a hexadecimal line edit and the stored CI-V address in step. Typed text passes through
 * parseEntry and is stored only when it differs from the current address; a change in the settings
 * comes back through followSetting, which rewrites the text only when it reads as another number.
 * These two comparisons stop the two signals from chasing each other.
 */
#include "CivAddressField.h"

#include "settings/AppSettings.h"
#include "settings/EnteredText.h"

namespace orvane {

namespace {

// Gives -1 for anything but an ASCII hexadecimal digit, so callers must test the sign before
// combining digits.
int hexDigit(QChar character) {
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

CivAddressField::CivAddressField(AppSettings &settings, QWidget *parent)
    : QLineEdit(parent)
    , settings_(settings) {
    connect(this, &QLineEdit::textChanged, this, &CivAddressField::applyEntry);
    connect(this, &QLineEdit::returnPressed, this, &CivAddressField::applyEntry);
    connect(&settings_, &AppSettings::civAddressChanged, this, &CivAddressField::followSetting);
    // applyEntry is already connected and runs on this fill, but finds the stored address and
    // writes nothing.
    reload();
}

void CivAddressField::reload() {
    setText(format(settings_.civAddress()));
}

std::optional<std::uint8_t> CivAddressField::parseEntry(const QString &text) {
    const QString entry = trimmedOfBlanks(text);
    if (entry.size() != 2)
        return std::nullopt;
    const int high = hexDigit(entry[0]);
    const int low = hexDigit(entry[1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    // Each digit is at most 15, so the sum fits eight bits: "a4" gives 10 * 16 + 4 = 164.
    return static_cast<std::uint8_t>(high * 16 + low);
}

bool CivAddressField::readsAs(const QString &text, std::uint8_t address) {
    if (text.isEmpty())
        return false;
    unsigned value = 0;
    for (QChar character : text) {
        const int digit = hexDigit(character);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(digit);
        // Past any 8-bit value already; stops a long run of digits from overflowing.
        if (value > 0xFF)
            return false;
    }
    return value == address;
}

QString CivAddressField::format(std::uint8_t address) {
    // Padded to two digits because parseEntry accepts no other length: 5 becomes "05".
    return QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper();
}

void CivAddressField::applyEntry() {
    const auto address = parseEntry(text());
    if (address && *address != settings_.civAddress())
        settings_.setCivAddress(*address);
}

void CivAddressField::followSetting() {
    const auto address = settings_.civAddress();
    if (!readsAs(text(), address))
        setText(format(address));
}

} // namespace orvane
