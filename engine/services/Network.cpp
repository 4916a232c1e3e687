/*
 * Answers whether the machine has a network interface in use with an IPv4 or IPv6 address. A
 * forced answer comes first, then a recent cached one, and only then a fresh walk of the
 * interfaces. The globals have no lock, so calls belong on one thread.
 */
#include "engine/services/Network.h"

#include <chrono>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace sk {

namespace {
std::optional<bool> g_override;
std::optional<bool> g_cached;
std::chrono::steady_clock::time_point g_askedAt;
}  // namespace

bool Network::systemReachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // An interface may have no address at all, so the null check must come before the family
        // is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
        int family = i->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}

bool Network::reachable() {
    if (g_override) return *g_override;
    // The garage asks every frame; the interfaces do not change that fast.
    auto now = std::chrono::steady_clock::now();
    // An answer 300 ms old is reused; one 501 ms old is replaced.
    if (!g_cached || now - g_askedAt > std::chrono::milliseconds(500)) {
        g_cached = systemReachable();
        g_askedAt = now;
    }
    return *g_cached;
}

void Network::setOverride(std::optional<bool> value) { g_override = value; }
std::optional<bool> Network::override() { return g_override; }

}  // namespace sk
