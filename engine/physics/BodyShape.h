#pragma once
// engine/physics (internal): a body's compound shape, centre of mass and inertia from its solid colliders.
#include <memory>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

namespace sk {

struct BodyRecord;

struct BodyShape {
    std::unique_ptr<btCompoundShape> compound;  // null without solid colliders
    glm::vec3 com{0.0f};                        // from the object's origin, in the body's axes
    btVector3 inertia{1, 1, 1};                 // local, for `mass`

    // The mass is shared between the colliders by volume. The children are placed about the centre of mass, which
    // is theirs unless `customCom` (object-local, before scale) is given; the body keeps the object's axes and takes
    // the diagonal of the inertia tensor in them. Without colliders the body is a 0.5 m ball.
    static BodyShape build(const BodyRecord& b, float mass, const glm::vec3* customCom);
};

}  // namespace sk
