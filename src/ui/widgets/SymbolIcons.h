#pragma once

#include "DrawnSymbolIconEngine.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

namespace orvane {

/// The windows name their icons by symbol-image name ("minus.magnifyingglass"); this is the one
/// table from those names to the freedesktop icon theme, so every window shows the same icon
/// for the same symbol, and a desktop whose theme lacks one still gets a drawn icon.
class SymbolIcons {
public:
    struct Entry {
        const char *symbol;
        /// A name of the freedesktop icon naming scheme, or a widely shipped extension of it.
        const char *themeName;
        DrawnSymbol fallback;
    };

    /// Every symbol the windows use, in no particular order.
    static std::span<const Entry> table();
    static QStringList symbols();

    /// The theme's icon for the symbol, or the drawn fallback in `ink`. An unknown symbol gets the
    /// generic drawn icon, so a typo shows as a placeholder rather than as nothing.
    static QIcon icon(QStringView symbol, const QColor &ink = defaultInk());
    /// The freedesktop name the symbol maps to; empty for an unknown symbol.
    static QString themeName(QStringView symbol);

    /// A mid grey that reads on light and dark backgrounds alike.
    static QColor defaultInk() { return QColor(0x8E, 0x8E, 0x93); }

private:
    static const Entry *find(QStringView symbol);
};

} // namespace orvane
