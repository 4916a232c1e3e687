/*
 * Puts the physics component types into the global type registry, and gives an engine its physics
 * world: one already installed is returned as it is, and otherwise a new one is created and handed
 * to the engine.
 */
#include "engine/physics/Module.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace sk {

void registerPhysicsTypes() {
    auto& r = TypeRegistry::global();
    r.add<RigidBody>();
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<MeshCollider>();
    r.add<PhysicsWheel>();
}

PhysicsWorld& installPhysics(Engine& engine) {
    if (PhysicsWorld* w = engine.system<PhysicsWorld>()) return *w;
    return *engine.addSystem(std::make_unique<PhysicsWorld>());
}

}  // namespace sk
