// Cutting a client's bytes into lines, and the bound on a line that never ends.

#include "sharing/RigctlLineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

// Each call starts with an empty vector, so the result holds only the lines these bytes completed;
// an unfinished tail stays in the buffer for the next call.
std::vector<std::string> feed(RigctlLineBuffer &buffer, const std::string &bytes) {
    std::vector<std::string> lines;
    buffer.append(std::span<const char>(bytes.data(), bytes.size()), lines);
    return lines;
}

TEST(RigctlLineBuffer, LinesEndAtLineFeedsWithCarriageReturnsAndNulsDropped) {
    RigctlLineBuffer buffer;
    EXPECT_EQ(feed(buffer, "f\r\nF 1400"), (std::vector<std::string>{"f"}));
    // The length of 8 is given because the literal holds a NUL, where a plain C string would end.
    // The first four zeros complete the "F 1400" left pending above.
    EXPECT_EQ(feed(buffer, std::string("0000\n\0m\n", 8)),
              (std::vector<std::string>{"F 14000000", "m"}));
    EXPECT_EQ(buffer.pending(), 0U);
    // A line feed on its own yields an empty line rather than nothing.
    EXPECT_EQ(feed(buffer, "\n"), (std::vector<std::string>{""}));
}

TEST(RigctlLineBuffer, ALineOfOneMebibyteOverflowsAndHoldsNoMoreThanTheLimit) {
    RigctlLineBuffer buffer;
    EXPECT_EQ(feed(buffer, "f\n"), (std::vector<std::string>{"f"}));
    // Sixteen chunks of 64 KiB make 1 MiB without a line feed.
    const std::string chunk(64 * 1024, 'x');
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(feed(buffer, chunk).empty());
        EXPECT_LE(buffer.pending(), RigctlLineBuffer::maxLine);
    }
    EXPECT_TRUE(buffer.hasOverflowed());
    EXPECT_TRUE(feed(buffer, "\nf\n").empty()) << "nothing is taken after an overflow";
}

TEST(RigctlLineBuffer, ALineOfExactlyTheLimitIsStillALine) {
    RigctlLineBuffer buffer;
    // The limit counts the text alone: the line feed added below does not tip it into overflow.
    const std::string line(RigctlLineBuffer::maxLine, 'a');
    EXPECT_EQ(feed(buffer, line + "\n"), (std::vector<std::string>{line}));
    EXPECT_FALSE(buffer.hasOverflowed());
}

} // namespace
} // namespace orvane
