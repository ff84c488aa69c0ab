// The line protocol against a recorded radio: what each command answers in the plain and the
// extended forms, what it asks of the radio, and the refusals.

#include "sharing/RigctlCommands.h"
#include "sharing/RigctlValues.h"

#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

namespace orvane {
namespace {

/// A radio that records the operations asked of it, as text, and applies the simple ones.
class RecordingRadio : public RigctlRadio {
public:
    // The raw readings give known answers: a power level of 128 reads 128 / 255 = 0.501961, an RF
    // gain of 255 reads 1.000000, the S-meter's 120 is S9 and so 0, the SWR meter's 80 reads
    // 2.000000, the ALC's 60 reads 0.500000 and the power meter's 213 is full scale. Changing one
    // of them changes the expected texts in the tables below.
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
    // Only logged: `values` keeps the old frequency, so a later read in the same test still gives
    // 14074000.
    void setFrequency(std::int64_t hertz) override { log("frequency " + std::to_string(hertz)); }
    // Applied as well as logged, because the mode test sends a mode and then reads its name back
    // from `values`. The data flag is left alone here; it has an operation of its own.
    void setMode(OperatingMode mode) override {
        log("mode " + std::string(label(mode)));
        values.modeCode = code(mode);
    }
    // The other half of a packet mode: PKTUSB is USB with data 1, so coming from plain USB the log
    // holds "data 1" alone and no mode operation.
    void setDataMode(std::int64_t value) override {
        log("data " + std::to_string(value));
        values.dataMode = value;
    }
    void setFilter(std::int64_t filter) override { log("filter " + std::to_string(filter)); }
    // The width arrives as the radio's index and not in hertz: a passband of 500 comes as 9 and
    // one of 2400 as 28.
    void setFilterWidth(std::int64_t index) override { log("width " + std::to_string(index)); }
    /// Logged as the field and the sub-command the level reaches the radio with.
    void setLevel(RadioLevel level, std::int64_t value) override {
        // The field is printed as its enumerator's number, which ties expected texts such as
        // "level 5 10 128" to the numbering of that enum. The last number is the scaled level: 0.5
        // × 255 = 127.5, rounded to 128.
        const auto code = levelCode(level);
        log("level " + std::to_string(static_cast<int>(code.field)) + " " +
            std::to_string(code.subCommand) + " " + std::to_string(value));
    }
    void setPreamp(std::int64_t value) override { log("preamp " + std::to_string(value)); }
    // This is the radio's value, which need not be the client's number: the stored 2 is read by a
    // client as 5, while a client's 3 arrives here as 3.
    void setAGC(std::int64_t value) override { log("agc " + std::to_string(value)); }
    void setAttenuator(std::int64_t db) override { log("att " + std::to_string(db)); }
    // Each request is logged, also a refused one, so a test can tell "asked and refused" from
    // "never asked". A pending key already counts as keyed; only a refusal leaves the radio
    // reading 0 for "t".
    KeyAnswer key() override {
        log("key");
        keyed = keyAnswer != KeyAnswer::refused;
        return keyAnswer;
    }
    // Has no result to give back, which is why a release can be answered at once whatever
    // `keyAnswer` says.
    void unkey() override {
        log("unkey");
        keyed = false;
    }

