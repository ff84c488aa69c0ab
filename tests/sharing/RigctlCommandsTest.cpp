// The line protocol against a recorded radio: what each command answers in the plain and the
// extended forms, what it asks of the radio, and the refusals.

#include "sharing/RigctlCommands.h"
#include "sharing/RigctlValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

/// A radio that records the operations asked of it, as text, and applies the simple ones.
class RecordingRadio : public RigctlRadio {
public:
    RecordingRadio() {
        values.frequency = 14'074'000;
        values.modeCode = code(OperatingMode::usb);
        values.dataMode = 0;
        values.filter = 1;
        values.filterWidthIndex = 28; // 2.4 kHz
        values.powerLevel = 128;
        values.afGain = 0;
        values.rfGain = 255;
        values.sMeter = 120;
        values.swrMeter = 80;
        values.alcMeter = 60;
        values.powerMeter = 213;
        values.preamp = 1;
        values.attenuator = 0;
        values.agc = 2;
        values.split = false;
    }

    bool isConnected() const override { return connected; }
    RadioModel model() const override { return RadioModel::ic7300; }
    const RadioState &state() const override { return values; }
    bool isKeyed() const override { return keyed; }
    void setFrequency(std::int64_t hertz) override { log("frequency " + std::to_string(hertz)); }
    void setMode(OperatingMode mode) override {
        log("mode " + std::string(label(mode)));
        values.modeCode = code(mode);
    }
    void setDataMode(std::int64_t value) override {
        log("data " + std::to_string(value));
        values.dataMode = value;
    }
    void setFilter(std::int64_t filter) override { log("filter " + std::to_string(filter)); }
    void setFilterWidth(std::int64_t index) override { log("width " + std::to_string(index)); }
    /// Logged as the field and the sub-command the level reaches the radio with.
    void setLevel(RadioLevel level, std::int64_t value) override {
        const auto code = levelCode(level);
        log("level " + std::to_string(static_cast<int>(code.field)) + " " +
            std::to_string(code.subCommand) + " " + std::to_string(value));
    }
    void setPreamp(std::int64_t value) override { log("preamp " + std::to_string(value)); }
    void setAGC(std::int64_t value) override { log("agc " + std::to_string(value)); }
    void setAttenuator(std::int64_t db) override { log("att " + std::to_string(db)); }
    KeyAnswer key() override {
        log("key");
        keyed = keyAnswer != KeyAnswer::refused;
        return keyAnswer;
    }
    void unkey() override {
        log("unkey");
        keyed = false;
    }

    void log(const std::string &entry) { asked.push_back(entry); }

    RadioState values;
    bool connected = true;
    bool keyed = false;
    KeyAnswer keyAnswer = KeyAnswer::accepted;
    std::vector<std::string> asked;
};

struct Case {
    const char *name;
    const char *line;
    const char *answer;
    std::vector<std::string> asked;
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.line;
}

class RigctlAnswers : public ::testing::TestWithParam<Case> {};

TEST_P(RigctlAnswers, AnswerAndOperations) {
    RecordingRadio radio;
    const auto reply = answerRigctl(GetParam().line, radio);
    EXPECT_EQ(reply.text, GetParam().answer);
    EXPECT_EQ(radio.asked, GetParam().asked);
    EXPECT_FALSE(reply.closes);
}

