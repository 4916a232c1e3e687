/*
 * Carries poses between an object's local space and the spaces above it by walking the parent
 * chain. relativePose folds position, rotation and per-axis scale upward; setWorldPose undoes the
 * parent's fold.
 */
#include "engine/physics/Pose.h"

#include "engine/core/Object.h"

namespace sk {

Pose relativePose(const Object& o, const Object* ancestor) {
    const Transform& t = o.transform();
    Pose p{t.localPosition(), t.localRotation(), t.localScale()};
    for (const Object* a = o.parent(); a && a != ancestor; a = a->parent()) {
        const Transform& at = a->transform();
        // Scale, rotate, then translate: x = 1 under an unrotated parent at x = 5 with scale 2
        // becomes 7.
        p.position = at.localPosition() + at.localRotation() * (at.localScale() * p.position);
        p.rotation = at.localRotation() * p.rotation;
        p.scale = at.localScale() * p.scale;
    }
    return p;
}

void setWorldPose(Object& o, glm::vec3 position, glm::quat rotation) {
    Transform& t = o.transform();
    if (!o.parent()) {
        t.setLocalPosition(position);
        t.setLocalRotation(rotation);
        return;
    }
    Pose parent = worldPose(*o.parent());
    glm::quat inv = glm::inverse(parent.rotation);
    glm::vec3 local = inv * (position - parent.position);
    // A zero scale cannot be divided out, so that axis keeps its undivided offset.
    for (int i = 0; i < 3; ++i) local[i] = parent.scale[i] != 0.0f ? local[i] / parent.scale[i] : local[i];
    t.setLocalPosition(local);
    t.setLocalRotation(inv * rotation);
}

}  // namespace sk
