#pragma once

#include "RadioDriver.h"

#include "lan/LanSide.h"

namespace orvane::sim {

/// The simulated radio as the LAN side sees it: CI-V and audio of the network link, each with
/// the clock's time of the moment.
class LanEndpoint final : public RadioEndpoint {
public:
    /// `onSession` gets the LAN side's session steps (may be empty).
    explicit LanEndpoint(RadioDriver &driver,
                         std::function<void(const std::string &)> onSession = {})
        : driver_(driver)
        , onSession_(std::move(onSession)) {}

    void attachNetwork(std::function<void(Bytes)> sink) override;
    void detachNetwork() override;
    void receiveCIV(ByteView bytes) override;
    void renderReceiveAudio(std::span<std::int16_t> out) override;
    void acceptTransmitAudio(std::span<const std::int16_t> samples) override;
    void noteSession(const std::string &line) override;

private:
    RadioDriver &driver_;
    std::function<void(const std::string &)> onSession_;
};

} // namespace orvane::sim
