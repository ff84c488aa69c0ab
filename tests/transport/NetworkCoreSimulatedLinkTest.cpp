// The whole link in one process: the client core against the scripted radio over a link that
// loses, duplicates, delays and reorders datagrams both ways, in virtual time. The radio takes
// the CI-V stream in sequence order and asks for every gap; what the client sends must reach it
// exactly once and in order.

#include "SimulatedNetwork.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::LinkConfig;
using testing::SimulatedNetwork;

TEST(NetworkCoreSimulatedLink, EveryCIVMessageArrivesOnceAndInOrder) {
    struct Case {
        double loss;
        std::uint32_t seed;
    };
    const Case cases[] = {{0.00, 11}, {0.00, 12}, {0.05, 21}, {0.05, 22},
                          {0.20, 31}, {0.20, 32}, {0.20, 33}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "loss " << c.loss << ", seed " << c.seed);
        LinkConfig link;
        link.faults.delay = 1ms;
        link.faults.jitter = 39ms; // wide enough that datagrams 20 ms apart overtake one another
        link.faults.loss = c.loss;
        link.faults.duplicate = 0.02;
        link.seed = c.seed;
        IcomNetworkConfig config;
        config.username = "operator";
        config.password = "hunter2";
        SimulatedNetwork net(config, {}, link);
        ASSERT_EQ(net.openClient(30s), OpenResult::opened());

        std::vector<Bytes> sent;
        for (int i = 0; i < 400; ++i) {
            const Bytes message = {0xFE,
                                   0xFE,
                                   0x94,
                                   0xE0,
                                   0x1A,
                                   0x05,
                                   static_cast<std::uint8_t>(i >> 8),
                                   static_cast<std::uint8_t>(i),
                                   0xFD};
            net.client().send(message, net.now());
            sent.push_back(message);
            net.runFor(20ms);
        }
        net.runFor(5s);
        EXPECT_EQ(net.radio().civMessages(), sent);
        EXPECT_TRUE(net.client().isOpen());
        if (c.loss > 0) {
            EXPECT_GT(net.radio().retransmitRequests(), 0) << "the loss was repaired, not absent";
        }
    }
}

} // namespace
} // namespace orvane
