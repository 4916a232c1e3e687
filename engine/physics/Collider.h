#pragma once
// engine/physics: the base of every collider — trigger flag, centre offset and surface material.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace sk {

class PhysicsWorld;
class RigidBody;
struct ColliderRecord;
struct ColliderShape;

// A collider belongs to the nearest RigidBody on its object or an ancestor; without one it is static. Triggers
// report enter, stay and exit for every other collider that overlaps them and push nothing. A static collider
// follows its Transform when game code moves it; a collider on a body keeps the place it had in the body when it
// was enabled (call refreshShape after moving or reparenting it).
//
// Kinematic bodies meet dynamic bodies and triggers, not static scenery or each other (no events for those pairs).
// Triggers meet everything except static scenery and other static triggers.
class Collider : public Component {
    SK_COMPONENT(Collider)
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};    // local offset of the shape from the object's origin
    float friction = 0.6f;     // Coulomb coefficient; two touching colliders use the mean of theirs
    float bounciness = 0.0f;   // 0..1; two touching colliders use the mean of theirs

    static void describe(Builder<Collider>& t);
    ~Collider() override;
    void onEnable() override;
    void onDisable() override;

    RigidBody* attachedRigidbody() const;
    // Shape fields and isTrigger are read when the collider is enabled; call this after changing them at run time.
    void refreshShape();
    // Nonzero while the collider is in a physics world.
    std::uint32_t physicsId() const;

    // Builds the collision shape at a world scale. `onBody` asks for a shape a moving body can carry.
    virtual void buildShape(ColliderShape& out, glm::vec3 scale, bool onBody) const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    ColliderRecord* rec_ = nullptr;
};

}  // namespace sk