using Asked = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Commands, RigctlAnswers,
    ::testing::Values(
        Case{"getFrequency", "f", "14074000\n", {}},
        Case{"getFrequencyLong", "\\get_freq", "14074000\n", {}},
        Case{"setFrequency", "F 7074000", "RPRT 0\n", {"frequency 7074000"}},
        Case{"setFrequencyWithFraction", "F 7074000.000000", "RPRT 0\n", {"frequency 7074000"}},
        // Outside the model's range (an IC-7300: 30 kHz to 74.8 MHz) the radio would refuse.
        Case{"setFrequencyOutOfRange", "F 999999999", "RPRT -9\n", {}},
        Case{"setFrequencyAtTheTopEdge", "F 74800000", "RPRT 0\n", {"frequency 74800000"}},
        Case{"setFrequencyJustAboveTheTop", "F 74800001", "RPRT -9\n", {}},
        Case{"setFrequencyAtTheBottomEdge", "F 30000", "RPRT 0\n", {"frequency 30000"}},
        Case{"setFrequencyJustBelowTheBottom", "F 29999", "RPRT -9\n", {}},
        Case{"setFrequencyZero", "F 0", "RPRT -9\n", {}},
        Case{
            "setFrequencyOutOfRangeExtended", "+F 999999999", "set_freq: 999999999\nRPRT -9\n", {}},
        Case{"setFrequencyNotANumber", "F abc", "RPRT -1\n", {}},
        Case{"setFrequencyNegative", "F -5", "RPRT -1\n", {}},
        Case{"setFrequencyMissing", "F", "RPRT -1\n", {}}, Case{"getMode", "m", "USB\n2400\n", {}},
        Case{"setModeSameWithWidth", "M USB 500", "RPRT 0\n", {"width 9"}},
        Case{"setModeNormalWidth", "M LSB 0", "RPRT 0\n", {"mode LSB"}},
        Case{"setPacketMode", "M PKTUSB -1", "RPRT 0\n", {"data 1"}},
        Case{"setCW", "M CW 500", "RPRT 0\n", {"mode CW", "width 9"}},
        Case{"setFMNarrow", "M FM 7000", "RPRT 0\n", {"mode FM", "filter 3"}},
        Case{"setUnknownMode", "M DIGU 2400", "RPRT -1\n", {}}, Case{"getVFO", "v", "VFOA\n", {}},
        Case{"setVFOA", "V VFOA", "RPRT 0\n", {}}, Case{"setVFOB", "V VFOB", "RPRT -11\n", {}},
        Case{"getPTT", "t", "0\n", {}}, Case{"setPTTOn", "T 1", "RPRT 0\n", {"key"}},
        Case{"setPTTData", "T 3", "RPRT 0\n", {"key"}},
        Case{"setPTTOff", "T 0", "RPRT 0\n", {"unkey"}}, Case{"setPTTBad", "T 7", "RPRT -1\n", {}},
        Case{"getSplit", "s", "0\nVFOA\n", {}}, Case{"setSplitOff", "S 0 VFOA", "RPRT 0\n", {}},
        Case{"setSplitOn", "S 1 VFOB", "RPRT -11\n", {}},
        Case{"strengthAtS9", "l STRENGTH", "0\n", {}},
        Case{"rfPower", "l RFPOWER", "0.501961\n", {}}, Case{"af", "l AF", "0.000000\n", {}},
        Case{"rf", "l RF", "1.000000\n", {}}, Case{"swr", "l SWR", "2.000000\n", {}},
        Case{"alc", "l ALC", "0.500000\n", {}},
        Case{"powerMeterFull", "l RFPOWER_METER", "1.000000\n", {}},
        Case{"preamp", "l PREAMP", "1\n", {}}, Case{"att", "l ATT", "0\n", {}},
        Case{"agcMid", "l AGC", "5\n", {}}, Case{"unknownLevel", "l NOTCHF", "RPRT -11\n", {}},
        Case{"setRFPower", "L RFPOWER 0.5", "RPRT 0\n", {"level 5 10 128"}},
        Case{"setAF", "L AF 1", "RPRT 0\n", {"level 14 1 255"}},
        Case{"setRF", "L RF 0", "RPRT 0\n", {"level 15 2 0"}},
        Case{"setLevelTooHigh", "L AF 1.5", "RPRT -1\n", {}},
        Case{"setPreamp", "L PREAMP 2", "RPRT 0\n", {"preamp 2"}},
        Case{"setPreampBad", "L PREAMP 30", "RPRT -1\n", {}},
        Case{"setAttenuator", "L ATT 20", "RPRT 0\n", {"att 20"}},
        Case{"setAttenuatorBad", "L ATT 7", "RPRT -1\n", {}},
        Case{"setAGCSlow", "L AGC 3", "RPRT 0\n", {"agc 3"}},
        Case{"setAGCAuto", "L AGC 6", "RPRT -1\n", {}},
        Case{"setMeter", "L SWR 1", "RPRT -11\n", {}}, Case{"checkVFO", "\\chk_vfo", "0\n", {}},
        Case{"powerStatus", "\\get_powerstat", "1\n", {}},
        Case{"lockMode", "\\get_lock_mode", "0\n", {}},
        Case{"unknownCommand", "\\set_bank 1", "RPRT -4\n", {}},
        Case{"unknownShort", "X", "RPRT -4\n", {}}, Case{"emptyLine", "", "", {}},
        Case{"blanks", "  \t ", "", {}}, Case{"comment", "# nothing", "", {}},
        Case{"extendedGetFrequency", "+f", "get_freq:\nFrequency: 14074000\nRPRT 0\n", {}},
        Case{
            "extendedGetMode", "+\\get_mode", "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n", {}},
        Case{"extendedSetMode", "+M USB 2400", "set_mode: USB 2400\nRPRT 0\n", {"width 28"}},
        Case{"semicolonGetMode", ";m", "get_mode:;Mode: USB;Passband: 2400;RPRT 0\n", {}},
        Case{"pipeSetMode", "|M USB 2400", "set_mode: USB 2400|RPRT 0\n", {"width 28"}},
        Case{"extendedError", "+V VFOB", "set_vfo: VFOB\nRPRT -11\n", {}},
        Case{"binary", "\x01\x02\xff\xfe", "RPRT -4\n", {}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(RigctlDisconnected, EveryRadioCommandIsRejectedAndNothingIsAsked) {
    RecordingRadio radio;
    radio.connected = false;
    for (const char *line : {"f", "F 7074000", "m", "M USB 2400", "t", "T 1", "T 0", "s",
                             "l STRENGTH", "L AF 0.5", "+f"}) {
        const auto reply = answerRigctl(line, radio);
        EXPECT_NE(reply.text.find("RPRT -9\n"), std::string::npos) << line << ": " << reply.text;
    }
    EXPECT_TRUE(radio.asked.empty());
    EXPECT_EQ(answerRigctl("\\get_powerstat", radio).text, "0\n");
    EXPECT_FALSE(answerRigctl("\\dump_state", radio).text.empty());
}

TEST(RigctlUnknownState, ValuesTheRadioHasNotReportedAreRejected) {
    RecordingRadio radio;
    radio.values = RadioState{};
    for (const char *line : {"f", "m", "l STRENGTH", "l RFPOWER", "l SWR", "l AGC"})
        EXPECT_EQ(answerRigctl(line, radio).text, "RPRT -9\n") << line;
}

TEST(RigctlKeying, ARefusedKeySaysRejectedAndReadsUnkeyed) {
    RecordingRadio radio;
    radio.keyAnswer = RigctlRadio::KeyAnswer::refused;
    EXPECT_EQ(answerRigctl("T 1", radio).text, "RPRT -9\n");
    EXPECT_EQ(answerRigctl("t", radio).text, "0\n");
}

// A key not yet taken by the radio is answered once it is: "done" only for a key that took.
struct PendingKeyCase {
    const char *name;
    const char *line;
    RigctlRadio::KeyAnswer settled;
    const char *answer;
};

class RigctlPendingKey : public ::testing::TestWithParam<PendingKeyCase> {};

TEST_P(RigctlPendingKey, WaitsWithoutAnAnswerThenGivesTheSettledOne) {
    RecordingRadio radio;
    radio.keyAnswer = RigctlRadio::KeyAnswer::pending;
    const auto waiting = answerRigctl(GetParam().line, radio);
    EXPECT_TRUE(waiting.waits);
    EXPECT_TRUE(waiting.text.empty()) << waiting.text;
    EXPECT_FALSE(waiting.closes);

    radio.keyAnswer = GetParam().settled;
    const auto settled = answerRigctl(GetParam().line, radio);
    EXPECT_FALSE(settled.waits);
    EXPECT_EQ(settled.text, GetParam().answer);
    EXPECT_EQ(radio.asked, (std::vector<std::string>{"key", "key"}));
}

INSTANTIATE_TEST_SUITE_P(
    Keying, RigctlPendingKey,
    ::testing::Values(PendingKeyCase{"taken", "T 1", RigctlRadio::KeyAnswer::accepted, "RPRT 0\n"},
                      PendingKeyCase{"refusedByTheRadio", "T 1", RigctlRadio::KeyAnswer::refused,
                                     "RPRT -9\n"},
                      PendingKeyCase{"extendedTaken", "+T 1", RigctlRadio::KeyAnswer::accepted,
                                     "set_ptt: 1\nRPRT 0\n"},
                      PendingKeyCase{"extendedRefused", "+\\set_ptt 1",
                                     RigctlRadio::KeyAnswer::refused, "set_ptt: 1\nRPRT -9\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RigctlKeying, ReleasingNeverWaits) {
    RecordingRadio radio;
    radio.keyAnswer = RigctlRadio::KeyAnswer::pending;
    const auto reply = answerRigctl("T 0", radio);
    EXPECT_FALSE(reply.waits);
    EXPECT_EQ(reply.text, "RPRT 0\n");
}

TEST(RigctlQuit, QuitClosesWithoutAnAnswer) {
    RecordingRadio radio;
    for (const char *line : {"q", "Q", "\\quit"}) {
        const auto reply = answerRigctl(line, radio);
        EXPECT_TRUE(reply.closes) << line;
        EXPECT_TRUE(reply.text.empty()) << line;
    }
}

TEST(RigctlModes, EveryNamedModeReadsBackUnderItsOwnName) {
    for (const char *name : {"USB", "LSB", "CW", "CWR", "AM", "FM", "WFM", "RTTY", "RTTYR",
                             "PKTUSB", "PKTLSB", "PKTFM"}) {
        RecordingRadio radio;
        ASSERT_EQ(answerRigctl(std::string("M ") + name + " 0", radio).text, "RPRT 0\n") << name;
        const auto mode = rigctl::clientModeName(radio.values);
        ASSERT_TRUE(mode.has_value()) << name;
        EXPECT_EQ(*mode, name);
    }
}

TEST(RigctlDumpState, TheBlockEndsWithTheLevelMasksAndNamesTheModelsRange) {
    const auto text = rigctl::dumpState(RadioModel::ic7300);
    EXPECT_EQ(text.rfind("0\n2\n0\n30000.000000 74800000.000000 ", 0), 0U) << text;
    EXPECT_NE(text.find("\n1 2\n20\n0x0\n0x0\n0x17002101b\n0x2101b\n0x0\n0x0\n"), std::string::npos)
        << text;
}

} // namespace
} // namespace orvane
