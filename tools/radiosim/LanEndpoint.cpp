#include "LanEndpoint.h"

#include "protocol/CIVCommandCodes.h"
#include "protocol/CIVFrame.h"

namespace orvane::sim {

void LanEndpoint::attachNetwork(std::function<void(Bytes)> sink) {
    // Updates after attaching, so that work now due runs and the wake-up is re-armed at once.
    driver_.radio().attach(Link::network, std::move(sink));
    driver_.update();
}

void LanEndpoint::detachNetwork() {
    // The remote session is over and nobody is left to unkey: the radio goes back to receive,
    // as a radio does when its network controller is gone.
    if (driver_.radio().state().isTransmitting) {
        const std::uint8_t off[] = {civcode::transmitState, civcode::off};
        driver_.receive(Link::network,
                        encodeFrame(driver_.radio().civAddress(), civcode::transmit, off));
    }
    driver_.radio().detach(Link::network);
    driver_.update();
}

void LanEndpoint::receiveCIV(ByteView bytes) {
    driver_.receive(Link::network, bytes);
}

void LanEndpoint::renderReceiveAudio(std::span<std::int16_t> out) {
    driver_.update(); // brings the radio's time, and so the audio's, up to now
    driver_.radio().renderReceiveAudio(out);
}

void LanEndpoint::acceptTransmitAudio(std::span<const std::int16_t> samples) {
    driver_.update();
    driver_.radio().acceptTransmitAudio(samples);
}

void LanEndpoint::noteSession(const std::string &line) {
    if (onSession_)
        onSession_(line);
}

} // namespace orvane::sim
