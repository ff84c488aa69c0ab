// What a port answers to the identity reads, and the device paths the audio server and udev
// hand over: any bytes, cut anywhere. An answer is found the same however the bytes are cut, and
// only from an address that was asked; a USB place read from a path is a part of that path.

#include "FuzzCheck.h"

#include "discovery/IdentityReply.h"
#include "discovery/UsbPlace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace orvane;
    if (size < 2)
        return 0;
    const std::vector<std::uint8_t> asked = {0x94, 0xA4, data[0]};
    const std::size_t cut = data[1] % (size - 1) + 1;
    const ByteView bytes(data + 2, size - 2);

    IdentityListener whole(asked), pieces(asked);
    const auto once = whole.feed(bytes);
    std::optional<RadioIdentity> cutUp;
    for (std::size_t at = 0; at < bytes.size(); at += cut)
        cutUp = pieces.feed(bytes.subspan(at, std::min(cut, bytes.size() - at)));
    if (bytes.empty())
        cutUp = pieces.feed(bytes);
    FUZZ_CHECK(once == cutUp);
    if (once)
        FUZZ_CHECK(std::find(asked.begin(), asked.end(), once->address) != asked.end());

    const std::string text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    for (const auto &place : {usbDeviceInSysfsPath(text), usbDeviceInBusPath(text)}) {
        if (place.device.empty()) {
            FUZZ_CHECK(place.hub.empty());
            continue;
        }
        FUZZ_CHECK(text.find(place.device) != std::string::npos);
        FUZZ_CHECK(place.hub.size() < place.device.size());
        FUZZ_CHECK(place.device.compare(0, place.hub.size(), place.hub) == 0);
    }
    return 0;
}
