/*
 * Turns symbol names into icons through one constant table. Each row pairs a symbol with a theme
 * icon name and a drawn shape, and both the name and the icon lookups go through the same search.
 * An icon request prepares the drawn shape first, then lets the desktop theme override it if the
 * symbol is known. Nothing here changes at run time, so calls need no particular order.
 */
#include "SymbolIcons.h"

#include <array>

namespace orvane {

namespace {

using enum DrawnSymbol;

// Sorted by the window that first uses the symbol: scope controls, main window and toolbar,
// frequency control, controls panel, menus and bookmark editor, settings, help.
constexpr std::array entries{
    SymbolIcons::Entry{"minus.magnifyingglass", "zoom-out", magnifierMinus},
    SymbolIcons::Entry{"plus.magnifyingglass", "zoom-in", magnifierPlus},
    SymbolIcons::Entry{"exclamationmark.triangle.fill", "dialog-warning", warning},
    SymbolIcons::Entry{"mic.slash.fill", "microphone-sensitivity-muted", microphoneSlash},
    SymbolIcons::Entry{"speaker.slash.fill", "audio-volume-muted", speakerSlash},
    SymbolIcons::Entry{"speaker.wave.2.fill", "audio-volume-high", speaker},
    SymbolIcons::Entry{"bolt.fill", "network-connect", bolt},
    SymbolIcons::Entry{"bolt.slash.fill", "network-disconnect", boltSlash},
    SymbolIcons::Entry{"gearshape", "preferences-system", gear},
    SymbolIcons::Entry{"keyboard", "input-keyboard", keyboard},
    SymbolIcons::Entry{"xmark.circle", "window-close", cross},
    SymbolIcons::Entry{"chevron.up", "go-up", chevronUp},
    SymbolIcons::Entry{"chevron.down", "go-down", chevronDown},
    SymbolIcons::Entry{"mic.fill", "audio-input-microphone", generic},
    SymbolIcons::Entry{"stop.circle.fill", "media-playback-stop", generic},
    SymbolIcons::Entry{"bookmark", "bookmark-new", bookmark},
    SymbolIcons::Entry{"trash", "edit-delete", trash},
    SymbolIcons::Entry{"cable.connector", "network-wired", generic},
    SymbolIcons::Entry{"speaker.wave.2", "audio-speakers", speaker},
    SymbolIcons::Entry{"waveform.path.ecg.rectangle", "video-display", waveform},
    SymbolIcons::Entry{"arrow.clockwise", "view-refresh", clockwiseArrow},
    SymbolIcons::Entry{"checkmark.circle.fill", "emblem-ok", generic},
    SymbolIcons::Entry{"xmark.octagon.fill", "dialog-error", cross},
    SymbolIcons::Entry{"antenna.radiowaves.left.and.right", "network-wireless", antenna},
    SymbolIcons::Entry{"dial.medium", "preferences-other", dial},
    SymbolIcons::Entry{"wrench.and.screwdriver", "applications-engineering", wrench},
};

} // namespace

// The span views an array with static storage, so it stays valid for the life of the program.
std::span<const SymbolIcons::Entry> SymbolIcons::table() {
    return entries;
}

QStringList SymbolIcons::symbols() {
    QStringList result;
    for (const auto &entry : entries)
        result.append(QString::fromLatin1(entry.symbol));
    return result;
}

// The scan returns the first match, so a second row with the same symbol would never be found
// here. The comparison is exact and case-sensitive, and callers must handle the null returned for
// an unknown name.
const SymbolIcons::Entry *SymbolIcons::find(QStringView symbol) {
    for (const auto &entry : entries) {
        if (symbol == QLatin1StringView(entry.symbol))
            return &entry;
    }
    return nullptr;
}

// For example, "trash" gives "edit-delete".
QString SymbolIcons::themeName(QStringView symbol) {
    const auto *entry = find(symbol);
    return entry ? QString::fromLatin1(entry->themeName) : QString();
}

QIcon SymbolIcons::icon(QStringView symbol, const QColor &ink) {
    const auto *entry = find(symbol);
    // The icon takes ownership of the engine, so nothing has to delete it.
    const QIcon drawn(new DrawnSymbolIconEngine(entry ? entry->fallback : generic, ink));
    if (!entry)
        return drawn;
    // The drawn icon is returned only when the theme has no icon of this name; the ink therefore
    // has no effect on an icon the theme supplies.
    return QIcon::fromTheme(QString::fromLatin1(entry->themeName), drawn);
}

} // namespace orvane
