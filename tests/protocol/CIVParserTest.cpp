/*
 * Checks the CI-V parser, which takes bytes in chunks of any size and returns the frames completed
 * so far, and the encoder that builds such frames. Bytes of an unfinished frame stay in the
 * parser's buffer between calls, so the result must not depend on where the stream is cut. The
 * buffer has a limit, and the tests pin down what is kept, what is dropped and that parsing goes
 * on afterwards.
 */
#include "protocol/CIVParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

// The preamble FE FE, destination E0, source 94, command 03, five data bytes and the end byte FD.
// The data is 14'074'000 in little-endian BCD.
const Bytes frequencyReply = {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD};
// The parsed form keeps destination, source, command and data; the preamble and end byte are gone.
const CIVFrame frequencyFrame{0xE0, 0x94, 0x03, {0x00, 0x40, 0x07, 0x14, 0x00}};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// `bufferLeft` is the number of bytes the parser still holds after the chunk, preamble included.
struct ParseCase {
    const char *name;
    Bytes chunk;
    std::vector<CIVFrame> frames;
    std::size_t bufferLeft;
};

TEST(CIVParser, OneChunk) {
    const Bytes modeReply = {0xFE, 0xFE, 0xE0, 0x94, 0x04, 0x01, 0x02, 0xFD};
    const CIVFrame modeFrame{0xE0, 0x94, 0x04, {0x01, 0x02}};
    // A body needs at least destination, source and command, so shorter ones vanish without a
    // frame. One or more FE bytes count as a preamble. Only an unfinished frame is kept: the
    // partial one leaves all 6 of its bytes, while noise leaves nothing.
    const ParseCase cases[] = {
        {"a reply", frequencyReply, {frequencyFrame}, 0},
        {"two frames in order",
         concat({frequencyReply, modeReply}),
         {frequencyFrame, modeFrame},
         0},
        {"noise before the preamble", concat({{0x00, 0x11}, frequencyReply}), {frequencyFrame}, 0},
        {"no preamble at all is noise", {0x00, 0x11, 0xFD, 0x42}, {}, 0},
        {"three preamble bytes",
         {0xFE, 0xFE, 0xFE, 0x94, 0xE0, 0x03, 0xFD},
         {{0x94, 0xE0, 0x03, {}}},
         0},
        {"one preamble byte", {0xFE, 0x94, 0xE0, 0x03, 0xFD}, {{0x94, 0xE0, 0x03, {}}}, 0},
        {"body of two bytes is dropped", {0xFE, 0xFE, 0x94, 0xE0, 0xFD}, {}, 0},
        {"short body then a frame",
         concat({{0xFE, 0xFE, 0x94, 0xFD}, frequencyReply}),
         {frequencyFrame},
         0},
        {"partial frame waits", {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00}, {}, 6},
        {"preamble alone waits", Bytes(100, 0xFE), {}, 100},
        {"preamble over the limit is dropped", Bytes(9000, 0xFE), {}, 0},
        {"noise after the last frame is dropped",
         concat({frequencyReply, {0x01, 0x02}}),
         {frequencyFrame},
         0},
        // Without escaping, a frame cut short merges with the next one up to its end byte.
        {"cut frame merges with the next",
         {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x01, 0xFD},
         {{0xE0, 0x94, 0x03, {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x01}}},
         0},
    };
    for (const auto &c : cases) {
        // A new parser for each case, since leftover bytes would run into the next one.
        CIVParser parser;
        EXPECT_EQ(parser.parse(c.chunk), c.frames) << c.name;
        EXPECT_EQ(parser.buffer().size(), c.bufferLeft) << c.name;
    }
}

TEST(CIVParser, FrameArrivingOneByteAtATimeCompletesOnItsEndByte) {
    CIVParser parser;
    // Stops before the last byte, so nothing may come out until FD arrives.
    for (std::size_t i = 0; i + 1 < frequencyReply.size(); ++i)
        EXPECT_TRUE(parser.parse(ByteView(&frequencyReply[i], 1)).empty()) << "byte " << i;
    EXPECT_EQ(parser.parse(ByteView(&frequencyReply.back(), 1)), std::vector{frequencyFrame});
    EXPECT_TRUE(parser.buffer().empty());
    EXPECT_TRUE(parser.parse({}).empty());
}

