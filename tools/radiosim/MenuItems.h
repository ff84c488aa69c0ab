#pragma once

#include "CommandReply.h"
#include "protocol/Bytes.h"

#include <cstdint>
#include <map>

namespace orvane::sim {

/// The radio's menu settings (1A 05 with a two-byte item number) that the simulator has no
/// model of: a value set is kept and read back as set, and an item never set reads 00, so that
/// a station program that writes its menu items and checks them finds the radio agreeing.
class MenuItems {
public:
    /// `payload` is what follows 1A 05: the item number, then the value to set, if any.
    CommandReply command(ByteView payload);

private:
    std::map<std::uint16_t, Bytes> values_;
};

} // namespace orvane::sim
