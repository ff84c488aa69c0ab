#include "RadioController.h"

#include "protocol/ReplyDecoding.h"

#include <array>

namespace orvane {

namespace {

struct SlowItem {
    std::uint8_t command;
    std::optional<std::uint8_t> subCommand;
};

/// The settings that change rarely, one of them asked for per poll cycle, in this order.
constexpr std::array<SlowItem, 10> slowList = {{
    {0x04, std::nullopt}, // mode and IF filter
    {0x14, 0x0A},         // RF power setting
    {0x1A, 0x03},         // filter width index
    {0x1A, 0x06},         // data mode
    {0x16, 0x02},         // preamp
    {0x11, std::nullopt}, // attenuator
    {0x16, 0x12},         // AGC
    {0x14, 0x01},         // AF level
    {0x14, 0x02},         // RF gain
    {0x0F, std::nullopt}, // split
}};

constexpr std::uint8_t scopeCommand = 0x27;

} // namespace

void RadioController::handleFrame(const CIVFrame &frame) {
    // Our own requests come back as an echo on the USB line.
    if (frame.from == controllerAddress)
        return;
    if (frame.to != controllerAddress && frame.to != broadcastAddress)
        return;
    lastFrameReceived_ = clock_.now();
    if (frame.command == scopeCommand) {
        scopeFrame(frame);
        return;
    }
    for (const auto &update : decodeReply(frame))
        apply(update);
}

void RadioController::apply(const StateUpdate &update) {
    // A reply still on its way when the operator changed the field would undo the change.
    if (const auto set = recentlySet_.find(update.field);
        set != recentlySet_.end() && clock_.now() - set->second < suppressionWindow)
        return;
    if (state_.assign(update))
        emit stateChanged();
}

void RadioController::startPolling() {
    pollTimer_->cancel();
    slowIndex_ = 0;
    buildPollCycle();
    sendPollRequest();
}

void RadioController::buildPollCycle() {
    pollCycle_.clear();
    pollCycle_.push_back({0x03, {}});     // frequency
    pollCycle_.push_back({0x1C, {0x00}}); // transmit state
    if (state_.isTransmitting) {
        pollCycle_.push_back({0x15, {0x11}}); // power meter
        pollCycle_.push_back({0x15, {0x12}}); // SWR meter
        pollCycle_.push_back({0x15, {0x13}}); // ALC meter
    } else {
        pollCycle_.push_back({0x15, {0x02}}); // S-meter
    }
    const auto &slow = slowList[slowIndex_];
    pollCycle_.push_back({slow.command, slow.subCommand ? Bytes{*slow.subCommand} : Bytes{}});
    pollRequestIndex_ = 0;
}

void RadioController::sendPollRequest() {
    const auto &request = pollCycle_[pollRequestIndex_];
    send(request.command, request.payload);
    pollTimer_->start(clock_.now() + pollInterval);
}

void RadioController::pollTimerFired() {
    ++pollRequestIndex_;
    if (pollRequestIndex_ < pollCycle_.size()) {
        sendPollRequest();
        return;
    }
    endOfPollCycle();
}

void RadioController::endOfPollCycle() {
    if (clock_.now() - lastFrameReceived_ > silenceLimit) {
        setStatus(
            Status::failed(QString::fromStdString(TransportError::noResponse().description())));
        teardown(true);
        return;
    }
    if (isScopeStalled())
        enableScope();
    slowIndex_ = (slowIndex_ + 1) % slowList.size();
    buildPollCycle();
    sendPollRequest();
}

} // namespace orvane
