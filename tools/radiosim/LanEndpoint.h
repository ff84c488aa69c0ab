#pragma once

#include "RadioDriver.h"

#include "lan/LanSide.h"

namespace orvane::sim {

/// The simulated radio as the LAN side sees it: CI-V and audio of the network link, each with
/// the clock's time of the moment.
class LanEndpoint final : public RadioEndpoint {
public:
    explicit LanEndpoint(RadioDriver &driver)
        : driver_(driver) {}

    void attachNetwork(std::function<void(Bytes)> sink) override;
    void detachNetwork() override;
    void receiveCIV(ByteView bytes) override;
    void renderReceiveAudio(std::span<std::int16_t> out) override;
    void acceptTransmitAudio(std::span<const std::int16_t> samples) override;

private:
    RadioDriver &driver_;
};

} // namespace orvane::sim