    bool hasSubReceiver() const override { return subReceiver; }
    std::optional<rigctl::Vfo> selectedVfo() const override { return vfo; }
    std::optional<rigctl::Receiver> selectedReceiver() const override { return receiver; }
    rigctl::OtherVfo otherVfo() const override { return other; }
    rigctl::Offsets offsets() const override { return offset; }
    // The shown VFO does not change by this call; a test that needs VFO B shown sets `vfo` itself.
    // With A shown, "V VFOA" must not get here at all, as its case expects an empty log.
    void selectVfo(rigctl::Vfo v) override { log(v == rigctl::Vfo::a ? "vfo A" : "vfo B"); }
    // Reached instead of selectVfo when the radio has a sub receiver and the client says Main or
    // Sub. Like there, `receiver` stays as the test set it.
    void selectReceiver(rigctl::Receiver r) override {
        log(r == rigctl::Receiver::main ? "receiver main" : "receiver sub");
    }
    void equalizeVfos() override { log("A=B"); }
    void swapVfos() override { log("A/B"); }
    void setSplit(bool on) override { log(on ? "split on" : "split off"); }
    // The transmit side of "I": the frequency goes to the VFO that is not shown, without selecting
    // it first, so the log holds no "vfo B" before it.
    void setOtherFrequency(std::int64_t hertz) override {
        log("other frequency " + std::to_string(hertz));
    }
    // Mode and data flag travel in one operation, unlike for the shown VFO: "X PKTUSB 3000" logs
    // "other mode USB data 1". The passband is not passed on, though one that is not a number is
    // still refused.
    void setOtherMode(OperatingMode mode, std::int64_t data) override {
        log("other mode " + std::string(label(mode)) + " data " + std::to_string(data));
    }
    void setRit(bool on) override { log(on ? "rit on" : "rit off"); }
    void setXit(bool on) override { log(on ? "xit on" : "xit off"); }
    // RIT and XIT share one offset, so both "J 500" and "Z -9999" end up here. Values beyond 9999
    // Hz are refused before, and the offset already set is not sent again.
    void setOffset(std::int64_t hertz) override { log("offset " + std::to_string(hertz)); }
    bool hasTuner() const override { return tuner; }
    // A control missing from the map is one the radio has not reported yet: "l NR" and "u ANF" are
    // answered with RPRT -9, not with a made-up 0.
    std::optional<std::int64_t> panel(rigctl::Panel control) const override {
        const auto found = panels.find(control);
        if (found == panels.end())
            return std::nullopt;
        return found->second;
    }
    void setPanel(rigctl::Panel control, std::int64_t value) override {
        // Indexed by the enumerator's number, so the names have to keep the order of rigctl::Panel
        // and cover all of it. A control inserted in the middle of the enum needs its name at the
        // same place here.
        static constexpr const char *names[] = {
            "squelch",    "nb level",  "nr level", "notch",          "pbt in", "pbt out", "mic",
            "comp level", "key speed", "pitch",    "break-in delay", "nb",     "nr",      "anf",
            "mn",         "comp",      "vox",      "break-in",       "tuner"};
        log(std::string(names[static_cast<int>(control)]) + " " + std::to_string(value));
    }
    // The request is logged before the result is given. A model without a tuner is turned down
    // before this call, as the empty log in the tuner test shows.
    bool startTuning() override {
        log("tune");
        return tuner;
    }
    // The text comes with its words already joined by single blanks: two blanks between words in
    // the client's line are one here. A text that is not taken is logged all the same, and the
    // false makes the answer RPRT -9.
    bool sendMorse(std::string_view text) override {
        log("morse " + std::string(text));
        return morseTaken;
    }
    void stopMorse() override { log("stop morse"); }

    void log(const std::string &entry) { asked.push_back(entry); }

