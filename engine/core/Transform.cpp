/*
 * Computes world poses from local ones by walking up the parents, and turns world poses given by
 * callers back into local ones, which are what is stored. Setters end in markChanged, and each
 * cached world result keeps the stamp it was computed under, so a change in the object or an
 * ancestor makes the next read recompute it. Moving a parent therefore touches none of its
 * children.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace sk {

Transform* Transform::parent() const {
    Object* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::localEulerAngles() const { return quatToEuler(localRotation_); }
void Transform::setLocalEulerAngles(glm::vec3 degrees) {
    localRotation_ = eulerToQuat(degrees);
    markChanged();
}

std::uint64_t Transform::worldChangeStamp() const {
    std::uint64_t s = stamp_;
    // Stamps come from one shared counter, so a new change tops any maximum seen before. With own
    // stamp 5 and parent stamp 9 the result is 9; moving the object next gives it, say, 12, and
    // the caches miss.
    for (const Transform* p = parent(); p; p = p->parent()) s = std::max(s, p->stamp_);
    return s;
}

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorld() const {
    std::uint64_t stamp = worldChangeStamp();
    if (stamp == toWorldStamp_) return toWorld_;
    glm::mat4 m = localMatrix();
    // Each parent is multiplied on the left, giving root * parent * local, so a point meets its
    // own transform first.
    for (Transform* p = parent(); p; p = p->parent()) m = p->localMatrix() * m;
    toWorld_ = m;
    toWorldStamp_ = stamp;
    return m;
}

glm::mat4 Transform::worldToLocal() const {
    std::uint64_t stamp = worldChangeStamp();
    if (stamp == toLocalStamp_) return toLocal_;
    toLocal_ = glm::inverse(localToWorld());
    toLocalStamp_ = stamp;
    return toLocal_;
}

glm::vec3 Transform::position() const {
    Transform* p = parent();
    if (!p) return localPosition_;
    std::uint64_t stamp = worldChangeStamp();
    if (stamp == positionStamp_) return position_;
    position_ = p->transformPoint(localPosition_);
    positionStamp_ = stamp;
    return position_;
}

glm::quat Transform::rotation() const {
    Transform* first = parent();
    if (!first) return localRotation_;
    std::uint64_t stamp = worldChangeStamp();
    if (stamp == rotationStamp_) return rotation_;
    glm::quat q = localRotation_;
    for (Transform* p = first; p; p = p->parent()) q = p->localRotation_ * q;
    rotation_ = q;
    rotationStamp_ = stamp;
    return q;
}

void Transform::setPosition(glm::vec3 world) {
    Transform* p = parent();
    // Goes through the inverse of the parent's matrix, so scales above this object must not be
    // zero.
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
    markChanged();
}

void Transform::setRotation(glm::quat world) {
    Transform* p = parent();
    // world = parent * local, so local = inverse(parent) * world. Normalising keeps rounding
    // errors from building up over repeated turns.
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
    markChanged();
}

void Transform::setPositionAndRotation(glm::vec3 world, glm::quat rot) {
    setPosition(world);
    setRotation(rot);
}

glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }
void Transform::setEulerAngles(glm::vec3 degrees) { setRotation(eulerToQuat(degrees)); }

glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
    return s;
}

glm::vec3 Transform::transformPoint(glm::vec3 local) const { return glm::vec3(localToWorld() * glm::vec4(local, 1.0f)); }
glm::vec3 Transform::inverseTransformPoint(glm::vec3 world) const { return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f)); }
// A w of 0 leaves out translation but keeps rotation and scale.
glm::vec3 Transform::transformVector(glm::vec3 local) const { return glm::vec3(localToWorld() * glm::vec4(local, 0.0f)); }
glm::vec3 Transform::inverseTransformVector(glm::vec3 world) const { return glm::vec3(worldToLocal() * glm::vec4(world, 0.0f)); }

void Transform::translate(glm::vec3 delta, Space space) {
    // Self turns the delta but does not scale it: after a 90 degree turn about +Y, (0, 0, 1) moves
    // the object along world +X.
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(glm::vec3 eulerDegrees, Space space) {
    glm::quat q = eulerToQuat(eulerDegrees);
    // q on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::rotate(glm::vec3 axis, float degrees, Space space) {
    if (glm::length(axis) < 1e-12f) return;
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::lookAt(glm::vec3 worldTarget, glm::vec3 worldUp) {
    glm::vec3 d = worldTarget - position();
    if (glm::length(d) < 1e-6f) return;
    setRotation(lookRotation(d, worldUp));
}

}  // namespace sk
