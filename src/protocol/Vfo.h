#pragma once

namespace orvane {

/// The radio's two VFOs of one receiver.
enum class Vfo { a, b };

/// The IC-7760's two receivers; the other models have the main one only.
enum class Receiver { main, sub };

} // namespace orvane
