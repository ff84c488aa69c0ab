/*
 * Reports access as granted by calling back before the function returns.
 */
#include "MicrophonePermission.h"

namespace orvane {

void requestMicrophoneAccess(const std::function<void(bool granted)> &done) {
    done(true);
}

} // namespace orvane
