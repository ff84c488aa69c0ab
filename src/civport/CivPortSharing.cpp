/*
 * Keeps one virtual CI-V port in step with the settings and the radio's connection. A status
 * change or an edited setting runs `follow`, which compares what is wanted with what is open and
 * then opens, closes or leaves the port. The object registers itself as a dynamic property of the
 * controller, and `of` reads it back from there.
 */
#include "CivPortSharing.h"

#include "session/RadioController.h"
#include "settings/AppSettings.h"

#include <QVariant>

namespace orvane {

namespace {

// Not a child of the controller, whose line the port is a client of: that line is gone before
// the controller's children are.
constexpr const char *sharingProperty = "orvaneCivPortSharing";

} // namespace

CivPortSharing *CivPortSharing::of(const RadioController &controller) {
    return qobject_cast<CivPortSharing *>(controller.property(sharingProperty).value<QObject *>());
}

CivPortSharing::CivPortSharing(RadioController &controller, AppSettings &settings)
    : controller_(controller)
    , settings_(settings)
    , port_(controller.civClients()) {
    QObject::connect(&controller_, &RadioController::statusChanged, this, &CivPortSharing::follow);
    for (const auto signal :
         {&AppSettings::civPortEnabledChanged, &AppSettings::civPortPathChanged})
        QObject::connect(&settings_, signal, this, &CivPortSharing::follow);
    QObject::connect(&port_, &VirtualCivPort::programChanged, this, &CivPortSharing::changed);
    controller_.setProperty(sharingProperty, QVariant::fromValue<QObject *>(this));
    // Signals tell only of later changes, so the state at construction is applied here.
    follow();
}

CivPortSharing::~CivPortSharing() {
    // Another sharing may have registered itself for this controller since; its entry stays.
    if (of(controller_) == this)
        controller_.setProperty(sharingProperty, QVariant());
}

QString CivPortSharing::linkPath(const AppSettings &settings) {
    const QString path = settings.civPortPath().trimmed();
    return path.isEmpty() ? VirtualCivPort::defaultLinkPath() : path;
}

void CivPortSharing::follow() {
    const bool wanted = settings_.civPortEnabled() && controller_.status().isConnected();
    const QString path = linkPath(settings_);
    std::optional<QString> failure;
    if (!wanted) {
        port_.close();
        openPath_.clear();
    } else if (!port_.isOpen() || path != openPath_) {
        // Reached only when the port is closed or its path changed: opening again at the same path
        // would cut off the program using it. A failure leaves the port closed, so the next
        // trigger tries again.
        failure = port_.open(path);
        openPath_ = failure ? QString() : path;
    } else {
        failure = failure_;
    }
    failure_ = std::move(failure);
    emit changed();
}

} // namespace orvane
