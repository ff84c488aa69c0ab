#pragma once

#include <QString>

#include <cstdint>

namespace orvane {

/// Which network radios this computer may still be holding a session on: one small file per
/// radio (host and control port), written when a session opens and removed when it ends with
/// our goodbye. A file left behind means the process that opened it vanished (a crash, a kill,
/// a laptop lid), so the radio may still be letting that session go.
class SessionMarkers {
public:
    /// Markers live in `directory`, made when the first one is written.
    explicit SessionMarkers(QString directory);

    /// $XDG_STATE_HOME/orvane, or ~/.local/state/orvane without it.
    static QString defaultDirectory();

    void set(const QString &host, std::uint16_t port) const;
    void clear(const QString &host, std::uint16_t port) const;
    bool isSet(const QString &host, std::uint16_t port) const;

    /// The file standing for the radio; any host text gives one plain file name in `directory`.
    QString path(const QString &host, std::uint16_t port) const;

private:
    QString directory_;
};

} // namespace orvane
