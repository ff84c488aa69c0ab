// Feeds the CI-V parser random bytes in random chunkings and checks what it promises: the waiting
// buffer stays within its limit, every frame it returns stands in the input as it was sent, and a
// well-formed frame comes back equal however the stream is cut.

#include "FuzzCheck.h"
#include "protocol/CIVParser.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace orvane;

namespace {

// Splits `data` into chunks whose lengths come from `cuts`, cycling. A zero cut gives an empty
// chunk followed by a one-byte chunk, so that the split always makes progress.
std::vector<ByteView> chunked(ByteView data, ByteView cuts) {
    if (cuts.empty())
        return {data};
    std::vector<ByteView> chunks;
    std::size_t at = 0;
    for (std::size_t i = 0; at < data.size(); ++i) {
        std::size_t length = cuts[i % cuts.size()];
        if (length == 0) {
            chunks.push_back(data.subspan(at, 0));
            length = 1;
        }
        const std::size_t take = std::min(length, data.size() - at);
        chunks.push_back(data.subspan(at, take));
        at += take;
    }
    return chunks;
}

Bytes wireForm(const CIVFrame &frame) {
    Bytes out = {civPreamble, frame.to, frame.from, frame.command};
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    out.push_back(civEndOfMessage);
    return out;
}

void checkArbitraryStream(ByteView stream, ByteView cuts) {
    CIVParser parser;
    auto searchFrom = stream.begin();
    for (const auto chunk : chunked(stream, cuts)) {
        for (const auto &frame : parser.parse(chunk)) {
            // Frames come out in order, each as bytes that were received: a preamble byte, the
            // body and the end byte.
            const Bytes wire = wireForm(frame);
            const auto found = std::search(searchFrom, stream.end(), wire.begin(), wire.end());
            FUZZ_CHECK(found != stream.end());
            searchFrom = found + static_cast<std::ptrdiff_t>(wire.size());
            FUZZ_CHECK(std::find(frame.payload.begin(), frame.payload.end(), civEndOfMessage) ==
                       frame.payload.end());
        }
        FUZZ_CHECK(parser.buffer().size() <= CIVParser::bufferLimit);
        FUZZ_CHECK(parser.buffer().empty() || parser.buffer().front() == civPreamble);
    }
}

void checkEncodedFrameRoundTrip(ByteView data, ByteView cuts) {
    if (data.size() < 2)
        return;
    // An address or command byte of FD would end the frame early, and a leading FE in the
    // receiver's place would count as preamble: neither is a frame we can send.
    const std::uint8_t to = data[0];
    const std::uint8_t command = data[1];
    if (to == civPreamble || to == civEndOfMessage || command == civEndOfMessage)
        return;
    Bytes payload(data.begin() + 2, data.end());
    std::erase(payload, civEndOfMessage);

    const Bytes wire = encodeFrame(to, command, payload);
    CIVParser parser;
    std::vector<CIVFrame> frames;
    for (const auto chunk : chunked(wire, cuts)) {
        auto got = parser.parse(chunk);
        frames.insert(frames.end(), got.begin(), got.end());
    }
    FUZZ_CHECK(frames.size() == 1);
    FUZZ_CHECK((frames.front() == CIVFrame{to, controllerAddress, command, payload}));
    FUZZ_CHECK(parser.buffer().empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Layout: one byte n, then n bytes of chunk lengths, then the stream itself.
    if (size == 0)
        return 0;
    const ByteView input(data, size);
    const std::size_t cutCount = std::min<std::size_t>(input[0], size - 1);
    const ByteView cuts = input.subspan(1, cutCount);
    const ByteView stream = input.subspan(1 + cutCount);

    checkArbitraryStream(stream, cuts);
    checkEncodedFrameRoundTrip(stream, cuts);
    return 0;
}
