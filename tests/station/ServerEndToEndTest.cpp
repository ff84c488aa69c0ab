// The station server end to end on loopback: Orvane's network transport against orvane-server's
// core in front of the simulator's pseudo-terminal, as a laptop reaches a radio on USB at the
// station.

#include "ServerRig.h"

namespace orvane::server::testing {
namespace {

// Sets the frequency, reads it back over the network and then looks into the simulator itself, so
// that an answer made up on the way could not pass.
TEST_F(ServerEndToEnd, ALaptopTunesTheRadioOnUsbAndReadsItBack) {
    Laptop laptop(port(), "alice", "alice's pass");
    ASSERT_TRUE(laptop.opens());
    EXPECT_EQ(server->holder(), "alice");
    EXPECT_TRUE(loggedLine("login accepted: alice from 127.0.0.1 (may transmit)"));
    const Bytes at7074{0x00, 0x40, 0x07, 0x07, 0x00}; // 7.074 MHz, BCD from the lowest digit
    const auto set = laptop.ask(0x05, at7074);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->command, 0xFB);
    const auto read = laptop.ask(0x03);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->payload, at7074);
    EXPECT_EQ(simulator->snapshot().state.frequency, 7'074'000);
    // A CI-V line repeats to the sender what it sends. Such an echo would be a frame addressed to
    // the radio, so none may be among the laptop's frames.
    EXPECT_TRUE(std::none_of(laptop.frames.begin(), laptop.frames.end(), [](const CIVFrame &f) {
        return f.to == radioAddress;
    })) << "the USB line's echoes stay at the station";
}

// Walks the throttle through its rules: 200 ms after the first failure, 400 ms after the second, a
// block of 1 s at the third. A try made too soon is refused even with the right password and is
// not counted, so the fourth row is the third failure. Failures under different names add up,
// because they come from one address.
TEST_F(ServerEndToEnd, RefusalsAreThrottledThenBlockedAndASecondClientIsRefused) {
    // Each try from this one address in turn: who logs in, how long after the one before on the
    // throttle's clock (moved by hand, so that the time a login takes never counts), whether it
    // gets in, and what the log says of it.
    struct Try {
        const char *user;
        const char *password;
        Duration after;
        bool opens;
        const char *logged;
    };
    const Try tries[] = {
        {"alice", "alice's Pass", 0ms, false, "wrong password for alice from 127.0.0.1"},
        {"mallory", "alice's pass", 250ms, false, "unknown user mallory from 127.0.0.1"},
        {"alice", "alice's pass", 0ms, false, "tries again too soon"}, // waits 400 ms
        {"alice", "wrong", 450ms, false, "wrong password for alice"},  // the third: blocked
        {"alice", "alice's pass", 0ms, false, "is blocked after repeated failures"},
        {"alice", "alice's pass", 1100ms, true, "login accepted: alice"},
    };
    for (const auto &attempt : tries) {
        // Moves only the throttle's clock. The last row's 1100 ms passes the 1 s block without the
        // test waiting for it.
        throttleClock.advance(attempt.after);
        // Cleared for each try, so that a line logged for an earlier one cannot satisfy the check
        // below.
        logged.clear();
        Laptop laptop(port(), attempt.user, attempt.password);
        const auto result = laptop.open();
        ASSERT_TRUE(result) << attempt.logged;
        EXPECT_EQ(result->isOpened(), attempt.opens) << attempt.logged;
        if (!attempt.opens) {
            ASSERT_TRUE(result->error()) << attempt.logged;
            EXPECT_NE(result->error()->description().find("rejected the username or password"),
                      std::string::npos)
                << attempt.logged << ": the protocol's own refusal, not a silence";
        }
        EXPECT_TRUE(loggedLine(attempt.logged)) << attempt.logged;
        if (attempt.opens) {
            EXPECT_EQ(server->holder(), "alice");
            // Bob's password is right and the first laptop is still connected, so the refusal can
            // only come from the radio being taken.
            Laptop second(port(), "bob", "bob's pass");
            EXPECT_FALSE(second.opens()) << "one client in control";
            EXPECT_TRUE(loggedLine("the radio is in use"));
            EXPECT_EQ(server->holder(), "alice");
        }
    }
}

