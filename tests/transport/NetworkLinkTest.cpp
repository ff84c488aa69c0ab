// The client against the simulator's radio side on a lossy link, in virtual time, with a radio
// that sends each reply once and repeats nothing unasked: the client's own recovery is what
// gets it through. Then the packets no radio would send, and connections made one after another.

#include "SimulatorLink.h"
#include "protocol/WireOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::SimulatorLink;

// Only the loss rate varies between tests. The 2 ms delay and up to 3 ms of jitter apply even at a
// loss of 0.0, so a test has to run virtual time before it can expect an answer. The seed is fixed
// by each caller, which lets a failing run be repeated.
SimulatorLink::Options lossy(double loss, std::uint64_t seed, bool repeatReplies = false) {
    SimulatorLink::Options options;
    options.faults.loss = loss;
    options.faults.delay = 2ms;
    options.faults.jitter = 3ms;
    options.seed = seed;
    options.repeatReplies = repeatReplies;
    return options;
}

// Carries n in bytes 6 and 7, low byte first, so that each command of a test can be told from the
// others: n = 299 gives 0x2B, 0x01. The rest of the frame is constant. Values of n repeat after
// 65536.
Bytes frequencySet(int n) {
    return {0xFE,
            0xFE,
            0x94,
            0xE0,
            0x05,
            0x00,
            static_cast<std::uint8_t>(n),
            static_cast<std::uint8_t>(n >> 8),
            0x14,
            0x00,
            0xFD};
}

// ---- connecting on a lossy link -----------------------------------------------------------

struct ConnectCase {
    // Serves as the label in the printed line and as the suffix of the test's name, so it must be
    // unique in the list and made of characters that GoogleTest accepts in a name: no spaces or
    // dashes.
    const char *name;
    double loss;
    bool repeatReplies;
    int connects;
    // The fewest connects that must succeed out of `connects`. At 30 percent loss 49 of 50 leaves
    // room for one unlucky seed; at 10 percent every seed must get through.
    int atLeast;
    // Limit on the median of the successful connects only. A failed connect has no time and counts
    // against `atLeast` instead.
    Duration medianAtMost;
    /// A radio side that answers a request for a lost idle packet with junk.
    bool resendsGarbage = false;
    /// Off: it never asks for our lost packets either, so that only our own resends bring a
    /// lost request through, one second apart.
    bool asksForLost = true;
};

class LossyConnect : public ::testing::TestWithParam<ConnectCase> {};

