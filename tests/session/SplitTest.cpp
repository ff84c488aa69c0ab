// The VFO, split, RIT and ∆TX operations: their frames, what they set locally, the replies that
// fill the state, and keying on the frequency the radio will transmit on.

#include "SessionFixture.h"

#include <functional>

namespace orvane::testing {
namespace {

using F = RadioStateField;

/// Connected to an IC-7300 that has reported both VFOs: 14.200.000 USB FIL2 selected,
/// 14.205.000 CW FIL1 on the other, split off, RIT and ∆TX off with a 0 Hz offset.
class SplitTest : public SessionTest {
protected:
    // The pushed replies stand in for the poll answers a radio would give. Frequencies are BCD
    // with the lowest digits first: 00 50 20 14 00 is 5,000 + 200,000 + 14,000,000 = 14,205,000
    // Hz. The 0x25 and 0x26 payloads start with 01 for the VFO that is not selected; after it,
    // 0x26 carries mode, data mode and filter.
    ScriptedLink &connectWithVfos() {
        // The controller must be connected before the replies are pushed and before a test
        // operates it, since its VFO operations do nothing while the radio has yet to answer.
        auto &radio = connectAndOpen();
        for (const auto &[command, payload] : std::vector<std::pair<std::uint8_t, Bytes>>{
                 {0x03, {0x00, 0x00, 0x20, 0x14, 0x00}},
                 {0x04, {0x01, 0x02}},
                 {0x1A, {0x06, 0x00, 0x00}},
                 {0x25, {0x01, 0x00, 0x50, 0x20, 0x14, 0x00}},
                 {0x26, {0x01, 0x03, 0x00, 0x01}},
                 {0x0F, {0x00}},
                 {0x21, {0x00, 0x00, 0x00, 0x00}},
                 {0x21, {0x01, 0x00}},
                 {0x21, {0x02, 0x00}},
             })
            radio.push(radioFrame(command, payload));
        // Taken last, so that the frames sent while connecting stay out of the lists the tests
        // compare.
        from = radio.sent.size();
        return radio;
    }

