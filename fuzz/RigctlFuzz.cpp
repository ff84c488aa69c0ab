// Feeds the rigctld line protocol random bytes, cut into lines as the server cuts them, against
// a radio that is connected or not (the first byte says), and checks what the server promises:
// the line buffer stays within its limit, every answer ends with a line feed, nothing is asked
// of a disconnected radio, and only a set_ptt line can key.

#include "FuzzCheck.h"
#include "sharing/RigctlCommands.h"
#include "sharing/RigctlLineBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace orvane;

namespace {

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
    KeyAnswer key() override {
        ++keys;
        return keyAnswer;
    }
    void unkey() override { ++asked; }

    bool connected = true;
    /// What the radio makes of a key: taken, refused, or not yet known.
    KeyAnswer keyAnswer = KeyAnswer::accepted;
    RadioState values;
    int asked = 0;
    int keys = 0;
};

bool namesSetPTT(const std::string &line) {
    return line.find('T') != std::string::npos || line.find("set_ptt") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    CountingRadio radio;
    radio.connected = (data[0] & 1) != 0;
    radio.keyAnswer = (data[0] & 4) != 0   ? RigctlRadio::KeyAnswer::pending
                      : (data[0] & 8) != 0 ? RigctlRadio::KeyAnswer::refused
                                           : RigctlRadio::KeyAnswer::accepted;
    if (data[0] & 2) {
        radio.values.frequency = 14'074'000;
        radio.values.modeCode = 0x01;
        radio.values.dataMode = 0;
        radio.values.filterWidthIndex = 28;
        radio.values.sMeter = 120;
        radio.values.agc = 2;
    }
    RigctlLineBuffer buffer;
    std::vector<std::string> lines;
    buffer.append(std::span<const char>(reinterpret_cast<const char *>(data + 1), size - 1), lines);
    FUZZ_CHECK(buffer.pending() <= RigctlLineBuffer::maxLine);
    for (const auto &line : lines) {
        FUZZ_CHECK(line.size() <= RigctlLineBuffer::maxLine);
        const int keysBefore = radio.keys;
        const auto reply = answerRigctl(line, radio);
        FUZZ_CHECK(reply.text.empty() || reply.text.back() == '\n');
        if (radio.keys != keysBefore)
            FUZZ_CHECK(namesSetPTT(line));
        if (!radio.connected)
            FUZZ_CHECK(radio.asked == 0 && radio.keys == 0);
        // A waiting answer is one to a key, and nothing goes out until the radio has spoken.
        if (reply.waits)
            FUZZ_CHECK(radio.keys != keysBefore && reply.text.empty());
        if (reply.closes)
            break;
    }
    return 0;
}
