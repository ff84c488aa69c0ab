#pragma once

#include <QString>

namespace orvane {

class AppSettings;
class RadioController;

/// What the one banner above the controls says. The kinds are in order of precedence: progress
/// outranks the password the keyring cannot keep (while the network is chosen), which outranks
/// a failure, then the transmit and then the audio issue, and last a stalled scope, so the
/// operator sees the most pressing thing alone. A failure is told within the password's banner,
/// whose missing password may be its cause.
struct BannerContent {
    enum class Kind {
        none,
        activity,
        passwordIssue,
        failed,
        transmitIssue,
        audioIssue,
        scopeStalled
    };

    Kind kind = Kind::none;
    QString text;

    bool operator==(const BannerContent &) const = default;

    /// The banner for the controller (and, given, the settings) as they stand now.
    static BannerContent of(const RadioController &radio, const AppSettings *settings = nullptr);
};

} // namespace orvane
