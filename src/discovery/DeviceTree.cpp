/*
 * Searches a port's links in order for a by-id name, else gives its node.
 */
#include "DeviceTree.h"

namespace orvane {

std::string stablePortName(const DeviceEvent &event) {
    for (const auto &link : event.links) {
        if (link.rfind("/dev/serial/by-id/", 0) == 0)
            return link;
    }
    return event.devnode;
}

} // namespace orvane