// Each seed gets a link of its own, so no connect inherits state from the one before, and the seed
// doubles as the count of connects tried. Times are in virtual time, taken from just before the
// open to its result.
TEST_P(LossyConnect, NearlyEveryConnectSucceedsAndMostWithinAFewSeconds) {
    const auto &c = GetParam();
    int opened = 0;
    std::vector<Duration> times;
    for (int seed = 1; seed <= c.connects; ++seed) {
        auto options = lossy(c.loss, static_cast<std::uint64_t>(seed), c.repeatReplies);
        options.resendsGarbage = c.resendsGarbage;
        options.asksForLost = c.asksForLost;
        SimulatorLink link(options);
        const auto startedAt = link.now();
        const auto result = link.openClient(20s);
        if (result == OpenResult::opened()) {
            ++opened;
            times.push_back(link.now() - startedAt);
        }
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values: for 50 times, index 25, the
    // 26th shortest. With no success at all it is the largest duration, which fails the limit
    // below instead of reading from an empty vector.
    const auto median = times.empty() ? Duration::max() : times[times.size() / 2];
    std::printf("%s: %d of %d connected, median %.2f s\n", c.name, opened, c.connects,
                std::chrono::duration<double>(median).count());
    EXPECT_GE(opened, c.atLeast);
    EXPECT_LE(median, c.medianAtMost);
}

// The last two values of a case may be left out: they are `resendsGarbage` and `asksForLost`, in
// that order, and default to false and true. A case ending in `true, false` therefore sends junk
// and never asks for the client's lost packets.
INSTANTIATE_TEST_SUITE_P(
    Network, LossyConnect,
    ::testing::Values(
        ConnectCase{"noRepeats30PercentLoss", 0.30, false, 50, 49, 3s},
        ConnectCase{"repeats30PercentLoss", 0.30, true, 50, 49, 3s},
        ConnectCase{"noRepeats10PercentLoss", 0.10, false, 20, 20, 1s},
        ConnectCase{"junkResends30PercentLoss", 0.30, false, 50, 49, 3s, true},
        ConnectCase{"junkResends10PercentLoss", 0.10, false, 20, 20, 1s, true},
        // Each lost request costs a second here: the resend's own schedule.
        ConnectCase{"junkResendsNoRequests30PercentLoss", 0.30, false, 50, 49, 4500ms, true, false},
        ConnectCase{"junkResendsNoRequests10PercentLoss", 0.10, false, 20, 20, 2s, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- steady traffic on a lossy link -------------------------------------------------------

TEST(LossyTraffic, EverySetArrivesOnceInOrderAndEveryAnswerComesBack) {
    SimulatorLink link(lossy(0.10, 77));
    ASSERT_EQ(link.openClient(20s), OpenResult::opened());
    // Kept in the order of sending, as the yardstick for what the radio received.
    std::vector<Bytes> sets;
    for (int n = 0; n < 300; ++n) { // one every 100 ms for 30 s
        sets.push_back(frequencySet(n));
        link.client().send(sets.back(), link.now());
        link.runFor(100ms);
    }
    // Time for the tail: a loss among the last sets or answers is only noticed and made good after
    // the loop has ended.
    link.runFor(5s);
    // Comparing whole vectors covers three faults at once: a set that is missing, one delivered
    // twice and one out of order.
    EXPECT_EQ(link.radio().received, sets);
    std::vector<Bytes> answers;
    for (const auto &chunk : link.chunks())
        answers.push_back(chunk);
    EXPECT_EQ(answers, link.radio().answers) << "every answer the radio sent, once, in order";
    // Shows that the loss really struck the radio's packets and that the client asked for them
    // again. Without it the test would also pass on a link that lost nothing.
    EXPECT_GT(link.client().stream(NetworkStream::civ)->retransmitRequestsSent(), 0);
    EXPECT_TRUE(link.client().isOpen());
}

TEST(LossyTraffic, BehindARadioThatResendsJunkEveryAnswerComesWithinASecond) {
    // Lost idle packets are never filled: what waits behind them must not wait for them.
    auto options = lossy(0.10, 78);
    options.resendsGarbage = true;
    SimulatorLink link(options);
    ASSERT_EQ(link.openClient(20s), OpenResult::opened());
    // Indexed by the order of sending, so that the number carried in an answer finds the moment
    // its command left.
    std::vector<MonotonicTime> sentAt;
    for (int n = 0; n < 300; ++n) { // one every 100 ms for 30 s
        link.client().send(frequencySet(n), link.now());
        sentAt.push_back(link.now());
        link.runFor(100ms);
    }
    link.runFor(5s);
    // Has to hold before answers are matched with commands: if a set were missing, the answer
    // count could not be expected to equal the send count.
    ASSERT_EQ(link.radio().received.size(), sentAt.size());
    std::vector<Duration> waits;
    for (std::size_t i = 0; i < link.chunks().size(); ++i) {
        const auto &chunk = link.chunks()[i];
        // Bytes 6 and 7 are read next, so the length is settled first, with an assertion that ends
        // the test rather than reading past the chunk.
        ASSERT_EQ(chunk.size(), 9u);
        // The answer has its high byte first, the reverse of `frequencySet`: 0x01, 0x2B gives 256
        // + 43 = 299, the last command sent.
        const std::size_t n = (std::size_t{chunk[6]} << 8) | chunk[7];
        ASSERT_LT(n, sentAt.size());
        // `chunkTimes` runs parallel to `chunks`: the same index gives an answer and the time it
        // arrived.
        waits.push_back(link.chunkTimes()[i] - sentAt[n]);
    }
    EXPECT_EQ(waits.size(), sentAt.size()) << "every answer, once";
    std::sort(waits.begin(), waits.end());
    const auto ms = [](Duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    // Only printed, not asserted. The limit the test enforces is the one second for the longest
    // wait, which is the last element after the sort.
    const auto over200 =
        std::count_if(waits.begin(), waits.end(), [](Duration d) { return d > 200ms; });
    std::printf("junk resends, 10 %% loss: %zu answers, median %.0f ms, longest %.0f ms, %td over "
                "200 ms, %lld packets rejected\n",
                waits.size(), ms(waits[waits.size() / 2]), ms(waits.back()), over200,
                static_cast<long long>(link.client().statistics(link.now()).packetsRejected));
    EXPECT_LE(waits.back(), 1s);
    EXPECT_GT(link.client().statistics(link.now()).packetsRejected, 0) << "the junk did arrive";
    EXPECT_TRUE(link.client().isOpen());
}

// ---- a radio that is gone -----------------------------------------------------------------

struct KillCase {
    const char *name;
    double loss;
    bool receivesAudio;
};

class KilledRadio : public ::testing::TestWithParam<KillCase> {};

// Checks the report in two ways: against the moment of the kill, with a limit of 2.5 s, and
// against the last datagram heard, where the silence limit must be met exactly. The exact
// comparison is possible because the link runs in virtual time.
TEST_P(KilledRadio, IsReportedWithinTwoAndAHalfSecondsTenTimesOfTen) {
    const auto &c = GetParam();
    Duration longest{};
    Duration shortest = Duration::max();
    for (int seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        auto options = lossy(c.loss, static_cast<std::uint64_t>(seed));
        options.receivesAudio = c.receivesAudio;
        SimulatorLink link(options);
        ASSERT_EQ(link.openClient(20s), OpenResult::opened());
        // Seeds 1 to 10 give 3.137 s to 4.370 s, so that the kill does not fall at the same point
        // of the periodic packets each time.
        link.runFor(3s + seed * 137ms); // mid-session, at a different point of each rhythm
        ASSERT_TRUE(link.client().isOpen());
        const auto killedAt = link.now();
        link.killRadio();
        link.runFor(5s);
        // The time is optional and is dereferenced just below. An empty one means that the end was
        // not reported within the five seconds run after the kill.
        ASSERT_TRUE(link.incomingFinishedAt());
        const auto after = *link.incomingFinishedAt() - killedAt;
        EXPECT_LE(after, 2500ms);
        // Counted from the last datagram taken, which may have come a little before the end
        // or still have been on its way.
        std::optional<MonotonicTime> heard;
        // Silence is judged over the session as a whole, so the latest time of the three streams
        // counts. If control was last heard at 4.000 s and CI-V at 4.003 s, the limit runs from
        // 4.003 s. A stream may be absent or may have heard nothing yet, hence both checks.
        for (const auto which :
             {NetworkStream::control, NetworkStream::civ, NetworkStream::audio}) {
            const auto *stream = link.client().stream(which);
            if (stream && stream->lastHeard() && (!heard || *stream->lastHeard() > *heard))
                heard = stream->lastHeard();
        }
        ASSERT_TRUE(heard);
        EXPECT_EQ(*link.incomingFinishedAt() - *heard, IcomNetworkCore::silenceLimit)
            << "not before the rule says";
        // The extremes over the ten seeds are for the printed line; each seed has already been
        // checked on its own above.
        longest = std::max(longest, after);
        shortest = std::min(shortest, after);
    }
    std::printf("%s: killed radio reported after %.0f to %.0f ms\n", c.name,
                std::chrono::duration<double, std::milli>(shortest).count(),
                std::chrono::duration<double, std::milli>(longest).count());
}

INSTANTIATE_TEST_SUITE_P(Network, KilledRadio,
                         ::testing::Values(KillCase{"civOnly", 0.0, false},
                                           KillCase{"withAudio", 0.0, true},
                                           KillCase{"tenPercentLoss", 0.10, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain test that does not use the parameterised fixture. It guards the opposite mistake: 20 s
// without CI-V is far longer than the 2.5 s in which a dead radio must be reported, yet any
// datagram from the radio has to count as a sign of life.
TEST(KilledRadio, ARadioThatStillSendsIsNotLostHoweverLongItsCIVIsQuiet) {
    SimulatorLink link(lossy(0.10, 3));
    ASSERT_EQ(link.openClient(20s), OpenResult::opened());
    link.runFor(20s); // no CI-V either way, only the streams' idle packets and pings
    EXPECT_TRUE(link.client().isOpen());
    EXPECT_FALSE(link.incomingFinishedAt());
}

// ---- packets no radio would send ----------------------------------------------------------

struct HostileCase {
    const char *name;
    /// The request, given the client's next CI-V sequence number.
    std::function<Bytes(std::uint16_t next)> request;
    // The most datagrams the client may send in reply to this one request.
    std::size_t answersAtMost;
};

// Builds a retransmit request: a 16-byte header with the total length at byte 0 and type 1 at byte
// 4, then two bytes for each number. Four numbers make 24 bytes. An empty list leaves the bare
// header with bytes 6 to 15 zero, which a caller can turn into a request for a single number by
// writing it at byte 6.
Bytes requestFor(const std::vector<std::uint16_t> &numbers) {
    Bytes request(16 + 2 * numbers.size(), 0);
    wire::writeLE32(request, 0, static_cast<std::uint32_t>(request.size()));
    wire::writeLE16(request, 4, 1);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        wire::writeLE16(request, 16 + 2 * i, numbers[i]);
    return request;
}

class HostileRequests : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileRequests, TheAnswerIsBoundedAndCommandsStillArriveAfterwards) {
    SimulatorLink link(lossy(0.0, 5));
    ASSERT_EQ(link.openClient(5s), OpenResult::opened());
    // Gives the client packets it has lately sent, so that a request for the numbers just below
    // `next` is for something real.
    for (int n = 0; n < 20; ++n) {
        link.client().send(frequencySet(n), link.now());
        link.runFor(20ms);
    }
    link.runFor(1s);
    // No virtual time is run between this count and the one after the request, so idle packets and
    // pings that fall due later cannot be mistaken for answers.
    const auto before = link.clientDatagrams();
    const std::uint16_t next = link.client().stream(NetworkStream::civ)->sendSeq();
    link.sendToClient(NetworkStream::civ, GetParam().request(next));
    EXPECT_LE(link.clientDatagrams() - before, GetParam().answersAtMost);

    const auto received = link.radio().received.size();
    // Numbers 100 to 109 differ from the 0 to 19 sent before, so an old command sent again could
    // not pass for one of these.
    for (int n = 100; n < 110; ++n) {
        link.client().send(frequencySet(n), link.now());
        link.runFor(20ms);
    }
    link.runFor(1s);
    ASSERT_EQ(link.radio().received.size(), received + 10) << "each command once, none lost";
    EXPECT_EQ(link.radio().received.back(), frequencySet(109));
    EXPECT_TRUE(link.client().isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Network, HostileRequests,
    ::testing::Values(HostileCase{"eachNumberTwice",
                                  [](std::uint16_t next) {
                                      // The casts keep the arithmetic in 16 bits, as sequence
                                      // numbers wrap: with `next` at 1 these would be 65534 and
                                      // 65535. Four entries name two packets, and the limit of two
                                      // allows one answer for each packet, not for each entry.
                                      const auto a = static_cast<std::uint16_t>(next - 3);
                                      const auto b = static_cast<std::uint16_t>(next - 2);
                                      return requestFor({a, a, b, b});
                                  },
                                  2},
                      HostileCase{"aNumberNeverSent",
                                  [](std::uint16_t next) {
                                      // With no list, the number asked for stands in the header's
                                      // own sequence field. Being 40 ahead of the next one, it
                                      // names a packet that does not exist yet, and the client
                                      // must stay silent.
                                      Bytes single = requestFor({});
                                      wire::writeLE16(single, 6,
                                                      static_cast<std::uint16_t>(next + 40));
                                      return single;
                                  },
                                  0},
                      HostileCase{"tenThousandNumbers",
                                  [](std::uint16_t) {
                                      std::vector<std::uint16_t> numbers;
                                      // Multiples of 7 cut to 16 bits: i = 9362 gives 65534 and i
                                      // = 9363 wraps to 5. As 7 is odd, none of the 10000 numbers
                                      // repeats, so dropping duplicates alone cannot keep the
                                      // reply within 256. The request is 16 + 20000 = 20016 bytes
                                      // long.
                                      for (int i = 0; i < 10000; ++i)
                                          numbers.push_back(static_cast<std::uint16_t>(i * 7));
                                      return requestFor(numbers);
                                  },
                                  256}),
    [](const auto &info) { return std::string(info.param.name); });

struct ForgedCase {
    const char *name;
    NetworkStream stream;
    /// The datagram, given the client's id on that stream and the radio's.
    std::function<Bytes(std::uint32_t client, std::uint32_t radio)> datagram;
};

// Fields are little-endian: length at byte 0, type at 4, sequence at 6, sender's id at 8 and
// receiver's id at 12. `size` must be at least 16, since all five are written whatever its value;
// bytes beyond the header stay zero.
Bytes forgedHeader(std::size_t size, std::uint16_t type, std::uint16_t sequence,
                   std::uint32_t sender, std::uint32_t receiver) {
    Bytes packet(size, 0);
    wire::writeLE32(packet, 0, static_cast<std::uint32_t>(size));
    wire::writeLE16(packet, 4, type);
    wire::writeLE16(packet, 6, sequence);
    wire::writeLE32(packet, 8, sender);
    wire::writeLE32(packet, 12, receiver);
    return packet;
}

/// A CI-V data packet reporting 7.074 MHz, numbered just ahead of what the radio sent.
Bytes forgedFrequency(std::uint32_t sender, std::uint32_t receiver) {
    // The frequency is five bytes of decimal digit pairs, lowest pair first: 00 40 07 07 00 reads
    // backwards as 0007074000 Hz.
    const Bytes civ = {0xFE, 0xFE, 0xE0, 0x94, 0x00, 0x00, 0x40, 0x07, 0x07, 0x00, 0xFD};
    // A 21-byte header goes before the CI-V frame: 21 + 11 = 32 bytes, with the 11 written at byte
    // 17. The sequence number 1 does not survive in these tests, as the loop in `ForgedPackets`
    // writes its own over it.
    Bytes packet = forgedHeader(21 + civ.size(), 0, 1, sender, receiver);
    packet[16] = 0xC1;
    wire::writeLE16(packet, 17, static_cast<std::uint16_t>(civ.size()));
    std::copy(civ.begin(), civ.end(), packet.begin() + 21);
    return packet;
}

// Stands for an id that belongs to neither end of the session. Each case uses it for the sender,
// the receiver or both, so that at least one id in the packet is wrong.
constexpr std::uint32_t madeUp = 0x0BADF00D;

class ForgedPackets : public ::testing::TestWithParam<ForgedCase> {};

TEST_P(ForgedPackets, FromTheRadiosAddressAreDroppedAndCountedAndTheSessionGoesOn) {
    SimulatorLink link(lossy(0.0, 8));
    ASSERT_EQ(link.openClient(5s), OpenResult::opened());
    link.runFor(1s);
    const auto *stream = link.client().stream(GetParam().stream);
    // Read before the forgeries, to show afterwards that none of them replaced the id the client
    // learned from the radio.
    const auto radioId = wire::readLE32(stream->remoteId(), 0);
    const auto before = link.client().statistics(link.now()).packetsRejected;
    const auto chunks = link.chunks().size();
    for (std::uint16_t n = 0; n < 50; ++n) { // numbered all around the radio's own
        Bytes forged = GetParam().datagram(stream->myId(), radioId);
        // Steps of 1337 spread the numbers from 0 to 49 * 1337 = 65513, just short of the 16-bit
        // wrap. Whatever number the stream expects, some forgeries lie behind it and some ahead.
        wire::writeLE16(forged, 6, static_cast<std::uint16_t>(n * 1337));
        link.sendToClient(GetParam().stream, std::move(forged));
    }
    EXPECT_TRUE(link.client().isOpen());
    // Exactly one rejection for each packet, read before more virtual time is run.
    EXPECT_EQ(link.client().statistics(link.now()).packetsRejected - before, 50);
    EXPECT_EQ(wire::readLE32(stream->remoteId(), 0), radioId) << "the radio's id kept";
    // Gives anything wrongly queued the time to come out as a chunk before the count is compared.
    link.runFor(1s);
    EXPECT_EQ(link.chunks().size(), chunks) << "nothing forged reached the session";
    link.client().send(frequencySet(1), link.now());
    link.runFor(1s);
    ASSERT_EQ(link.chunks().size(), chunks + 1) << "the radio's own answer does";
    EXPECT_TRUE(link.client().isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Network, ForgedPackets,
    ::testing::Values(ForgedCase{"disconnectOnControl", NetworkStream::control,
                                 [](std::uint32_t, std::uint32_t) {
                                     return forgedHeader(16, 5, 0, madeUp, madeUp + 1);
                                 }},
                      ForgedCase{"disconnectOnCIVToUs", NetworkStream::civ,
                                 [](std::uint32_t client, std::uint32_t) {
                                     // The receiver is right here and only the sender is wrong, so
                                     // a check of the receiver's id alone would let this
                                     // disconnect through.
                                     return forgedHeader(16, 5, 0, madeUp, client);
                                 }},
                      ForgedCase{"frequencyOnCIV", NetworkStream::civ,
                                 [](std::uint32_t client, std::uint32_t) {
                                     return forgedFrequency(madeUp, client);
                                 }},
                      ForgedCase{"frequencyFromTheRadioToAnotherClient", NetworkStream::civ,
                                 [](std::uint32_t, std::uint32_t radio) {
                                     // The mirror case: the sender is the radio's real id, and
                                     // only the receiver shows that the packet is not for this
                                     // client.
                                     return forgedFrequency(radio, madeUp);
                                 }},
                      ForgedCase{"iAmHereOnCIV", NetworkStream::civ,
                                 [](std::uint32_t client, std::uint32_t) {
                                     return forgedHeader(16, 4, 0, madeUp, client);
                                 }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- one connection after another ---------------------------------------------------------

TEST(ConnectAgain, SixHundredCyclesWithoutAPauseAreNeverRefused) {
    SimulatorLink link(lossy(0.0, 9));
    std::optional<MonotonicTime> lastGoodbye;
    int opened = 0;
    for (int cycle = 0; cycle < 600; ++cycle) {
        if (cycle > 0)
            link.newClient(lastGoodbye);
        const auto result = link.openClient(20s);
        ASSERT_EQ(result, OpenResult::opened()) << "cycle " << cycle;
        ++opened;
        // The next cycle starts with no time run in between. The goodbye time is noted only when
        // one was really said, and is handed to the next client.
        link.client().closeGracefully(link.now());
        if (link.client().hasSaidGoodbye())
            lastGoodbye = link.now();
    }
    EXPECT_EQ(opened, 600);
    // Checked beside the results because a refusal shortly after a goodbye is tried again, and the
    // open can then still succeed. Only the radio's counter shows it.
    EXPECT_EQ(link.server().counters().clientsRefused, 0);
}

TEST(ConnectAgain, AnEarlierSessionThatLingersDoesNotStopTheNextConnect) {
    // Each goodbye is lost: the old control stream goes on numbering and pinging, now to the
    // next client's socket, with the old session's ids.
    auto options = lossy(0.0, 13);
    options.losesGoodbye = true;
    SimulatorLink link(options);
    std::optional<MonotonicTime> lastGoodbye;
    std::int64_t rejected = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        if (cycle > 0)
            link.newClient(lastGoodbye);
        ASSERT_EQ(link.openClient(20s), OpenResult::opened()) << "cycle " << cycle;
        link.runFor(1s);
        ASSERT_TRUE(link.client().isOpen()) << "cycle " << cycle;
        // Added up before the close, since each cycle has a new client with statistics of its own.
        rejected += link.client().statistics(link.now()).packetsRejected;
        link.client().closeGracefully(link.now());
        if (link.client().hasSaidGoodbye())
            lastGoodbye = link.now();
    }
    std::printf("lingering sessions: 20 of 20 connected, %lld of their packets rejected\n",
                static_cast<long long>(rejected));
    EXPECT_GT(rejected, 0) << "the old sessions' packets did reach the new clients";
}

TEST(ConnectAgain, ABusyAnswerJustAfterOurGoodbyeIsTriedOnceMore) {
    // The goodbye is lost: the radio still holds the old session for the hold time.
    SimulatorLink::Options options = lossy(0.0, 11);
    options.hold = 300ms;
    SimulatorLink link(options);
    ASSERT_EQ(link.openClient(5s), OpenResult::opened());
    // No goodbye is ever said here. The new client is merely told that one was sent at this
    // moment, while the radio still holds the old session.
    const auto goodbyeAt = link.now();
    link.newClient(goodbyeAt); // vanishes without its goodbye reaching the radio
    ASSERT_EQ(link.openClient(5s), OpenResult::opened());
    // One refusal together with a successful open shows that the second attempt came after the 300
    // ms hold had passed.
    EXPECT_EQ(link.server().counters().clientsRefused, 1);

    link.newClient(); // no goodbye of ours on record: busy is final
    link.runFor(100ms);
    EXPECT_EQ(link.openClient(5s), OpenResult::failed(TransportError::radioBusy()));
}

} // namespace
} // namespace orvane
