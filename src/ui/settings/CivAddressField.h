#pragma once

#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvane {

class AppSettings;

/// The CI-V address typed as two hexadecimal digits, bound to the stored `civAddress`.
///
/// What the user types is taken as soon as it is a whole address (on every change and on
/// Return); anything else is left in the field unsaved and unflagged, so half-typed input never
/// replaces a working address. When the stored address changes from elsewhere (the model rule),
/// the field follows, unless it already reads as the new value, so "a4" stays as typed.
class CivAddressField : public QLineEdit {
    Q_OBJECT

public:
    explicit CivAddressField(AppSettings &settings, QWidget *parent = nullptr);

    /// Shows the stored address afresh, as "%02X".
    void reload();

    /// The address in `text` once spaces and tabs at both ends are trimmed: exactly two
    /// hexadecimal digits, else nothing.
    static std::optional<std::uint8_t> parseEntry(const QString &text);
    /// Whether `text`, as it stands, is a hexadecimal number equal to `address` ("0a4" is A4h;
    /// " 94 " with its spaces is not a number).
    static bool readsAs(const QString &text, std::uint8_t address);
    static QString format(std::uint8_t address);

private:
    void applyEntry();
    void followSetting();

    AppSettings &settings_;
};

} // namespace orvane
