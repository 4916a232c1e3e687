#pragma once
// engine/physics: the module's entry points — component types and the world system.
namespace sk {

class Engine;
class PhysicsWorld;

// RigidBody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and PhysicsWheel, by name.
void registerPhysicsTypes();
// Adds the physics world to the engine (once; later calls return the same world). Install it before creating
// objects with bodies or colliders: components join the world when they are enabled.
PhysicsWorld& installPhysics(Engine& engine);

}  // namespace sk