TEST(CIVParser, EveryChunkingYieldsTheSameFrames) {
    // Mixes noise, a body that is too short and a third preamble byte with good frames, so that
    // some chunk boundary falls inside each of them.
    const Bytes stream = concat({{0x33},
                                 frequencyReply,
                                 {0xFE, 0xFE, 0x94, 0xE0, 0xFD},
                                 frequencyReply,
                                 {0xFE, 0xFE, 0xFE, 0x00, 0x94, 0x00, 0x00, 0x50, 0xFD}});
    const std::vector<CIVFrame> expected = {
        frequencyFrame, frequencyFrame, {0x00, 0x94, 0x00, {0x00, 0x50}}};
    for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
        CIVParser parser;
        std::vector<CIVFrame> frames;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            // The last chunk may be shorter: 37 bytes in chunks of 10 end with 7, and a longer
            // subspan would be out of range.
            const auto got =
                parser.parse(ByteView(stream).subspan(at, std::min(chunk, stream.size() - at)));
            frames.insert(frames.end(), got.begin(), got.end());
        }
        EXPECT_EQ(frames, expected) << "chunks of " << chunk;
    }
}

TEST(CIVParser, WaitingBytesAreBoundedByTheLimit) {
    struct Case {
        const char *name;
        std::size_t bodyBytes;
        std::size_t bufferLeft;
    };
    // The two preamble bytes count towards the limit of 8'192: 8'190 + 2 just fits, while 8'193 +
    // 2 = 8'195 empties the buffer.
    const Case cases[] = {
        {"8,000 bytes after the preamble stay", 8000, 8002},
        {"8,190 bytes fill the buffer to the limit", 8190, 8192},
        {"8,193 bytes are dropped", 8193, 0},
    };
    for (const auto &c : cases) {
        CIVParser parser;
        parser.parse(concat({{0xFE, 0xFE}, Bytes(c.bodyBytes, 0x01)}));
        EXPECT_EQ(parser.buffer().size(), c.bufferLeft) << c.name;
    }

    // After a drop the parser recovers on the next frame.
    CIVParser parser;
    // No end byte arrives, so the chunks of 1'002 bytes pile up; the ninth would make 9'018 and
    // pass the limit.
    for (int i = 0; i < 20; ++i)
        parser.parse(concat({{0xFE, 0xFE}, Bytes(1000, 0x01)}));
    EXPECT_LE(parser.buffer().size(), CIVParser::bufferLimit);
    // Ends whatever is still waiting; otherwise the reply would merge into that unfinished frame.
    // What this call returns doesn't matter.
    parser.parse(Bytes{0xFD});
    EXPECT_EQ(parser.parse(frequencyReply), std::vector{frequencyFrame});
}

TEST(CIVParser, ChunkLargerThanTheLimitIsDecodedWhole) {
    Bytes stream;
    // 2'000 replies of 11 bytes make 22'000, well over the limit, which must therefore bound only
    // the bytes left waiting and not the size of a chunk.
    for (int i = 0; i < 2000; ++i)
        stream.insert(stream.end(), frequencyReply.begin(), frequencyReply.end());
    CIVParser parser;
    EXPECT_EQ(parser.parse(stream).size(), 2000u);
    EXPECT_TRUE(parser.buffer().empty());
}

TEST(CIVParser, EncodedFrameParsesBack) {
    const Bytes payload = {0x11, 0x01};
    // The caller gives destination, command and data; the encoder adds the source address E0, the
    // preamble and the end byte.
    const Bytes bytes = encodeFrame(0x94, 0x27, payload);
    EXPECT_EQ(bytes, (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x27, 0x11, 0x01, 0xFD}));
    EXPECT_EQ(encodeFrame(0x94, 0x03), (Bytes{0xFE, 0xFE, 0x94, 0xE0, 0x03, 0xFD}));
    CIVParser parser;
    EXPECT_EQ(parser.parse(bytes),
              (std::vector<CIVFrame>{{0x94, controllerAddress, 0x27, payload}}));
}

} // namespace
} // namespace orvane
