#pragma once

#include <QString>

namespace orvane {

class RadioController;

/// What the one banner above the controls says. The kinds are in order of precedence: progress
/// outranks a failure, which outranks the transmit and then the audio issue, so the operator sees
/// the most pressing thing alone.
struct BannerContent {
    enum class Kind { none, activity, failed, transmitIssue, audioIssue };

    Kind kind = Kind::none;
    QString text;

    bool operator==(const BannerContent &) const = default;

    /// The banner for the controller as it stands now.
    static BannerContent of(const RadioController &radio);
};

} // namespace orvane
