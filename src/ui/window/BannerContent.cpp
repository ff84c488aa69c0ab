#include "BannerContent.h"

#include "session/RadioController.h"

namespace orvane {

BannerContent BannerContent::of(const RadioController &radio) {
    using enum Kind;
    if (const auto &progress = radio.activity())
        return {activity, *progress};
    if (radio.status().kind() == ConnectionStatus::Kind::failed)
        return {failed, radio.status().message()};
    if (const auto &issue = radio.transmitIssue())
        return {transmitIssue, *issue};
    // A receive-audio problem matters only while there is a connection to hear.
    if (const auto &issue = radio.audioIssue(); issue && radio.status().isConnected())
        return {audioIssue, *issue};
    return {};
}

} // namespace orvane
