// Feeds the rigctld line protocol random bytes, cut into lines as the server cuts them, against
// a radio that is connected or not (the first byte says), and checks what the server promises:
// the line buffer stays within its limit, every answer ends with a line feed, nothing is asked
// of a disconnected radio, only a set_ptt line can key, every value reaches the radio within its
// range, and VOX is never switched on.

#include "FuzzCheck.h"
#include "sharing/RigctlCommands.h"
#include "sharing/RigctlLineBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace orvane;

namespace {

// Setters check their argument and count the call but never change the values, so each line of an
// input meets the same radio state. Keying and Morse have counters of their own, which lets the
// target tie them to the line that caused them.
class CountingRadio : public RigctlRadio {
public:
    bool isConnected() const override { return connected; }
    RadioModel model() const override { return RadioModel::ic7300; }
    const RadioState &state() const override { return values; }
    bool isKeyed() const override { return false; }
    void setFrequency(std::int64_t) override { ++asked; }
    void setMode(OperatingMode) override { ++asked; }
    void setDataMode(std::int64_t) override { ++asked; }
    void setFilter(std::int64_t filter) override {
        FUZZ_CHECK(filter >= 1 && filter <= 3);
        ++asked;
    }
    void setFilterWidth(std::int64_t) override { ++asked; }
    void setLevel(RadioLevel, std::int64_t value) override {
        FUZZ_CHECK(value >= 0 && value <= 255);
        ++asked;
    }
    void setPreamp(std::int64_t) override { ++asked; }
    void setAGC(std::int64_t value) override {
        FUZZ_CHECK(value >= 1 && value <= 3);
        ++asked;
    }
    void setAttenuator(std::int64_t) override { ++asked; }
    // Counted in keys and not in asked, so that a key can be traced to its line. The answer is
    // fixed for the whole input.
    KeyAnswer key() override {
        ++keys;
        return keyAnswer;
    }
    // Releasing the key is an ordinary request: any line may cause it, but not while the radio is
    // disconnected.
    void unkey() override { ++asked; }

    bool hasSubReceiver() const override { return false; }
    std::optional<rigctl::Vfo> selectedVfo() const override { return vfo; }
    std::optional<rigctl::Receiver> selectedReceiver() const override { return std::nullopt; }
    rigctl::OtherVfo otherVfo() const override { return other; }
    rigctl::Offsets offsets() const override { return {}; }
    void selectVfo(rigctl::Vfo) override { ++asked; }
    // With hasSubReceiver false there is no second receiver to choose, so reaching this call at
    // all is a failure.
    void selectReceiver(rigctl::Receiver) override { FUZZ_CHECK(false); }
    void equalizeVfos() override { ++asked; }
    void swapVfos() override { ++asked; }
    void setSplit(bool) override { ++asked; }
    void setOtherFrequency(std::int64_t hertz) override {
        FUZZ_CHECK(hertz >= minimumFrequency && hertz <= maximumFrequency(model()));
        ++asked;
    }
    void setOtherMode(OperatingMode, std::int64_t dataMode) override {
        FUZZ_CHECK(dataMode == 0 || dataMode == 1);
        ++asked;
    }
    void setRit(bool) override { ++asked; }
    void setXit(bool) override { ++asked; }
    void setOffset(std::int64_t hertz) override {
        FUZZ_CHECK(hertz >= -9'999 && hertz <= 9'999);
        ++asked;
    }
    bool hasTuner() const override { return true; }
    // Every panel control reads the same, 255 or unknown, even those that setPanel limits to 2.
    // Code that passes a reading straight back for break-in or the tuner would trip the check
    // there.
    std::optional<std::int64_t> panel(rigctl::Panel) const override { return panelValue; }
    // The general range is 0 to 255, with tighter limits for some controls: VOX may only be set to
    // 0, because switching it on would let sound key the transmitter.
    void setPanel(rigctl::Panel control, std::int64_t value) override {
        FUZZ_CHECK(value >= 0 && value <= 255);
        if (control == rigctl::Panel::vox)
            FUZZ_CHECK(value == 0);
        if (control == rigctl::Panel::breakIn || control == rigctl::Panel::tuner)
            FUZZ_CHECK(value <= 2);
        ++asked;
    }
    bool startTuning() override {
        ++asked;
        return true;
    }
    // Kept apart from asked because sending Morse transmits, so the target checks which line led
    // to it.
    bool sendMorse(std::string_view) override {
        ++morse;
        return true;
    }
    void stopMorse() override { ++asked; }

