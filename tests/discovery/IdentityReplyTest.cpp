// What counts as a radio's answer to the transceiver-ID read: only that lets the finder write
// more to a port, so a port that loops our bytes back or chatters must never pass.

#include "discovery/IdentityReply.h"
#include "discovery/PortProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

// Feeds IdentityListener chunks of bytes and compares the identity it reports, then checks the
// request's own bytes and the model read from a port's name. A frame is FE FE, receiver, sender,
// command, data, FD. To count, an answer must go to the controller at 0xE0 or to everyone at 0x00,
// come from an address that was asked, and carry 19 00. The listener keeps unfinished frames
// between feeds, so each case gets a fresh one.
struct ReplyCase {
    const char *name;
    std::vector<Bytes> chunks;
    // The sender's address first, then the identity byte it reports; the case with 0xA4 and 0x94
    // shows that they may differ.
    std::optional<RadioIdentity> expected;
};

// Puts frames into one chunk, as when an echo and the answer arrive in a single read.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(IdentityListener, TakesOnlyARadiosAnswerToTheRead) {
    const Bytes answer7300 = {0xFE, 0xFE, 0xE0, 0x94, 0x19, 0x00, 0x94, 0xFD};
    const std::vector<ReplyCase> cases = {
        {"answer", {answer7300}, RadioIdentity{0x94, 0x94}},
        {"answer after our own read echoed",
         {concat({identityRequest(0x94), answer7300})},
         RadioIdentity{0x94, 0x94}},
        {"answer cut across chunks",
         {Bytes(answer7300.begin(), answer7300.begin() + 3),
          Bytes(answer7300.begin() + 3, answer7300.end())},
         RadioIdentity{0x94, 0x94}},
        {"answer to everyone",
         {{0xFE, 0xFE, 0x00, 0xA4, 0x19, 0x00, 0xA4, 0xFD}},
         RadioIdentity{0xA4, 0xA4}},
        {"answer without an identity byte names its address",
         {{0xFE, 0xFE, 0xE0, 0xB6, 0x19, 0x00, 0xFD}},
         RadioIdentity{0xB6, 0xB6}},
        {"identity other than the address",
         {{0xFE, 0xFE, 0xE0, 0xA4, 0x19, 0x00, 0x94, 0xFD}},
         RadioIdentity{0xA4, 0x94}},
        {"our reads looped back",
         {concat({identityRequest(0x94), identityRequest(0xA4)})},
         std::nullopt},
        {"from an address not asked",
         {{0xFE, 0xFE, 0xE0, 0x70, 0x19, 0x00, 0x70, 0xFD}},
         std::nullopt},
        {"to another controller", {{0xFE, 0xFE, 0x01, 0x94, 0x19, 0x00, 0x94, 0xFD}}, std::nullopt},
        {"another command",
         {{0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00, 0x00, 0x20, 0x14, 0x00, 0xFD}},
         std::nullopt},
        {"another sub-command", {{0xFE, 0xFE, 0xE0, 0x94, 0x19, 0x01, 0x94, 0xFD}}, std::nullopt},
        {"refusal", {{0xFE, 0xFE, 0xE0, 0x94, 0xFA, 0xFD}}, std::nullopt},
        {"garbage",
         {{0x00, 0x13, 0xFE, 0x55, 0xFD, 0xFF, 0xFE, 0xFE, 0xFD, 0x19, 0x00}},
         std::nullopt},
        {"unfinished answer", {Bytes(answer7300.begin(), answer7300.end() - 1)}, std::nullopt},
    };
    for (const auto &c : cases) {
        // The default addresses include 0x94, 0xA4 and 0xB6 but not 0x70, which is why the
        // well-formed answer from there is turned down.
        IdentityListener listener(defaultProbeAddresses());
        std::optional<RadioIdentity> found;
        // Each feed overwrites the result, so a case is judged by what its last chunk gives.
        for (const auto &chunk : c.chunks)
            found = listener.feed(chunk);
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST(IdentityListener, ResetDropsAHalfFrameFromTheOldSpeed) {
    IdentityListener listener({0x94});
    const Bytes half = {0xFE, 0xFE, 0xE0, 0x94, 0x19};
    EXPECT_FALSE(listener.feed(half));
    // Without this, the five bytes above and the three below would join into FE FE E0 94 19 00 94
    // FD, a full answer from 0x94.
    listener.reset();
    EXPECT_FALSE(listener.feed(Bytes{0x00, 0x94, 0xFD}));
}

TEST(IdentityRequest, IsTheTransceiverIdRead) {
    // Receiver and sender stand the other way round than in an answer, which is how our own read,
    // looped back, is told apart.
    EXPECT_EQ(identityRequest(0xA4), (Bytes{0xFE, 0xFE, 0xA4, 0xE0, 0x19, 0x00, 0xFD}));
}

struct NameCase {
    const char *port;
    std::optional<RadioModel> model;
};

TEST(PortName, NamesTheModelItsBridgeCarries) {
    // The model may be written with or without its hyphen, and IC-7300MK2 must not be taken for
    // the IC-7300 its name begins with.
    const std::vector<NameCase> cases = {
        {"/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_IC-7300_"
         "03001234-if00-port0",
         RadioModel::ic7300},
        {"/dev/serial/by-id/usb-Icom_Inc._IC-7300MK2_12345678-if00-port0", RadioModel::ic7300mk2},
        {"/dev/serial/by-id/usb-Icom_Inc._IC-705_IC-705_12001234-if00", RadioModel::ic705},
        {"/dev/serial/by-id/usb-Silicon_Labs_CP2102N_IC7760_A1B2-if00-port0", RadioModel::ic7760},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", std::nullopt},
        {"/dev/ttyUSB0", std::nullopt},
        // Only the name counts, not the folder it lies in.
        {"/tmp/IC-7300/ttyUSB0", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modelInPortName(c.port), c.model) << c.port;
}

} // namespace
} // namespace orvane
