#pragma once

#include "protocol/BCD.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "support/ManualClock.h"
#include "support/ScriptedAudio.h"
#include "support/ScriptedTransport.h"
#include "support/TemporarySettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::testing {

using namespace std::chrono_literals;

/// A controller on virtual time whose transports are scripted: `links` holds one entry per
/// transport built, in order. The settings describe an IC-7300 at 94h on a USB port.
class SessionTest : public ::testing::Test {
protected:
    SessionTest() {
        settings.setRigModel(RadioModel::ic7300);
        settings.setConnectionType(ConnectionType::usb);
        settings.setSerialPort(QStringLiteral("/dev/serial/by-id/usb-IC-7300"));
        settings.setHost(QStringLiteral("radio.local"));
    }

    TransportOrError build(const AppSettings &, std::shared_ptr<AudioRingBuffer> sink,
                           bool enablesTransmitAudio) {
        if (buildError)
            return *buildError;
        return buildScriptedTransport(links, clock, std::move(sink), enablesTransmitAudio);
    }

    ~SessionTest() override { audio.reset(); }

    ScriptedLink &link() { return *links.back(); }

    /// Connects and lets the port open at once; the radio has not answered yet.
    ScriptedLink &connectAndOpenUnanswered() {
        controller.connect(settings);
        EXPECT_EQ(controller.status(), ConnectionStatus::connecting());
        link().completeOpen(OpenResult::opened());
        EXPECT_EQ(controller.status(), ConnectionStatus::connecting()) << "until the radio answers";
        return link();
    }

    /// Connects, lets the port open at once and the radio answer the first poll: the
    /// controller is then connected.
    ScriptedLink &connectAndOpen() {
        connectAndOpenUnanswered();
        keepAlive();
        EXPECT_EQ(controller.status(), ConnectionStatus::connected());
        return link();
    }

    /// The radio at the settings' address answers, so that the connection stays alive.
    void keepAlive() { link().push(radioFrame(0xFB, {}, settings.civAddress())); }

    /// The frequencies the controller sent the radio since `from`, after the command flush.
    std::vector<std::int64_t> frequenciesSent(std::size_t from) {
        clock.advance(CommandQueue::flushDelay);
        std::vector<std::int64_t> result;
        const auto &sent = link().sent;
        for (auto i = from; i < sent.size(); ++i)
            if (sent[i].frame.command == 0x05)
                result.push_back(decodeBCDLittleEndian(sent[i].frame.payload));
        return result;
    }
    std::size_t sentSoFar() { return link().sent.size(); }

    // The password in memory: the session never reads it itself.
    TemporarySettings settings;
    ManualClock clock;
    std::vector<std::shared_ptr<ScriptedLink>> links;
    std::optional<TransportError> buildError;
    std::shared_ptr<ScriptedAudio> audioPointer = std::make_shared<ScriptedAudio>();
    ScriptedAudio &audio = *audioPointer;
    RadioController controller{
        clock,
        [this](const AppSettings &s, std::shared_ptr<AudioRingBuffer> sink, bool transmit) {
            return build(s, std::move(sink), transmit);
        },
        audioPointer};
};

/// The payload bytes after the command of every sent frame with this command.
inline std::vector<Bytes> payloads(const std::vector<ScriptedLink::Sent> &sent) {
    std::vector<Bytes> result;
    for (const auto &item : sent)
        result.push_back(item.frame.payload);
    return result;
}

/// Whether the frame is one of the poll loop's read requests or a scope switch.
inline bool isPollOrScope(const CIVFrame &frame) {
    static const std::vector<Bytes> requests = {
        {0x03},       {0x1C, 0x00}, {0x15, 0x02}, {0x15, 0x11}, {0x15, 0x12}, {0x15, 0x13},
        {0x04},       {0x14, 0x0A}, {0x1A, 0x03}, {0x1A, 0x06}, {0x16, 0x02}, {0x11},
        {0x16, 0x12}, {0x14, 0x01}, {0x14, 0x02}, {0x0F}};
    // The front panel's.
    static const std::vector<Bytes> panelRequests = {
        {0x14, 0x03}, {0x14, 0x06}, {0x14, 0x07}, {0x14, 0x08}, {0x14, 0x09}, {0x14, 0x0B},
        {0x14, 0x0C}, {0x14, 0x0D}, {0x14, 0x0E}, {0x14, 0x0F}, {0x14, 0x12}, {0x16, 0x22},
        {0x16, 0x40}, {0x16, 0x41}, {0x16, 0x44}, {0x16, 0x46}, {0x16, 0x47}, {0x16, 0x48},
        {0x15, 0x01}, {0x15, 0x14}, {0x1C, 0x01}};
    Bytes request{frame.command};
    request.insert(request.end(), frame.payload.begin(), frame.payload.end());
    return frame.command == 0x27 ||
           std::find(requests.begin(), requests.end(), request) != requests.end() ||
           std::find(panelRequests.begin(), panelRequests.end(), request) != panelRequests.end();
}

/// The commands sent from `from` on, poll requests and scope switches left out, each as its
/// command byte and payload.
inline std::vector<Bytes> commandsSent(const ScriptedLink &radio, std::size_t from = 0) {
    std::vector<Bytes> result;
    for (auto i = from; i < radio.sent.size(); ++i) {
        const auto &frame = radio.sent[i].frame;
        if (isPollOrScope(frame))
            continue;
        Bytes bytes{frame.command};
        bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
        result.push_back(bytes);
    }
    return result;
}

} // namespace orvane::testing
