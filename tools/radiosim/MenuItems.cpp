/*
 * Stores the value bytes sent for each menu item uninterpreted and returns them on a later read;
 * the presence of bytes after the item number is what separates a set from a read.
 */
#include "MenuItems.h"

#include <algorithm>

namespace orvane::sim {

CommandReply MenuItems::command(ByteView payload) {
    // The item number is four decimal digits in two bytes, as every menu item is numbered.
    const bool isItem = payload.size() >= 2 &&
                        std::all_of(payload.begin(), payload.begin() + 2, [](std::uint8_t b) {
                            return (b >> 4) <= 9 && (b & 0x0F) <= 9;
                        });
    if (!isItem)
        return CommandReply::ng();
    // The key holds the digits undecoded: item bytes 01 23 give 0x0123, which stays unique per
    // item.
    const auto item = static_cast<std::uint16_t>(payload[0] << 8 | payload[1]);
    const auto value = payload.subspan(2);
    if (!value.empty()) {
        values_[item] = Bytes(value.begin(), value.end());
        return CommandReply::ok();
    }
    Bytes reply = {0x05, payload[0], payload[1]};
    if (const auto found = values_.find(item); found != values_.end())
        reply.insert(reply.end(), found->second.begin(), found->second.end());
    else
        reply.push_back(0x00);
    return CommandReply::data(0x1A, reply);
}

} // namespace orvane::sim
