#pragma once

#include <functional>

namespace orvane {

/// Asks for access to audio input and calls `done` once with the answer. The Linux desktop has
/// no such permission, so this answers "granted" at once, on the calling thread; a sandbox
/// portal can take its place.
void requestMicrophoneAccess(const std::function<void(bool granted)> &done);

} // namespace orvane
