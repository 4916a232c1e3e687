/*
 * Hands the configured link to the installed opener, checking the link first, so a call logs at
 * most one error.
 */
#include "game/play/StoreLink.h"

#include "engine/core/Log.h"

namespace sk {

void StoreLink::open() {
    if (url.empty()) {
        Log::error("Cannot open the store page: its link is not set");
        return;
    }
    if (!opener) {
        Log::error("Cannot open the store page: this platform has no link handler");
        return;
    }
    opener(url);
}

}  // namespace sk