// Bob's account lacks the right to transmit. The server has to answer the key command with FA,
// which ends the laptop's wait at once, and must keep the command from the radio.
TEST_F(ServerEndToEnd, AUserWhoMayNotTransmitCannotKeyTheRadio) {
    Laptop laptop(port(), "bob", "bob's pass");
    ASSERT_TRUE(laptop.opens());
    const auto answer = laptop.ask(0x1C, {0x00, 0x01});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, 0xFA) << "the radio's own NG";
    // Gives a key command that slipped through time to reach the simulator before its state is
    // read.
    spinFor(100ms);
    EXPECT_FALSE(transmitting());
    EXPECT_TRUE(loggedLine("refused to key the radio"));
    EXPECT_TRUE(laptop.ask(0x03)) << "the rest still works";
}

// Follows a lost client through the hold of 1 s: the place stays taken at first, then the radio is
// unkeyed and the holder's name becomes empty, and only then does a new login succeed.
TEST_F(ServerEndToEnd, AClientKilledWhileKeyedIsUnkeyedAndTheNextOneGetsTheRadio) {
    auto laptop = std::make_unique<Laptop>(port(), "alice", "alice's pass");
    ASSERT_TRUE(laptop->opens());
    const auto keyed = laptop->ask(0x1C, {0x00, 0x01});
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->command, 0xFB);
    ASSERT_TRUE(spinUntil([&] { return transmitting(); }, 2s));
    laptop.reset(); // gone without a goodbye, as a killed program or a lost link
    // Tried straight after the loss, inside the hold. Even the same user with the right password
    // has to wait.
    Laptop meanwhile(port(), "alice", "alice's pass");
    EXPECT_FALSE(meanwhile.opens()) << "held for the vanished client";
    ASSERT_TRUE(spinUntil([&] { return !transmitting(); }, 3s)) << "unkeyed after the hold";
    EXPECT_TRUE(loggedLine("unkeyed the radio"));
    EXPECT_TRUE(loggedLine("fell silent"));
    EXPECT_EQ(server->holder(), "");
    Laptop next(port(), "alice", "alice's pass");
    ASSERT_TRUE(next.opens());
    EXPECT_TRUE(next.ask(0x03));
}

// Gives the server room for two clients, so that a second login becomes a listener where the plain
// fixture refuses it.
class ServerWithListeners : public ServerEndToEnd {
protected:
    void configure(ServerConfig &config) override { config.clients = 2; }
};

TEST_F(ServerWithListeners, ASecondClientListensAndTheControllersGoingStillUnkeysTheRadio) {
    auto alice = std::make_unique<Laptop>(port(), "alice", "alice's pass");
    ASSERT_TRUE(alice->opens());
    Laptop bob(port(), "bob", "bob's pass");
    ASSERT_TRUE(bob.opens()) << "a listener's place";
    EXPECT_EQ(server->holder(), "alice");

    const Bytes at7074{0x00, 0x40, 0x07, 0x07, 0x00};
    ASSERT_TRUE(alice->ask(0x05, at7074));
    const auto read = alice->ask(0x03);
    ASSERT_TRUE(read);
    // Bob's copy of the answer travels on his own connection and may arrive after Alice's, hence
    // the wait.
    EXPECT_TRUE(spinUntil([&] {
        return std::any_of(bob.frames.begin(), bob.frames.end(), [&](const CIVFrame &f) {
            return f.from == radioAddress && f.command == 0x03 && f.payload == at7074;
        });
    })) << "the listener hears the radio's answers";
    // The bytes read from the last to the first give 0014100000, so this asks for 14.1 MHz. The
    // radio must still be on 7.074 MHz after the pause.
    bob.transport->send(encodeFrame(radioAddress, 0x05, Bytes{0x00, 0x00, 0x10, 0x14, 0x00}));
    spinFor(200ms);
    EXPECT_EQ(simulator->snapshot().state.frequency, 7'074'000) << "a listener does not tune";

    ASSERT_EQ(alice->ask(0x1C, {0x00, 0x01})->command, 0xFB);
    ASSERT_TRUE(spinUntil([&] { return transmitting(); }, 2s));
    alice.reset(); // vanishes while keyed; the listener stays
    // A listener who is still connected must not keep the lost controller's transmission going.
    ASSERT_TRUE(spinUntil([&] { return !transmitting(); }, 3s)) << "unkeyed after the hold";
    EXPECT_TRUE(loggedLine("unkeyed the radio"));
    bob.transport->send(encodeFrame(radioAddress, 0x03)); // keeps the listener alive
    // Control does not pass to the listener left behind: the newcomer gets it, while Bob keeps his
    // place.
    Laptop next(port(), "alice", "alice's pass");
    ASSERT_TRUE(next.opens()) << "a new controller";
    EXPECT_EQ(server->holder(), "alice");
}

