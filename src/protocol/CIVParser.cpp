#include "CIVParser.h"

#include <cstring>

namespace orvane {

namespace {

const std::uint8_t *find(const std::uint8_t *from, const std::uint8_t *to, std::uint8_t byte) {
    if (from >= to)
        return nullptr;
    return static_cast<const std::uint8_t *>(std::memchr(from, byte, to - from));
}

} // namespace

void CIVParser::keepWaiting() {
    scanned_ = bytes_.size() - head_;
    if (scanned_ > bufferLimit)
        dropThrough(bytes_.size());
}

void CIVParser::dropThrough(std::size_t end) {
    head_ = end;
    scanned_ = 0;
    bodyOffset_ = 0;
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    }
}

std::vector<CIVFrame> CIVParser::parse(ByteView chunk) {
    std::vector<CIVFrame> frames;
    parse(chunk, [&frames](const CIVFrame &frame) { frames.push_back(frame); });
    return frames;
}

void CIVParser::parseInto(ByteView chunk, FrameSink sink, void *context) {
    // Compact before appending, and only when the consumed prefix outweighs what remains, so
    // each byte is moved at most a constant number of times.
    if (head_ > 0 && head_ >= bytes_.size() - head_) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());

    while (head_ < bytes_.size()) {
        const std::uint8_t *data = bytes_.data();
        const std::uint8_t *end = data + bytes_.size();
        const std::uint8_t *start = data + head_;

        if (scanned_ == 0) {
            const std::uint8_t *preamble = find(start, end, civPreamble);
            if (preamble == nullptr) {
                bytes_.clear();
                head_ = 0;
                break;
            }
            head_ = static_cast<std::size_t>(preamble - data);
            start = preamble;
        }

        // The bytes before scanned_ were looked at by an earlier call: all preamble if no body
        // was found yet, else free of end bytes.
        if (bodyOffset_ == 0) {
            const std::uint8_t *p = start + scanned_;
            while (p < end && *p == civPreamble)
                ++p;
            if (p == end) {
                keepWaiting();
                break;
            }
            bodyOffset_ = static_cast<std::size_t>(p - start);
            scanned_ = bodyOffset_;
        }
        const std::uint8_t *body = start + bodyOffset_;
        const std::uint8_t *terminator = find(start + scanned_, end, civEndOfMessage);
        if (terminator == nullptr) {
            keepWaiting();
            break;
        }

        const bool isFrame = terminator - body >= 3;
        if (isFrame) {
            frame_.to = body[0];
            frame_.from = body[1];
            frame_.command = body[2];
            frame_.payload.assign(body + 3, terminator);
        }
        // Consume first: the sink may not see the parser half-way through a frame.
        dropThrough(static_cast<std::size_t>(terminator - data) + 1);
        if (isFrame)
            sink(context, frame_);
    }
}

} // namespace orvane