    bool connected = true;
    /// What the radio makes of a key: taken, refused, or not yet known.
    KeyAnswer keyAnswer = KeyAnswer::accepted;
    RadioState values;
    std::optional<rigctl::Vfo> vfo;
    rigctl::OtherVfo other;
    std::optional<std::int64_t> panelValue;
    int asked = 0;
    int keys = 0;
    int morse = 0;
};

// Deliberately wide: a T anywhere in the line passes, even inside another word. This can let a
// wrong key go unnoticed but does not raise a false alarm for "T 1" or "\set_ptt 1", while a plain
// "t" that only reads the state fails the test.
bool namesSetPTT(const std::string &line) {
    return line.find('T') != std::string::npos || line.find("set_ptt") != std::string::npos;
}

bool namesSendMorse(const std::string &line) {
    return line.find('b') != std::string::npos;
}

} // namespace

// The first byte is a set of flags: 1 connected, 2 values known, 4 key pending, 8 key refused, 16
// split, 32 VFO B. The last two count only together with 2. For example, 0x33 is a connected radio
// with known values, split on, VFO B and keys accepted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    CountingRadio radio;
    radio.connected = (data[0] & 1) != 0;
    // Bit 4 wins over bit 8, so 0x0C means pending.
    radio.keyAnswer = (data[0] & 4) != 0   ? RigctlRadio::KeyAnswer::pending
                      : (data[0] & 8) != 0 ? RigctlRadio::KeyAnswer::refused
                                           : RigctlRadio::KeyAnswer::accepted;
    // Without this bit the state keeps its defaults and the optional readings stay empty, which
    // tries the answers given before the radio has reported anything.
    if (data[0] & 2) {
        radio.values.frequency = 14'074'000;
        radio.values.modeCode = 0x01;
        radio.values.dataMode = 0;
        radio.values.filterWidthIndex = 28;
        radio.values.sMeter = 120;
        radio.values.agc = 2;
        radio.values.split = (data[0] & 16) != 0;
        radio.vfo = (data[0] & 32) != 0 ? rigctl::Vfo::b : rigctl::Vfo::a;
        radio.other = {7'074'000, 0x00, 1, 2};
        radio.panelValue = 255;
    }
    RigctlLineBuffer buffer;
    std::vector<std::string> lines;
    // All bytes go in with one call, and an input of one byte gives an empty span. What pending
    // counts afterwards is the unfinished last line, which is never answered.
    buffer.append(std::span<const char>(reinterpret_cast<const char *>(data + 1), size - 1), lines);
    FUZZ_CHECK(buffer.pending() <= RigctlLineBuffer::maxLine);
    for (const auto &line : lines) {
        FUZZ_CHECK(line.size() <= RigctlLineBuffer::maxLine);
        // The counters run on through the whole input, so only the difference across one call
        // shows what this line did.
        const int keysBefore = radio.keys;
        const int morseBefore = radio.morse;
        const auto reply = answerRigctl(line, radio);
        FUZZ_CHECK(reply.text.empty() || reply.text.back() == '\n');
        if (radio.keys != keysBefore)
            FUZZ_CHECK(namesSetPTT(line));
        if (radio.morse != morseBefore)
            FUZZ_CHECK(namesSendMorse(line));
        // Totals are enough here: connected does not change during an input, so a single request
        // from any line so far is a failure.
        if (!radio.connected)
            FUZZ_CHECK(radio.asked == 0 && radio.keys == 0 && radio.morse == 0);
        // A waiting answer is one to a key, and nothing goes out until the radio has spoken.
        if (reply.waits)
            FUZZ_CHECK(radio.keys != keysBefore && reply.text.empty());
        // Lines after a closing one stay unanswered.
        if (reply.closes)
            break;
    }
    return 0;
}
