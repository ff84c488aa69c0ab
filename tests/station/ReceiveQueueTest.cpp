// The station's short queue of receive audio between the capture and the packet clock: it
// holds back only its reserve, goes silent rather than repeating when dry, and keeps its delay
// bounded when the sound card's clock runs ahead of the packet clock.

#include "ReceiveQueue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace orvane::server {
namespace {

/// Samples numbered from `first`, so that which ones came out says which were kept.
std::vector<float> numbered(float first, std::size_t count) {
    std::vector<float> samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

std::vector<float> readOut(ReceiveQueue &queue, std::size_t count) {
    std::vector<float> out(count, -1.0f);
    queue.read(out);
    return out;
}

TEST(ReceiveQueue, WaitsForItsReserveThenPlaysInOrderAndIsSilentOnceDry) {
    ReceiveQueue queue(4, 16);
    queue.write(numbered(1, 3));
    EXPECT_EQ(readOut(queue, 2), (std::vector<float>{0, 0})) << "short of the reserve";
    queue.write(numbered(4, 2));
    EXPECT_EQ(readOut(queue, 3), (std::vector<float>{1, 2, 3}));
    // Dry part way: what is there, then silence, and the reserve is waited for again.
    EXPECT_EQ(readOut(queue, 3), (std::vector<float>{4, 5, 0}));
    queue.write(numbered(6, 3));
    EXPECT_EQ(readOut(queue, 2), (std::vector<float>{0, 0}));
    queue.write(numbered(9, 1));
    EXPECT_EQ(readOut(queue, 4), (std::vector<float>{6, 7, 8, 9}));
}

TEST(ReceiveQueue, KeepsTheOrderAcrossTheEndOfItsStore) {
    ReceiveQueue queue(4, 9);
    queue.write(numbered(1, 6));
    EXPECT_EQ(readOut(queue, 5), numbered(1, 5));
    queue.write(numbered(7, 6)); // past the store's end and on from its start
    EXPECT_EQ(readOut(queue, 7), numbered(6, 7));
}

TEST(ReceiveQueue, PastItsLimitTheOldestGoDownToTwiceTheReserve) {
    struct Case {
        const char *what;
        std::size_t written;     ///< samples 1... in blocks of 4
        std::vector<float> next; ///< what the next read of 3 gives
        std::int64_t left;       ///< queued after that read
    };
    const Case cases[] = {
        {"at the limit, all kept", 16, {1, 2, 3}, 13},
        {"one block past it, down to twice the reserve", 20, {13, 14, 15}, 5},
        {"a block longer than the whole queue, its newest part", 0, {25, 26, 27}, 13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReceiveQueue queue(4, 16);
        for (std::size_t at = 0; at < c.written; at += 4)
            queue.write(numbered(static_cast<float>(at + 1), 4));
        if (c.written == 0)
            queue.write(numbered(1, 40));
        EXPECT_EQ(readOut(queue, 3), c.next);
        EXPECT_EQ(queue.count(), c.left);
    }
}

} // namespace
} // namespace orvane::server
