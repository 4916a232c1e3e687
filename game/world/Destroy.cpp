/*
 * Schedules its own object's destruction once at start, after DestroyTime seconds.
 */
#include "game/world/Destroy.h"

namespace sk {

void Destroy::describe(Builder<Destroy>& t) { t.field("DestroyTime", &Destroy::DestroyTime); }

void Destroy::onStart() { Object::destroy(&object(), DestroyTime); }

}  // namespace sk
