#pragma once

#include "CIVFrame.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace orvane {

/// Turns a stream of received chunks into CI-V frames.
///
/// Contract of `parse`: every byte of the chunk is either part of a returned frame, dropped as
/// noise (before a preamble, or a body shorter than to/from/command), or kept in `buffer()` until
/// a later chunk completes it. One, two or more 0xFE bytes open a frame. While waiting for the
/// rest of a frame the parser keeps at most `bufferLimit` bytes; past that the waiting bytes are
/// dropped, so a stream without end bytes cannot grow memory. The limit applies only while
/// waiting: a large chunk full of complete frames is decoded whole.
///
/// Cost is linear in the bytes received, however the stream is cut into chunks.
class CIVParser {
public:
    static constexpr std::size_t bufferLimit = 8192;

    /// Frames completed by `chunk`, in arrival order. Never fails.
    std::vector<CIVFrame> parse(ByteView chunk);

    /// The same, handing each frame to `onFrame(const CIVFrame &)` as it completes instead of
    /// collecting them; the frame is valid only during the call. Allocates nothing per frame.
    template <typename OnFrame> void parse(ByteView chunk, OnFrame &&onFrame) {
        using Callable = std::remove_reference_t<OnFrame>;
        parseInto(
            chunk,
            [](void *callable, const CIVFrame &frame) {
                (*static_cast<Callable *>(callable))(frame);
            },
            &onFrame);
    }

    /// Received bytes not yet turned into frames.
    ByteView buffer() const { return ByteView(bytes_).subspan(head_); }

private:
    using FrameSink = void (*)(void *context, const CIVFrame &frame);
    void parseInto(ByteView chunk, FrameSink sink, void *context);
    void keepWaiting();
    void dropThrough(std::size_t end);

    CIVFrame frame_; // reused for every frame so that its payload keeps its capacity
    Bytes bytes_;
    std::size_t head_ = 0; // bytes_[0, head_) are consumed and wait for compaction
    // Offset from head_ below which an earlier call already found no end byte, so that a frame
    // arriving one byte at a time is scanned once, not once per byte.
    std::size_t scanned_ = 0;
    std::size_t bodyOffset_ = 0; // offset from head_ of the frame body once past the preamble run
};

} // namespace orvane
