/*
 * Plays the radio's side of a transport in memory. The transport stores completions and sent
 * frames in a ScriptedLink, and the test answers through that link when it chooses. The two point
 * at each other: the transport shares ownership of the link, while the link holds a plain pointer
 * that the transport's destructor clears.
 */
#include "support/ScriptedTransport.h"

#include "protocol/CIVParser.h"

namespace orvane::testing {

void ScriptedLink::completeOpen(OpenResult result) {
    // Moved out and cleared before the call, because the completion may destroy the transport or
    // open again. A second call then does nothing.
    auto completion = std::move(pendingOpen);
    pendingOpen = nullptr;
    if (completion)
        completion(result);
}

// Does nothing once the transport is destroyed, since the pointer is null by then.
void ScriptedLink::push(const Bytes &chunk) {
    if (transport != nullptr)
        emit transport->incomingChunk(chunk);
}

void ScriptedLink::end() {
    if (transport != nullptr)
        emit transport->incomingFinished();
}

void ScriptedLink::finishGoodbye() {
    auto completion = std::move(pendingGoodbye);
    pendingGoodbye = nullptr;
    if (completion)
        completion();
}

std::vector<ScriptedLink::Sent>
ScriptedLink::sentWith(std::uint8_t command, std::optional<std::uint8_t> subCommand) const {
    std::vector<Sent> found;
    for (const auto &item : sent) {
        if (item.frame.command != command)
            continue;
        // A frame without payload never matches when a sub-command is asked for.
        if (subCommand && (item.frame.payload.empty() || item.frame.payload[0] != *subCommand))
            continue;
        found.push_back(item);
    }
    return found;
}

ScriptedTransport::ScriptedTransport(std::shared_ptr<ScriptedLink> link)
    : link_(std::move(link)) {
    link_->transport = this;
}

ScriptedTransport::~ScriptedTransport() {
    link_->transport = nullptr;
    // A completion left behind must not outlive the transport, as with the real ones.
    link_->pendingOpen = nullptr;
    link_->pendingGoodbye = nullptr;
}

void ScriptedTransport::open(OpenCompletion completion) {
    link_->isOpenCalled = true;
    link_->pendingOpen = std::move(completion);
}

// Records one entry per frame, each with the whole block: two frames in one call give two entries
// with equal `bytes`. The parser is new each time, so a frame split over two calls is not joined.
// The link's clock must be set before this.
void ScriptedTransport::send(Bytes bytes) {
    CIVParser parser;
    const auto frames = parser.parse(bytes);
    for (const auto &frame : frames)
        link_->sent.push_back({link_->clock->now(), frame, bytes});
}

void ScriptedTransport::close() {
    // Only counted: a pending open stays pending until the test completes it.
    ++link_->closes;
}

void ScriptedTransport::closeGracefully(std::function<void()> completion) {
    ++link_->goodbyes;
    link_->pendingGoodbye = std::move(completion);
}

Bytes radioFrame(std::uint8_t command, const Bytes &payload, std::uint8_t from, std::uint8_t to) {
    // Built byte by byte: g++ 12 sees a false out-of-bounds copy in an insert after a list.
    Bytes bytes;
    // Six bytes surround the payload: two preambles, both addresses, the command and the end mark.
    // A payload of 2 bytes gives a frame of 8.
    bytes.reserve(payload.size() + 6);
    for (const auto byte : {civPreamble, civPreamble, to, from, command})
        bytes.push_back(byte);
    for (const auto byte : payload)
        bytes.push_back(byte);
    bytes.push_back(civEndOfMessage);
    return bytes;
}

TransportOrError buildScriptedTransport(std::vector<std::shared_ptr<ScriptedLink>> &links,
                                        const Clock &clock, std::shared_ptr<AudioRingBuffer> sink,
                                        bool enablesTransmitAudio) {
    auto link = std::make_shared<ScriptedLink>();
    // Kept as a pointer, so the clock must outlive every send through this link.
    link->clock = &clock;
    link->enablesTransmitAudio = enablesTransmitAudio;
    link->audioSink = std::move(sink);
    links.push_back(link);
    return std::make_unique<ScriptedTransport>(link);
}

} // namespace orvane::testing
