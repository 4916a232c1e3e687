#pragma once
// engine/services: network reachability — whether any interface other than loopback is up with an address.
// Tests and the driver can put an answer in its place.
#include <optional>

namespace sk {

class Network {
public:
    // The override when one is set, else the system's answer (asked again at most every half second).
    static bool reachable();
    // The system's answer, asked now.
    static bool systemReachable();
    static void setOverride(std::optional<bool> value);
    static std::optional<bool> override();
};

}  // namespace sk
