#pragma once
// engine/physics (internal): object poses read straight from the local transforms, without matrices.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

class Object;

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

// The pose of `o` in the local space of `ancestor` (its own transform excluded), or in the world for nullptr.
Pose relativePose(const Object& o, const Object* ancestor);
inline Pose worldPose(const Object& o) { return relativePose(o, nullptr); }
// Sets the world position and rotation of an object through its local transform.
void setWorldPose(Object& o, glm::vec3 position, glm::quat rotation);

}  // namespace sk
