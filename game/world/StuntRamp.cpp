/*
 * At start, whatever the scene put in rb gives way to the object's own RigidBody.
 */
#include "game/world/StuntRamp.h"

#include "engine/physics/RigidBody.h"

namespace sk {

void StuntRamp::describe(Builder<StuntRamp>& t) { t.field("rb", &StuntRamp::rb).field("refs", &StuntRamp::refs); }

void StuntRamp::onStart() { rb.reset(getComponent<RigidBody>()); }

}  // namespace sk