    // Index of the first sent frame that belongs to the test itself. It stays 0 unless
    // connectWithVfos() has run, so tests that connect another way take their own mark.
    std::size_t from = 0;
};

TEST_F(SplitTest, TheRadiosRepliesFillBothVfosSplitAndTheOffset) {
    connectWithVfos();
    const auto &state = controller.state();
    EXPECT_EQ(state.frequency, 14'200'000);
    EXPECT_EQ(state.otherFrequency, 14'205'000);
    EXPECT_EQ(state.otherModeCode, 0x03);
    EXPECT_EQ(state.otherDataMode, 0);
    EXPECT_EQ(state.otherFilter, 1);
    EXPECT_EQ(state.split, false);
    EXPECT_EQ(state.ritOffset, 0);
    EXPECT_EQ(state.ritOn, 0);
    EXPECT_EQ(state.xitOn, 0);
    // None of the pushed replies says whether A or B is selected, so the field stays empty rather
    // than defaulting to A. The selection test below depends on starting from this unknown.
    EXPECT_FALSE(state.selectedVfo) << "the radio has no read for it";
}

// A change made on the radio itself comes as a report to every controller; a damaged one is
// counted and believed in nothing.
TEST_F(SplitTest, ReportsFromTheRadiosFrontPanelUpdateTheStateAndDamagedOnesAreDropped) {
    auto &radio = connectWithVfos();
    radio.push(radioFrame(0x0F, {0x01}, 0x94, 0x00));
    radio.push(radioFrame(0x25, {0x01, 0x00, 0x00, 0x21, 0x14, 0x00}, 0x94, 0x00));
    // An offset is two BCD bytes, lowest digits first, and then a sign byte: 00 05 is 500 and the
    // 01 after it makes that -500.
    radio.push(radioFrame(0x21, {0x00, 0x00, 0x05, 0x01}, 0x94, 0x00));
    EXPECT_EQ(controller.state().split, true);
    EXPECT_EQ(controller.state().otherFrequency, 14'210'000);
    EXPECT_EQ(controller.state().ritOffset, -500);
    // Compared as a difference, so the test does not depend on how many damaged frames were
    // counted before.
    const auto damaged = controller.damagedFrames();
    radio.push(radioFrame(0x25, {0x01, 0x00, 0x00, 0x21, 0x14}, 0x94, 0x00)); // a byte lost
    // The sign byte may be 00 or 01. With 07 the whole reply is dropped, so the offset keeps its
    // -500 instead of turning into +500.
    radio.push(radioFrame(0x21, {0x00, 0x00, 0x05, 0x07}));                   // no sign
    EXPECT_EQ(controller.damagedFrames(), damaged + 2);
    EXPECT_EQ(controller.state().otherFrequency, 14'210'000);
    EXPECT_EQ(controller.state().ritOffset, -500);
    // Split is on by now, so the other VFO's 14.210.000 is what would be keyed. The -500 Hz offset
    // is left out because ∆TX is still off.
    EXPECT_EQ(transmitFrequency(controller.state()), 14'210'000);
}

// One operation with both of its effects: the frames it puts on the link and the state it leaves
// behind without a reply from the radio.
struct OperationCase {
    const char *name;
    std::function<void(RadioController &)> operate;
    std::vector<Bytes> sent; // command and payload of each frame
    // Evaluated before the clock moves, so it may test nothing that depends on the command flush
    // or on an answer.
    std::function<bool(const RadioState &)> holds;
};

class SplitOperation : public SplitTest, public ::testing::WithParamInterface<OperationCase> {};

// The order matters: the state is checked right after the call, which proves that it was set
// locally. The frames are compared after the flush delay, because a queued command is not on the
// link until then.
TEST_P(SplitOperation, SendsItsFramesAndShowsTheResultAtOnce) {
    auto &radio = connectWithVfos();
    GetParam().operate(controller);
    EXPECT_TRUE(GetParam().holds(controller.state()));
    clock.advance(CommandQueue::flushDelay);
    EXPECT_EQ(commandsSent(radio, from), GetParam().sent);
}

// Every case starts from the state of connectWithVfos(). Values out of range are held to the limit
// both locally and in the frame: 100 MHz becomes 74.8 MHz, sent as 00 00 80 74 00, and an offset
// of 12,000 becomes 9,999, sent as 99 99 00. The mode cases end in 01 because that is the filter
// the other VFO reported; RTTY turns the requested data mode 1 into 0.
INSTANTIATE_TEST_SUITE_P(
    SplitTest, SplitOperation,
    ::testing::Values(
        OperationCase{"splitOn",
                      [](auto &c) { c.setSplit(true); },
                      {{0x0F, 0x01}},
                      [](const RadioState &s) { return s.split == true; }},
        OperationCase{"otherFrequency",
                      [](auto &c) { c.setOtherFrequency(14'210'500); },
                      {{0x25, 0x01, 0x00, 0x05, 0x21, 0x14, 0x00}},
                      [](const RadioState &s) { return s.otherFrequency == 14'210'500; }},
        OperationCase{"otherFrequencyHeldToTheModel",
                      [](auto &c) { c.setOtherFrequency(100'000'000); },
                      {{0x25, 0x01, 0x00, 0x00, 0x80, 0x74, 0x00}},
                      [](const RadioState &s) { return s.otherFrequency == 74'800'000; }},
        OperationCase{
            "otherModeKeepsItsFilter",
            [](auto &c) { c.setOtherMode(OperatingMode::usb, 1); },
            {{0x26, 0x01, 0x01, 0x01, 0x01}},
            [](const RadioState &s) { return s.otherModeCode == 0x01 && s.otherDataMode == 1; }},
        OperationCase{
            "otherModeWithoutComputerAudioTurnsDataOff",
            [](auto &c) { c.setOtherMode(OperatingMode::rtty, 1); },
            {{0x26, 0x01, 0x04, 0x00, 0x01}},
            [](const RadioState &s) { return s.otherModeCode == 0x04 && s.otherDataMode == 0; }},
        OperationCase{"ritOn",
                      [](auto &c) { c.setRit(true); },
                      {{0x21, 0x01, 0x01}},
                      [](const RadioState &s) { return s.ritOn == 1; }},
        OperationCase{"xitOn",
                      [](auto &c) { c.setXit(true); },
                      {{0x21, 0x02, 0x01}},
                      [](const RadioState &s) { return s.xitOn == 1; }},
        OperationCase{"negativeOffset",
                      [](auto &c) { c.setRitOffset(-1'250); },
                      {{0x21, 0x00, 0x50, 0x12, 0x01}},
                      [](const RadioState &s) { return s.ritOffset == -1'250; }},
        OperationCase{"offsetHeldToNineThousandNineHundredNinetyNine",
                      [](auto &c) { c.setRitOffset(12'000); },
                      {{0x21, 0x00, 0x99, 0x99, 0x00}},
                      [](const RadioState &s) { return s.ritOffset == 9'999; }},
        OperationCase{"offsetHeldBelow",
                      [](auto &c) { c.setRitOffset(-20'000); },
                      {{0x21, 0x00, 0x99, 0x99, 0x01}},
                      [](const RadioState &s) { return s.ritOffset == -9'999; }},
        OperationCase{"clearOffset",
                      [](auto &c) {
                          // Clearing does not replace the change before it: the 700 goes out as 00
                          // 07 00 and the zero follows as a frame of its own.
                          c.setRitOffset(700);
                          c.clearRitOffset();
                      },
                      {{0x21, 0x00, 0x00, 0x07, 0x00}, {0x21, 0x00, 0x00, 0x00, 0x00}},
                      [](const RadioState &s) { return s.ritOffset == 0; }},
        OperationCase{"equalize",
                      [](auto &c) { c.equalizeVfos(); },
                      {{0x07, 0xA0}},
                      [](const RadioState &s) {
                          // The other VFO takes over frequency, mode, filter and data mode from
                          // the selected one, which keeps its own. Before the call it held
                          // 14.205.000 in mode 03 with filter 1.
                          return s.otherFrequency == 14'200'000 && s.otherModeCode == 0x01 &&
                                 s.otherFilter == 2 && s.otherDataMode == 0 &&
                                 s.frequency == 14'200'000;
                      }},
        OperationCase{"swap",
                      [](auto &c) { c.swapVfos(); },
                      {{0x07, 0xB0}},
                      [](const RadioState &s) {
                          // Mode and filter must travel with the frequency: 03 with filter 1 comes
                          // over with 14.205.000, and 01 with filter 2 leaves with 14.200.000.
                          return s.frequency == 14'205'000 && s.modeCode == 0x03 && s.filter == 1 &&
                                 s.otherFrequency == 14'200'000 && s.otherModeCode == 0x01 &&
                                 s.otherFilter == 2;
                      }},
        OperationCase{"twoSwapsBothGo",
                      [](auto &c) {
                          // A swap is a toggle, so two equal frames must not be merged into one.
                          // If they were, the radio would end up exchanged while the local state
                          // was back where it began.
                          c.swapVfos();
                          c.swapVfos();
                      },
                      {{0x07, 0xB0}, {0x07, 0xB0}},
                      [](const RadioState &s) {
                          return s.frequency == 14'200'000 && s.otherFrequency == 14'205'000;
                      }},
        OperationCase{"receiverRefusedOnAModelWithOne",
                      [](auto &c) { EXPECT_FALSE(c.selectReceiver(Receiver::sub)); },
                      {},
                      [](const RadioState &s) { return !s.selectedReceiver; }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SplitTest, SelectingAVfoExchangesWhatTheStateShowsOnceTheSelectionIsKnown) {
    auto &radio = connectWithVfos();
    // Unknown before: the radio may already have been on B, so it is asked what it shows.
    controller.selectVfo(Vfo::b);
    // The selection is recorded at once although the frequencies have not moved. From here on it
    // counts as known, which is what lets the next selection trade the VFOs locally.
    EXPECT_EQ(controller.state().selectedVfo, 1);
    EXPECT_EQ(controller.state().frequency, 14'200'000);
    // The list is built by hand because commandsSent() would leave out 03, 04 and 1A 06 as poll
    // requests, and those reads are the point here. The clock has not moved, so they went out
    // without waiting for the flush.
    std::vector<Bytes> sent;
    for (auto i = from; i < radio.sent.size(); ++i) {
        Bytes bytes{radio.sent[i].frame.command};
        bytes.insert(bytes.end(), radio.sent[i].frame.payload.begin(),
                     radio.sent[i].frame.payload.end());
        sent.push_back(bytes);
    }
    // The selection has to come before the reads, so that their answers describe the VFO just
    // selected.
    EXPECT_EQ(sent, (std::vector<Bytes>{
                        {0x07, 0x01}, {0x03}, {0x04}, {0x1A, 0x06}, {0x25, 0x01}, {0x26, 0x01}}));
    radio.push(radioFrame(0x03, {0x00, 0x50, 0x20, 0x14, 0x00}));
    radio.push(radioFrame(0x25, {0x01, 0x00, 0x00, 0x20, 0x14, 0x00}));
    EXPECT_EQ(controller.state().frequency, 14'205'000) << "the answers to those reads apply";
    EXPECT_EQ(controller.state().otherFrequency, 14'200'000);

    // Known now: back to A trades the two VFOs locally, and a stale reply cannot undo it.
    const auto before = radio.sent.size();
    controller.selectVfo(Vfo::a);
    EXPECT_EQ(controller.state().selectedVfo, 0);
    EXPECT_EQ(controller.state().frequency, 14'200'000);
    EXPECT_EQ(controller.state().otherFrequency, 14'205'000);
    // The reads 25 01 and 26 01 are not among the requests commandsSent() leaves out, so this also
    // shows that a known selection does not ask for the other VFO again.
    EXPECT_EQ(commandsSent(radio, before), (std::vector<Bytes>{{0x07, 0x00}}));
    // Half a second later a reply still carrying B's 14.205.000 arrives. It must be ignored, or
    // the display would jump back to the VFO just left.
    clock.advance(500ms);
    radio.push(radioFrame(0x03, {0x00, 0x50, 0x20, 0x14, 0x00}));
    EXPECT_EQ(controller.state().frequency, 14'200'000);

    // The VFO already selected: sent again, nothing moves.
    controller.selectVfo(Vfo::a);
    // Trading the VFOs on a repeated selection would show 14.205.000 here, although the radio had
    // stayed on A.
    EXPECT_EQ(controller.state().frequency, 14'200'000);
    EXPECT_EQ(commandsSent(radio, before), (std::vector<Bytes>{{0x07, 0x00}, {0x07, 0x00}}));
}

// Here the radio has reported the selected frequency and nothing about the other VFO. The exchange
// moves the unknown across as well: 14.200.000 goes to the other side and the selected frequency
// becomes empty until it is read.
TEST_F(SplitTest, AnExchangeWithTheOtherVfoUnknownAsksWhatBothHold) {
    auto &radio = connectAndOpen();
    radio.push(radioFrame(0x03, {0x00, 0x00, 0x20, 0x14, 0x00}));
    const auto before = radio.sent.size();
    controller.swapVfos();
    EXPECT_EQ(controller.state().otherFrequency, 14'200'000);
    EXPECT_FALSE(controller.state().frequency);
    std::vector<std::uint8_t> commands;
    for (auto i = before; i < radio.sent.size(); ++i)
        commands.push_back(radio.sent[i].frame.command);
    // The exchange comes first and the reads after it, so that the answers describe the VFOs as
    // they stand afterwards.
    EXPECT_EQ(commands, (std::vector<std::uint8_t>{0x07, 0x03, 0x04, 0x1A, 0x25, 0x26}));
    radio.push(radioFrame(0x03, {0x00, 0x00, 0x10, 0x07, 0x00}));
    EXPECT_EQ(controller.state().frequency, 7'100'000) << "the answer is not held off";
    // The other VFO's 14.200.000 was set by the exchange and is protected from replies for a
    // while, so this 7.100.000 is ignored. The selected frequency was empty, with no local value
    // to protect, and took its answer at once.
    radio.push(radioFrame(0x25, {0x01, 0x00, 0x00, 0x10, 0x07, 0x00}));
    EXPECT_EQ(controller.state().otherFrequency, 14'200'000) << "a stale one is";
}

TEST_F(SplitTest, TheIc7760SelectsItsSubReceiverAndAsksWhatItsVfosHold) {
    // Model and address must be set before connecting: the controller is given the settings then,
    // and keepAlive() answers from the address they hold.
    settings.setRigModel(RadioModel::ic7760);
    settings.setCivAddress(0xB2);
    auto &radio = connectAndOpen();
    // Gives the main receiver a known selection, so that the empty value expected further down
    // shows it was cleared and not merely never set.
    controller.selectVfo(Vfo::a);
    const auto before = radio.sent.size();
    EXPECT_TRUE(controller.selectReceiver(Receiver::sub));
    EXPECT_EQ(controller.state().selectedReceiver, 1);
    EXPECT_FALSE(controller.state().selectedVfo) << "the sub receiver's own selection is unknown";
    std::vector<std::uint8_t> commands;
    for (auto i = before; i < radio.sent.size(); ++i)
        commands.push_back(radio.sent[i].frame.command);
    EXPECT_EQ(commands, (std::vector<std::uint8_t>{0x07, 0x03, 0x04, 0x1A, 0x25, 0x26}));
    // The loop above compares command bytes alone; the payload D1 is what makes this 07 a choice
    // of the sub receiver and not of a VFO.
    EXPECT_EQ(radio.sent[before].frame.payload, Bytes{0xD1});
}

TEST_F(SplitTest, NothingIsSentOrSetBeforeTheRadioAnswers) {
    auto &radio = connectAndOpenUnanswered();
    const auto before = radio.sent.size();
    // A copy, taken so that the state after all the calls can be compared with the state before
    // them.
    const RadioState state = controller.state();
    controller.selectVfo(Vfo::b);
    controller.equalizeVfos();
    controller.swapVfos();
    controller.setSplit(true);
    controller.setOtherFrequency(7'100'000);
    controller.setOtherMode(OperatingMode::lsb, 0);
    controller.setRit(true);
    controller.setXit(true);
    controller.setRitOffset(100);
    controller.clearRitOffset();
    // Even the main receiver is refused before the radio has answered, so the result reports
    // whether the selection was made at all.
    EXPECT_FALSE(controller.selectReceiver(Receiver::main));
    // Without this wait a command left in the queue would go unnoticed.
    clock.advance(CommandQueue::flushDelay);
    EXPECT_EQ(commandsSent(radio, before), std::vector<Bytes>{});
    EXPECT_EQ(controller.state(), state);
}

// Keying follows the frequency that will go on the air: split's other VFO, moved by ∆TX.
struct BandCase {
    const char *name;
    // Pushed in order after the replies of connectWithVfos(), so a case lists just what differs
    // from that state.
    std::vector<std::pair<std::uint8_t, Bytes>> reports;
    std::optional<QString> issue; // none: the key goes out
};

class SplitKeying : public SplitTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(SplitKeying, TheTransmitBandCheckUsesTheFrequencyThatWouldBeKeyed) {
    auto &radio = connectWithVfos();
    // Receiving audio is brought up first, answering what the controller has asked for so far. The
    // checks on the lists let the test go on when no request is pending.
    if (!audio.permissions.empty())
        audio.answerPermission(true);
    if (!audio.captures.empty())
        audio.completeCapture();
    audio.completePlayer();
    for (const auto &[command, payload] : GetParam().reports)
        radio.push(radioFrame(command, payload));
    const auto before = radio.sent.size();
    controller.startTransmit();
    // The guards let one test body serve the cases that key and those that are refused.
    if (!audio.permissions.empty())
        audio.answerPermission(true);
    if (!audio.transmits.empty())
        audio.completeTransmit();
    EXPECT_EQ(controller.transmitIssue(), GetParam().issue);
    // Frames with 1C 00 include the poll loop's read and the unkey as well; a final 01 is what
    // marks a key.
    const auto keys = radio.sentWith(0x1C, 0x00);
    const bool keyed = std::any_of(keys.begin(), keys.end(), [&](const auto &sent) {
        return sent.frame.payload == Bytes{0x00, 0x01};
    });
    // Checked in both directions: an issue means that nothing was keyed, and no issue means that
    // the key did go out.
    EXPECT_EQ(keyed, !GetParam().issue);
    EXPECT_GT(radio.sent.size(), before);
}

// The other VFO starts in CW, so the split cases about frequency first report it in USB; the last
// case leaves it in CW and is refused for the mode although 14.205.000 is in the band. In the ∆TX
// case 14.350.000 plus 1,000 Hz gives 14.351.000, just past the edge. The same 14.500.000 that is
// refused with split on does no harm with split off.
INSTANTIATE_TEST_SUITE_P(
    SplitTest, SplitKeying,
    ::testing::Values(
        BandCase{"selectedVfoInBand", {}, std::nullopt},
        BandCase{"splitOnOtherVfoInBand",
                 {{0x0F, {0x01}}, {0x26, {0x01, 0x01, 0x00, 0x01}}},
                 std::nullopt},
        BandCase{"splitOnOtherVfoOutOfBand",
                 {{0x0F, {0x01}},
                  {0x26, {0x01, 0x01, 0x00, 0x01}},
                  {0x25, {0x01, 0x00, 0x00, 0x50, 0x14, 0x00}}},
                 QStringLiteral("14.500.000 MHz is outside the IC-7300's transmit bands. Tune the "
                                "transmit frequency into a band before transmitting.")},
        // Out of band on the selected VFO is the radio's to refuse, as without split.
        BandCase{"selectedVfoOutOfBandIsLeftToTheRadio",
                 {{0x03, {0x00, 0x00, 0x00, 0x09, 0x00}}},
                 std::nullopt},
        BandCase{"splitOffOtherVfoOutOfBandDoesNotMatter",
                 {{0x25, {0x01, 0x00, 0x00, 0x50, 0x14, 0x00}}},
                 std::nullopt},
        BandCase{"xitMovesTheKeyOutOfTheBand",
                 {{0x03, {0x00, 0x00, 0x35, 0x14, 0x00}},
                  {0x21, {0x00, 0x00, 0x10, 0x00}},
                  {0x21, {0x02, 0x01}}},
                 QStringLiteral("14.351.000 MHz is outside the IC-7300's transmit bands. Tune the "
                                "transmit frequency into a band before transmitting.")},
        BandCase{"splitOnOtherVfoInCw",
                 {{0x0F, {0x01}}},
                 QStringLiteral("Select LSB, USB, AM, or FM before transmitting computer audio.")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SplitTest, KeyingWithSplitSwitchesTheOtherVfosDataModeAndRestoresIt) {
    auto &radio = connectWithVfos();
    if (!audio.permissions.empty())
        audio.answerPermission(true);
    if (!audio.captures.empty())
        audio.completeCapture();
    audio.completePlayer();
    radio.push(radioFrame(0x0F, {0x01}));
    // Puts the other VFO in USB with its data mode off. In the CW it starts with, the key would be
    // refused.
    radio.push(radioFrame(0x26, {0x01, 0x01, 0x00, 0x01}));
    const auto before = radio.sent.size();
    controller.startTransmit();
    audio.answerPermission(true);
    audio.completeTransmit();
    // Lets the queue drain while still keyed, so that the key and the unkey are both on the link
    // to be compared.
    clock.advance(CommandQueue::flushDelay);
    controller.stopTransmit();
    clock.advance(CommandQueue::flushDelay);
    // The data mode is on before the key goes out and is restored after the unkey. Both 0x26
    // frames start with 01, so the VFO that transmits is changed and the one receiving is left
    // alone; mode 01 and filter 1 stay as they were.
    EXPECT_EQ(commandsSent(radio, before), (std::vector<Bytes>{{0x26, 0x01, 0x01, 0x01, 0x01},
                                                               {0x1C, 0x00, 0x01},
                                                               {0x1C, 0x00, 0x00},
                                                               {0x26, 0x01, 0x01, 0x00, 0x01}}));
}

} // namespace
} // namespace orvane::testing