// Both laptops log in as a user who may transmit, so the refusals below come from being a listener
// and not from the account.
TEST_F(ServerWithListeners, AListenersOwnReadsAreAnsweredToItAndItCannotChangeTheRadio) {
    Laptop alice(port(), "alice", "alice's pass");
    ASSERT_TRUE(alice.opens());
    Laptop bob(port(), "alice", "alice's pass"); // may transmit, but listens
    ASSERT_TRUE(bob.opens()) << "a listener's place";
    const Bytes at7074{0x00, 0x40, 0x07, 0x07, 0x00};
    ASSERT_EQ(alice.ask(0x05, at7074)->command, 0xFB);

    // Marks where Alice's frames end now, so that the later check covers just what arrives during
    // Bob's reads.
    const auto aliceHeard = alice.frames.size();
    const auto read = bob.ask(0x03);
    ASSERT_TRUE(read) << "its poll loop gets its answers";
    EXPECT_EQ(read->to, controllerAddress);
    EXPECT_EQ(read->payload, at7074);
    // 1C 00 without a data byte is a read. The answer repeats the 00 and adds the state, 00 for
    // receiving.
    const auto transmitting = bob.ask(0x1C, {0x00});
    ASSERT_TRUE(transmitting);
    EXPECT_EQ(transmitting->payload, (Bytes{0x00, 0x00}));
    // Leaves time for a stray copy of Bob's answers to reach Alice; checking at once could miss
    // it.
    spinFor(100ms);
    EXPECT_TRUE(std::none_of(
        alice.frames.begin() + static_cast<std::ptrdiff_t>(aliceHeard), alice.frames.end(),
        [](const CIVFrame &f) { return f.command == 0x03 || f.command == 0x1C; }))
        << "the listener's answers are its alone";

    struct Change {
        const char *name;
        std::uint8_t command;
        Bytes payload;
    };
    // Each of these is a set, for which ask also accepts FB or FA, so a refusal comes back as an
    // answer rather than a timeout.
    for (const auto &change :
         {Change{"tune", 0x05, {0x00, 0x00, 0x10, 0x14, 0x00}}, Change{"mode", 0x06, {0x03, 0x01}},
          Change{"key", 0x1C, {0x00, 0x01}}}) {
        const auto answer = bob.ask(change.command, change.payload);
        ASSERT_TRUE(answer) << change.name;
        EXPECT_EQ(answer->command, 0xFA) << change.name << ": the radio's own NG";
    }
    // Waits before reading the simulator, so that a change passed on despite the FA would show.
    spinFor(100ms);
    const auto radio = simulator->snapshot().state;
    EXPECT_EQ(radio.frequency, 7'074'000) << "the operator in control keeps the radio";
    EXPECT_FALSE(radio.isTransmitting);
    EXPECT_EQ(alice.ask(0x03)->payload, at7074) << "the holder's line still works";
}

} // namespace
} // namespace orvane::server::testing
