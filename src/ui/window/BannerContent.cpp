/*
 * Picks the single message to show by testing conditions in turn and returning at the first that
 * holds. The order of the tests is therefore the precedence, and moving one changes which message
 * hides the others. It reads the controller and settings without changing them; without settings
 * the password test is skipped.
 */
#include "BannerContent.h"

#include "session/RadioController.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>

namespace orvane {

BannerContent BannerContent::of(const RadioController &radio, const AppSettings *settings) {
    using enum Kind;
    if (const auto &progress = radio.activity())
        return {activity, *progress};
    const bool hasFailed = radio.status().kind() == ConnectionStatus::Kind::failed;
    // The password matters only to the network link.
    if (settings && settings->passwordIssue() &&
        settings->connectionType() == ConnectionType::network)
        return {passwordIssue, hasFailed ? radio.status().message() + QLatin1Char('\n') +
                                               *settings->passwordIssue()
                                         : *settings->passwordIssue()};
    // Reached only when no password issue applies; otherwise the failure's message is already the
    // first line of that banner's text.
    if (hasFailed)
        return {failed, radio.status().message()};
    if (const auto &issue = radio.transmitIssue())
        return {transmitIssue, *issue};
    // A receive-audio problem matters only while there is a connection to hear.
    if (const auto &issue = radio.audioIssue(); issue && radio.status().isConnected())
        return {audioIssue, *issue};
    // The translation context is named by hand, as this struct has no tr() of its own.
    if (radio.isScopeStalled())
        return {scopeStalled,
                QCoreApplication::translate(
                    "Banner", "The radio's scope has stopped sending, so the spectrum and the "
                              "waterfall stand still. Orvane asks it to start again every %1 s.")
                    .arg(RadioController::scopeStallLimit.count())};
    // The default content, kind none with an empty text, means there is nothing to say.
    return {};
}

} // namespace orvane
