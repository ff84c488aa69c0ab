// Feeds the shared radio line what two clients, the session and the radio might send, in any
// order and at any time, and checks what the line promises: only frames from us to the radio
// reach it, none that would key past the session's rules, and only reads while every client
// may only read; the session's program key is asked only for a client's 1C 00 01; a client's
// backlog stays within its bound.

#include "FuzzCheck.h"
#include "session/CivMultiplexer.h"
#include "session/CivMultiplexerReads.h"
#include "support/ManualClock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

using namespace orvane;

namespace {

constexpr std::uint8_t radio = 0x94;

bool keysPastTheRules(const CIVFrame &frame) {
    const auto &p = frame.payload;
    return frame.command == 0x17 ||
           (frame.command == 0x1C && p.size() == 2 &&
            ((p[0] == 0x00 && p[1] == 0x01) || (p[0] == 0x01 && p[1] == 0x02)));
}

struct Input {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    bool empty() const { return at >= size; }
    std::uint8_t byte() { return empty() ? 0 : data[at++]; }
    ByteView take(std::size_t count) {
        count = std::min(count, size - at);
        const ByteView bytes(data + at, count);
        at += count;
        return bytes;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    testing::ManualClock clock;
    CIVParser lineParser;
    std::size_t keyFramesSent = 0;
    int keys = 0;
    auto standing = CivMultiplexer::KeyAnswer::pending;
    // Whether each client may only read; the session here only reads.
    std::vector<bool> readsOnly = {false, false};
    const auto onlyReaders = [&] {
        return std::all_of(readsOnly.begin(), readsOnly.end(), [](bool only) { return only; });
    };
    CivMultiplexer mux(
        clock, {.toRadio =
                    [&](const Bytes &bytes) {
                        for (const auto &frame : lineParser.parse(bytes)) {
                            FUZZ_CHECK(frame.to == radio && frame.from == controllerAddress);
                            FUZZ_CHECK(!keysPastTheRules(frame));
                            FUZZ_CHECK(!onlyReaders() || isCivRead(frame));
                        }
                    },
                .toSession = [](const CIVFrame &) {},
                .radioHeard = [] {},
                .key =
                    [&] {
                        ++keys;
                        FUZZ_CHECK(static_cast<std::size_t>(keys) <= keyFramesSent);
                        return CivMultiplexer::KeyStart{
                            standing, standing != CivMultiplexer::KeyAnswer::refused};
                    },
                .keyState = [&] { return standing; },
                .unkey = [] {}});
    mux.setRadioAddress(radio);

    std::vector<CivMultiplexer::ClientId> clients = {mux.addClient(true, [] {}),
                                                     mux.addClient(false, [] {})};
    std::vector<CIVParser> clientParsers(clients.size());
    Input input{data, size};
    while (!input.empty()) {
        const auto op = input.byte();
        const auto which = static_cast<std::size_t>(op >> 4) % clients.size();
        switch (op & 0x07) {
        case 0:
        case 1: {
            const auto bytes = input.take(input.byte() % 64);
            // Every key the client's frames hold, read from its bytes as the line reads them.
            for (const auto &frame : clientParsers[which].parse(bytes))
                if (frame.to == radio && frame.command == 0x1C &&
                    frame.payload == Bytes{0x00, 0x01})
                    ++keyFramesSent;
            mux.clientBytes(clients[which], bytes);
            break;
        }
        case 2: {
            // A frame from the radio: to us, to everyone or a waveform, with any payload.
            const auto kind = input.byte();
            CIVFrame frame{.to = (kind & 1) != 0 ? broadcastAddress : controllerAddress,
                           .from = (kind & 2) != 0 ? radio : controllerAddress,
                           .command = input.byte(),
                           .payload = {}};
            const auto payload = input.take(input.byte() % 16);
            frame.payload.assign(payload.begin(), payload.end());
            mux.radioFrame(frame);
            break;
        }
        case 3:
            clock.advance(std::chrono::milliseconds(input.byte() * 4));
            break;
        case 4:
            mux.sendOwn(encodeFrame(radio, 0x03), (op & 0x08) != 0 ? CivMultiplexer::Own::poll
                                                                   : CivMultiplexer::Own::command);
            break;
        case 5:
            standing = static_cast<CivMultiplexer::KeyAnswer>(input.byte() % 3);
            mux.keyChanged();
            break;
        case 6:
            mux.removeClient(clients[which]);
            readsOnly[which] = (op & 0x20) != 0;
            clients[which] = mux.addClient({.wantsEchoes = (op & 0x08) != 0,
                                            .readsOnly = readsOnly[which],
                                            .hearsReports = (op & 0x40) == 0},
                                           [] {});
            clientParsers[which] = CIVParser{};
            break;
        case 7:
            if ((op & 0x08) != 0)
                mux.reset();
            else
                mux.takeOutput(clients[which], input.byte());
            break;
        }
        for (const auto id : clients)
            FUZZ_CHECK(mux.unread(id) <= CivMultiplexer::maxUnread);
    }
    return 0;
}