    RadioState values;
    // Cleared to play a radio that is away. The values stay in place then, so a rejection comes
    // from this flag and not from a missing reading.
    bool connected = true;
    bool keyed = false;
    // What the next key() returns; a test changes it between two calls to play a radio that takes
    // or refuses a key late.
    KeyAnswer keyAnswer = KeyAnswer::accepted;
    // The operations in the order they were asked for. Tests compare the whole list, so an extra,
    // missing or swapped operation fails them as well as a wrong value does.
    std::vector<std::string> asked;
    bool subReceiver = false;
    std::optional<rigctl::Vfo> vfo = rigctl::Vfo::a;
    // Empty for a radio that has no receivers to choose between; "v" then answers with the VFO's
    // name.
    std::optional<rigctl::Receiver> receiver;
    /// VFO B: 7.074 MHz in LSB with data, filter 2.
    rigctl::OtherVfo other{7'074'000, code(OperatingMode::lsb), 1, 2};
    // The offset in hertz, then RIT off and XIT on, so that the two switches read differently and
    // a mix-up of them shows.
    rigctl::Offsets offset{-120, false, true};
    bool tuner = true;
    bool morseTaken = true;
    // Raw positions from 0 to 255 behind the readings of the front panel's cases. The key speed
    // runs from 6 to 48 words a minute: 6 + 85 × 42 / 255 = 20. The pitch runs from 300 to 900 Hz:
    // 300 + 128 × 600 / 255 = 601. PBT is centred at 128 and spans 1200 Hz to each side, so 32
    // gives (32 - 128) × 1200 / 128 = -900.
    std::map<rigctl::Panel, std::int64_t> panels{
        {rigctl::Panel::squelch, 0},       {rigctl::Panel::keySpeed, 85},
        {rigctl::Panel::cwPitch, 128},     {rigctl::Panel::pbtInner, 128},
        {rigctl::Panel::pbtOuter, 32},     {rigctl::Panel::noiseBlanker, 1},
        {rigctl::Panel::breakIn, 2},       {rigctl::Panel::micGain, 255},
        {rigctl::Panel::notchPosition, 40}};
};

// One line from a client, the exact answer, and the operations the radio must be asked for. An
// empty `asked` is a claim too: a read, a refusal or a setting that is already in place must not
// reach the radio.
struct Case {
    const char *name;
    const char *line;
    const char *answer;
    std::vector<std::string> asked;
};

// Found by GoogleTest through the type's namespace; a failed case then shows the client's line.
void PrintTo(const Case &c, std::ostream *out) {
    *out << c.line;
}

class RigctlAnswers : public ::testing::TestWithParam<Case> {};

// Each case gets a radio of its own, so no case sees a mode or key left by another. The tables
// hold no command that ends the connection, hence the check of `closes` for all of them.
TEST_P(RigctlAnswers, AnswerAndOperations) {
    RecordingRadio radio;
    const auto reply = answerRigctl(GetParam().line, radio);
    EXPECT_EQ(reply.text, GetParam().answer);
    EXPECT_EQ(radio.asked, GetParam().asked);
    EXPECT_FALSE(reply.closes);
}

using Asked = std::vector<std::string>;

// The codes tell refusals apart: -1 is a bad or missing argument, -4 an unknown command, -9
// something the radio would reject or has not reported, and -11 a level it does not offer. A
// setting already in place is dropped: "M USB 500" on a radio in USB asks only for width 9. A
// passband of 0 or -1 leaves the width alone, so "M LSB 0" asks for the mode only. An extended
// answer repeats the command's long name and arguments first, also when it fails.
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
        Case{"setVFOA", "V VFOA", "RPRT 0\n", {}}, Case{"setVFOB", "V VFOB", "RPRT 0\n", {"vfo B"}},
        Case{"getPTT", "t", "0\n", {}}, Case{"setPTTOn", "T 1", "RPRT 0\n", {"key"}},
        Case{"setPTTData", "T 3", "RPRT 0\n", {"key"}},
        Case{"setPTTOff", "T 0", "RPRT 0\n", {"unkey"}}, Case{"setPTTBad", "T 7", "RPRT -1\n", {}},
        Case{"getSplit", "s", "0\nVFOA\n", {}}, Case{"setSplitOff", "S 0 VFOA", "RPRT 0\n", {}},
        Case{"setSplitOn", "S 1 VFOB", "RPRT 0\n", {"split on"}},
        Case{"strengthAtS9", "l STRENGTH", "0\n", {}},
        Case{"rfPower", "l RFPOWER", "0.501961\n", {}}, Case{"af", "l AF", "0.000000\n", {}},
        Case{"rf", "l RF", "1.000000\n", {}}, Case{"swr", "l SWR", "2.000000\n", {}},
        Case{"alc", "l ALC", "0.500000\n", {}},
        Case{"powerMeterFull", "l RFPOWER_METER", "1.000000\n", {}},
        Case{"preamp", "l PREAMP", "1\n", {}}, Case{"att", "l ATT", "0\n", {}},
        Case{"agcMid", "l AGC", "5\n", {}}, Case{"unknownLevel", "l VOXGAIN", "RPRT -11\n", {}},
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
        Case{"unknownShort", "Y 1", "RPRT -4\n", {}}, Case{"emptyLine", "", "", {}},
        Case{"blanks", "  \t ", "", {}}, Case{"comment", "# nothing", "", {}},
        Case{"extendedGetFrequency", "+f", "get_freq:\nFrequency: 14074000\nRPRT 0\n", {}},
        Case{
            "extendedGetMode", "+\\get_mode", "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n", {}},
        Case{"extendedSetMode", "+M USB 2400", "set_mode: USB 2400\nRPRT 0\n", {"width 28"}},
        Case{"semicolonGetMode", ";m", "get_mode:;Mode: USB;Passband: 2400;RPRT 0\n", {}},
        Case{"pipeSetMode", "|M USB 2400", "set_mode: USB 2400|RPRT 0\n", {"width 28"}},
        Case{"extendedError", "+S 1 VFOA", "set_split_vfo: 1 VFOA\nRPRT -9\n", {}},
        Case{"binary", "\x01\x02\xff\xfe", "RPRT -4\n", {}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The second VFO, split and the offsets: VFO A shows 14.074 MHz USB, VFO B holds 7.074 MHz
// LSB with data on filter 2, split off, the offset -120 Hz with XIT on.
INSTANTIATE_TEST_SUITE_P(
    SplitAndOffsets, RigctlAnswers,
    ::testing::Values(
        Case{"vfoNamesTheShownOne", "v", "VFOA\n", {}},
        Case{"currVFOChangesNothing", "V currVFO", "RPRT 0\n", {}},
        // Without a sub receiver, Main and Sub are VFO A and B.
        Case{"subIsVfoB", "V Sub", "RPRT 0\n", {"vfo B"}},
        Case{"mainIsVfoA", "V Main", "RPRT 0\n", {}}, Case{"unknownVfo", "V VFOC", "RPRT -1\n", {}},
        Case{"splitOnToTheShownVfo", "S 1 VFOA", "RPRT -9\n", {}},
        // A client that leaves the transmit VFO to the radio gets the other one.
        Case{"splitOnCurrentVfo", "S 1 currVFO", "RPRT 0\n", {"split on"}},
        Case{"splitAskedTwice", "S 0 VFOA", "RPRT 0\n", {}},
        Case{"splitBadValue", "S 2 VFOB", "RPRT -1\n", {}},
        // Split off: the frequency and mode keyed are the shown VFO's.
        Case{"txFrequencyWithoutSplit", "i", "14074000\n", {}},
        Case{"txModeWithoutSplit", "x", "USB\n2400\n", {}},
        Case{"setTxFrequency", "I 14076000", "RPRT 0\n", {"other frequency 14076000"}},
        Case{"setTxFrequencyOutOfRange", "I 999999999", "RPRT -9\n", {}},
        Case{"setTxFrequencyBelowRange", "I 29999", "RPRT -9\n", {}},
        Case{"setTxFrequencyNotANumber", "I fast", "RPRT -1\n", {}},
        Case{"setTxMode", "X PKTUSB 3000", "RPRT 0\n", {"other mode USB data 1"}},
        Case{"setTxModeAsItIs", "X PKTLSB 0", "RPRT 0\n", {}},
        Case{"setTxModeDataOff", "X LSB", "RPRT 0\n", {"other mode LSB data 0"}},
        Case{"setTxModeUnknown", "X DIGU 3000", "RPRT -1\n", {}},
        Case{"setTxModeBadPassband", "X USB wide", "RPRT -1\n", {}},
        Case{"extendedSplitMode",
             "+\\get_split_mode",
             "get_split_mode:\nTX Mode: USB\nTX Passband: 2400\nRPRT 0\n",
             {}},
        Case{"vfoInfoOfTheOther", "\\get_vfo_info VFOB", "7074000\nPKTLSB\n2400\n0\n0\n", {}},
        Case{"vfoInfoExtended",
             "+\\get_vfo_info VFOA",
             "get_vfo_info: VFOA\nFreq: 14074000\nMode: USB\nWidth: 2400\nSplit: 0\nSatMode: "
             "0\nRPRT 0\n",
             {}},
        Case{"vfoInfoCurrent", "\\get_vfo_info currVFO", "14074000\nUSB\n2400\n0\n0\n", {}},
        Case{"rit", "j", "-120\n", {}}, Case{"xitIsTheSameOffset", "z", "-120\n", {}},
        Case{"setRit", "J 500", "RPRT 0\n", {"offset 500"}},
        Case{"setXit", "Z -9999", "RPRT 0\n", {"offset -9999"}},
        Case{"setRitUnchanged", "J -120", "RPRT 0\n", {}},
        Case{"setRitTooFar", "J 10000", "RPRT -1\n", {}}, Case{"ritOff", "u RIT", "0\n", {}},
        Case{"xitOn", "u XIT", "1\n", {}}, Case{"switchRitOn", "U RIT 1", "RPRT 0\n", {"rit on"}},
        Case{"switchXitOff", "\\set_func XIT 0", "RPRT 0\n", {"xit off"}},
        Case{"copyVfo", "G CPY", "RPRT 0\n", {"A=B"}},
        Case{"swapVfos", "G XCHG", "RPRT 0\n", {"A/B"}},
        Case{"toggleVfo", "G TOGGLE", "RPRT 0\n", {"vfo B"}},
        Case{"unknownVfoOperation", "G BAND_UP", "RPRT -1\n", {}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The front panel: squelch open, 20 wpm, 600 Hz pitch, PBT inside centred and outside at 32, the
// noise blanker on, full break-in, the microphone at full gain, the notch at 40.
INSTANTIATE_TEST_SUITE_P(
    FrontPanel, RigctlAnswers,
    ::testing::Values(Case{"squelch", "l SQL", "0.000000\n", {}},
                      Case{"keySpeedInWordsAMinute", "l KEYSPD", "20\n", {}},
                      Case{"pitchInHertz", "l CWPITCH", "601\n", {}},
                      Case{"pbtCentred", "l PBT_IN", "0.000000\n", {}},
                      Case{"pbtBelowCentre", "l PBT_OUT", "-900.000000\n", {}},
                      Case{"micGain", "l MICGAIN", "1.000000\n", {}},
                      Case{"notchPosition", "l NOTCHF", "40\n", {}},
                      Case{"notYetReported", "l NR", "RPRT -9\n", {}},
                      Case{"setSquelch", "L SQL 0.5", "RPRT 0\n", {"squelch 128"}},
                      Case{"setNoiseReduction", "L NR 1", "RPRT 0\n", {"nr level 255"}},
                      Case{"setNoiseBlankerLevel", "L NB 0", "RPRT 0\n", {"nb level 0"}},
                      Case{"setCompressor", "L COMP 0.2", "RPRT 0\n", {"comp level 51"}},
                      Case{"setKeySpeed", "L KEYSPD 48", "RPRT 0\n", {"key speed 255"}},
                      Case{"setKeySpeedTooSlow", "L KEYSPD 5", "RPRT -1\n", {}},
                      Case{"setPitch", "L CWPITCH 300", "RPRT 0\n", {"pitch 0"}},
                      Case{"setPitchTooHigh", "L CWPITCH 901", "RPRT -1\n", {}},
                      Case{"setPbtTop", "L PBT_IN 1200", "RPRT 0\n", {"pbt in 255"}},
                      Case{"setPbtBottom", "L PBT_OUT -1200", "RPRT 0\n", {"pbt out 0"}},
                      Case{"setBreakInDelay", "L BKINDL 30", "RPRT 0\n", {"break-in delay 30"}},
                      Case{"setBreakInDelayTooLong", "L BKINDL 256", "RPRT -1\n", {}},
                      Case{"setMicGainTooHigh", "L MICGAIN 1.01", "RPRT -1\n", {}},
                      Case{"setNotch", "L NOTCHF 200", "RPRT 0\n", {"notch 200"}},
                      Case{"noiseBlankerOn", "u NB", "1\n", {}},
                      Case{"fullBreakIn", "u FBKIN", "1\n", {}},
                      Case{"notSemiBreakIn", "u SBKIN", "0\n", {}},
                      Case{"switchNotYetReported", "u ANF", "RPRT -9\n", {}},
                      Case{"unknownSwitch", "u AFC", "RPRT -11\n", {}},
                      Case{"switchNoiseReductionOn", "U NR 1", "RPRT 0\n", {"nr 1"}},
                      Case{"switchSemiBreakIn", "U SBKIN 1", "RPRT 0\n", {"break-in 1"}},
                      Case{"switchFullBreakIn", "U FBKIN 1", "RPRT 0\n", {"break-in 2"}},
                      Case{"switchBreakInOff", "U FBKIN 0", "RPRT 0\n", {"break-in 0"}},
                      Case{"switchManualNotch", "U MN 1", "RPRT 0\n", {"mn 1"}},
                      Case{"switchTuner", "U TUNER 1", "RPRT 0\n", {"tuner 1"}},
                      Case{"switchBadValue", "U NB 2", "RPRT -1\n", {}},
                      // VOX keys on any sound in the room; a program may only switch it off.
                      Case{"voxOff", "U VOX 0", "RPRT 0\n", {"vox 0"}},
                      Case{"voxOnRefused", "U VOX 1", "RPRT -9\n", {}},
                      Case{"tune", "G TUNE", "RPRT 0\n", {"tune"}},
                      Case{"morse", "b CQ CQ DE  W1AW", "RPRT 0\n", {"morse CQ CQ DE W1AW"}},
                      Case{"morseLong", "\\send_morse TEST", "RPRT 0\n", {"morse TEST"}},
                      Case{"morseNothing", "b", "RPRT -1\n", {}},
                      Case{"stopMorse", "\\stop_morse", "RPRT 0\n", {"stop morse"}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// With split on the transmit VFO is the other one, and on VFO B it is A.
TEST(RigctlSplit, TheTransmitVfoIsTheOneNotShown) {
    RecordingRadio radio;
    // Set directly and not through a command, since the recording radio does not apply "split on".
    radio.values.split = true;
    EXPECT_EQ(answerRigctl("s", radio).text, "1\nVFOB\n");
    EXPECT_EQ(answerRigctl("i", radio).text, "7074000\n");
    EXPECT_EQ(answerRigctl("x", radio).text, "PKTLSB\n2400\n");
    EXPECT_EQ(answerRigctl("\\get_vfo_info VFOB", radio).text, "7074000\nPKTLSB\n2400\n1\n0\n");
    radio.vfo = rigctl::Vfo::b;
    EXPECT_EQ(answerRigctl("v", radio).text, "VFOB\n");
    EXPECT_EQ(answerRigctl("s", radio).text, "1\nVFOA\n");
    // Split is already on with A as the transmit VFO, so the answer is done without an operation.
    // The next line names the shown VFO, which cannot be the transmit one, and is rejected.
    EXPECT_EQ(answerRigctl("S 1 VFOA", radio).text, "RPRT 0\n");
    EXPECT_EQ(answerRigctl("S 1 VFOB", radio).text, "RPRT -9\n");
    EXPECT_EQ(answerRigctl("\\get_vfo_info VFOB", radio).text, "14074000\nUSB\n2400\n1\n0\n");
    EXPECT_EQ(answerRigctl("S 0 VFOA", radio).text, "RPRT 0\n");
    // One operation for all the lines above: only switching split off changed something.
    EXPECT_EQ(radio.asked, (std::vector<std::string>{"split off"}));
}

// On the IC-7760 Main and Sub are its receivers.
TEST(RigctlSplit, MainAndSubSelectTheReceiversOfARadioThatHasTwo) {
    RecordingRadio radio;
    radio.subReceiver = true;
    radio.receiver = rigctl::Receiver::main;
    EXPECT_EQ(answerRigctl("V Sub", radio).text, "RPRT 0\n");
    // Main is still the selected receiver, because the recording radio does not follow "receiver
    // sub". This line is therefore answered without an operation.
    EXPECT_EQ(answerRigctl("V Main", radio).text, "RPRT 0\n");
    // Now Sub is the one in use, so "v" names the receiver instead of a VFO and "V Main" has
    // something to ask for.
    radio.receiver = rigctl::Receiver::sub;
    EXPECT_EQ(answerRigctl("v", radio).text, "Sub\n");
    EXPECT_EQ(answerRigctl("V Main", radio).text, "RPRT 0\n");
    // Sub is a receiver here and no longer another name for VFO B, so it is a bad argument for the
    // transmit VFO.
    EXPECT_EQ(answerRigctl("S 1 Sub", radio).text, "RPRT -1\n");
    EXPECT_EQ(radio.asked, (std::vector<std::string>{"receiver sub", "receiver main"}));
}

TEST(RigctlFrontPanel, AModelWithoutATunerSaysSoAndItsCapabilitiesLeaveItOut) {
    RecordingRadio radio;
    radio.tuner = false;
    // Not available, code -11, differs from the -9 of a control that is there but not yet
    // reported. Starting, switching and reading the tuner all have to agree on it.
    EXPECT_EQ(answerRigctl("G TUNE", radio).text, "RPRT -11\n");
    EXPECT_EQ(answerRigctl("U TUNER 1", radio).text, "RPRT -11\n");
    EXPECT_EQ(answerRigctl("u TUNER", radio).text, "RPRT -11\n");
    EXPECT_TRUE(radio.asked.empty());
    // Same model on both sides, so the tuner alone makes the difference in what a client is told
    // it can use.
    EXPECT_NE(rigctl::dumpState(RadioModel::ic705, true),
              rigctl::dumpState(RadioModel::ic705, false));
}

TEST(RigctlFrontPanel, RefusedMorseAndTuningAreRejected) {
    RecordingRadio radio;
    radio.morseTaken = false;
    // The text did reach the radio, which did not take it; an answer of RPRT 0 would let the
    // client believe it was being sent.
    EXPECT_EQ(answerRigctl("b CQ", radio).text, "RPRT -9\n");
    radio.tuner = true;
    // The extended form answers with the long name of "G" and its argument before the result.
    EXPECT_EQ(answerRigctl("+G TUNE", radio).text, "vfo_op: TUNE\nRPRT 0\n");
}

TEST(RigctlDisconnected, EveryRadioCommandIsRejectedAndNothingIsAsked) {
    RecordingRadio radio;
    radio.connected = false;
    // Both reads and settings are here, in short, long and extended forms. Even "T 0" is rejected,
    // as there is no radio to release.
    for (const char *line : {"f",
                             "F 7074000",
                             "m",
                             "M USB 2400",
                             "t",
                             "T 1",
                             "T 0",
                             "s",
                             "l STRENGTH",
                             "L AF 0.5",
                             "+f",
                             "S 1 VFOB",
                             "i",
                             "I 14076000",
                             "x",
                             "X PKTUSB 3000",
                             "\\get_vfo_info VFOB",
                             "j",
                             "J 10",
                             "z",
                             "Z 10",
                             "u RIT",
                             "U XIT 1",
                             "V VFOB",
                             "V Sub",
                             "G XCHG",
                             "L SQL 0.1",
                             "b CQ",
                             "\\stop_morse"}) {
        const auto reply = answerRigctl(line, radio);
        // Searched for and not compared as a whole, because the extended "+f" puts its own name in
        // front of the code.
        EXPECT_NE(reply.text.find("RPRT -9\n"), std::string::npos) << line << ": " << reply.text;
    }
    EXPECT_TRUE(radio.asked.empty());
    // These two need no radio: the power status reports its absence with 0, and the capabilities
    // follow from the model, so a client can still open its session.
    EXPECT_EQ(answerRigctl("\\get_powerstat", radio).text, "0\n");
    EXPECT_FALSE(answerRigctl("\\dump_state", radio).text.empty());
}

TEST(RigctlUnknownState, ValuesTheRadioHasNotReportedAreRejected) {
    RecordingRadio radio;
    // Empties the readings while `connected` stays true, so the rejections below come from the
    // missing values and not from a lost connection.
    radio.values = RadioState{};
    for (const char *line : {"f", "m", "l STRENGTH", "l RFPOWER", "l SWR", "l AGC"})
        EXPECT_EQ(answerRigctl(line, radio).text, "RPRT -9\n") << line;
}

TEST(RigctlKeying, ARefusedKeySaysRejectedAndReadsUnkeyed) {
    RecordingRadio radio;
    radio.keyAnswer = RigctlRadio::KeyAnswer::refused;
    EXPECT_EQ(answerRigctl("T 1", radio).text, "RPRT -9\n");
    // The refused key must not linger: a client that asks right after gets 0.
    EXPECT_EQ(answerRigctl("t", radio).text, "0\n");
}

// A key not yet taken by the radio is answered once it is: "done" only for a key that took.
struct PendingKeyCase {
    const char *name;
    const char *line;
    // What the radio says the second time, after it was pending the first.
    RigctlRadio::KeyAnswer settled;
    const char *answer;
};

class RigctlPendingKey : public ::testing::TestWithParam<PendingKeyCase> {};

// The server's part is played by hand: a line that waits is put to answerRigctl again later,
// whole, until it gives an answer.
TEST_P(RigctlPendingKey, WaitsWithoutAnAnswerThenGivesTheSettledOne) {
    RecordingRadio radio;
    radio.keyAnswer = RigctlRadio::KeyAnswer::pending;
    const auto waiting = answerRigctl(GetParam().line, radio);
    EXPECT_TRUE(waiting.waits);
    // Empty also for the extended form; its "set_ptt: 1" comes together with the result and not
    // ahead of it.
    EXPECT_TRUE(waiting.text.empty()) << waiting.text;
    EXPECT_FALSE(waiting.closes);

    radio.keyAnswer = GetParam().settled;
    const auto settled = answerRigctl(GetParam().line, radio);
    EXPECT_FALSE(settled.waits);
    EXPECT_EQ(settled.text, GetParam().answer);
    // The repeated line asks for the key again, so key() has to cope with being called while a key
    // is already pending.
    EXPECT_EQ(radio.asked, (std::vector<std::string>{"key", "key"}));
}

// Accepted and refused, each in the plain and in an extended form, so the late answer is checked
// to have the same shape as an immediate one.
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
    // Pending applies to a key only. A release that waited for the radio would hold up the
    // client's next commands.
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
        // The connection's end is the whole answer, so not even RPRT 0 is sent.
        EXPECT_TRUE(reply.text.empty()) << line;
    }
}

TEST(RigctlModes, EveryNamedModeReadsBackUnderItsOwnName) {
    for (const char *name : {"USB", "LSB", "CW", "CWR", "AM", "FM", "WFM", "RTTY", "RTTYR",
                             "PKTUSB", "PKTLSB", "PKTFM"}) {
        // A new radio for each name: the data flag that PKTUSB leaves behind would otherwise turn
        // a following LSB into PKTLSB if it were not cleared.
        RecordingRadio radio;
        // The 0 leaves the passband alone, so only the mode and data operations matter. The
        // recording radio applies both, which is what the name is then read back from.
        ASSERT_EQ(answerRigctl(std::string("M ") + name + " 0", radio).text, "RPRT 0\n") << name;
        const auto mode = rigctl::clientModeName(radio.values);
        // Fatal, because the next line reads the optional's value.
        ASSERT_TRUE(mode.has_value()) << name;
        EXPECT_EQ(*mode, name);
    }
}

TEST(RigctlDumpState, TheBlockEndsWithTheLevelMasksAndNamesTheModelsRange) {
    const auto text = rigctl::dumpState(RadioModel::ic7300, true);
    // rfind from position 0 that returns 0 means "starts with". The lines are read by position, so
    // the order at the beginning counts as much as the values.
    EXPECT_EQ(text.rfind("1\n2\n0\n30000.000000 74800000.000000 ", 0), 0U) << text;
    // Matched as one run of lines, so a value added, dropped or moved between them fails, and not
    // only a changed one. The two masks that start with 0xc1 and the 0x1803 are those of a radio
    // with a tuner.
    EXPECT_NE(text.find("\n9999\n9999\n0\n0\n1 2\n20\n0xc10023ce\n0xc10023ce\n"
                        "0x417007ff3b\n0x400007ff3b\n0x0\n0x0\nvfo_ops=0x1803\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\ntargetable_vfo=0x0\n"), std::string::npos) << text;
    // The last five characters, newline included: the word marks the end of the block for the
    // client.
    EXPECT_EQ(text.substr(text.size() - 5), "done\n");
}

// Each model's block: where it receives, and per transmit range its modes and power in mW (AM a
// quarter of the most), as Hamlib's network client reads them.
struct DumpStateCase {
    const char *name;
    RadioModel model;
    bool hasTuner;
    // Whole lines of the block, written without their newlines.
    std::vector<std::string> lines;
    // Pieces that must not occur anywhere, even inside a longer line.
    std::vector<std::string> absent;
};

class RigctlDumpStateOfModel : public ::testing::TestWithParam<DumpStateCase> {};

TEST_P(RigctlDumpStateOfModel, NamesItsRangesPowerAndTuner) {
    const auto &c = GetParam();
    const auto text = rigctl::dumpState(c.model, c.hasTuner);
    // The newline on each side makes it a whole line, so a range with one more field or digit does
    // not pass. It also means the very first line of the block cannot be checked this way.
    for (const auto &line : c.lines)
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
    for (const auto &line : c.absent)
        EXPECT_EQ(text.find(line), std::string::npos) << line;
}

// The AM ranges show the quarter: the IC-705's 200 to 10000 mW become 50 to 2500, the IC-7760's
// 4000 to 200000 become 1000 to 50000. A receive range has -1 in both power fields. The tuner is
// one bit in each mask: 0xc10023ce with it and 0x810023ce without, 0x1803 with it and 0x1003
// without. The absent pieces keep one model's bands, or the tuner's bit, from turning up in the
// other's block.
INSTANTIATE_TEST_SUITE_P(
    Models, RigctlDumpStateOfModel,
    ::testing::Values(DumpStateCase{"ic705",
                                    RadioModel::ic705,
                                    false,
                                    {"30000.000000 470000000.000000 0x1dff -1 -1 0x3 0x1",
                                     "144000000.000000 148000000.000000 0x1dbe 200 10000 0x3 0x1",
                                     "430000000.000000 450000000.000000 0x1 50 2500 0x3 0x1",
                                     "vfo_ops=0x1003", "0x810023ce"},
                                    {"135700.000000", "0xc10023ce"}},
                      DumpStateCase{"ic7760",
                                    RadioModel::ic7760,
                                    true,
                                    {"30000.000000 60000000.000000 0x1dbf -1 -1 0x3 0x1",
                                     "1800000.000000 1999999.000000 0x1dbe 4000 200000 0x3 0x1",
                                     "50000000.000000 54000000.000000 0x1 1000 50000 0x3 0x1",
                                     "vfo_ops=0x1803", "0xc10023ce"},
                                    {"144000000.000000", "70000000.000000"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
