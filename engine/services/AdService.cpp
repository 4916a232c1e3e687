/*
 * Holds one pointer to the advertising service in use, without owning it; current() throws while
 * it is null, tryCurrent() returns the null.
 */
#include "engine/services/AdService.h"

#include <stdexcept>

namespace sk {

namespace {
AdService* g_current = nullptr;
}

AdService& AdService::current() {
    if (!g_current) throw std::logic_error("no advertising service is installed");
    return *g_current;
}
AdService* AdService::tryCurrent() { return g_current; }
void AdService::setCurrent(AdService* service) { g_current = service; }

}  // namespace sk
