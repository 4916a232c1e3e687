#pragma once
// engine/core: an object's place in the world — local position, rotation and scale under its parent.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

class Object;

enum class Space { Self, World };

// World frame: X right, Y up, Z forward; a positive rotation about +Y turns forward toward right.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return owner_; }
    Transform* parent() const;

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        markChanged();
    }
    void setLocalRotation(glm::quat q) {
        localRotation_ = glm::normalize(q);
        markChanged();
    }
    void setLocalScale(glm::vec3 s) {
        localScale_ = s;
        markChanged();
    }
    // Euler angles in degrees (z, then x, then y), each in [0, 360).
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 position() const;
    glm::quat rotation() const;
    void setPosition(glm::vec3 world);
    void setRotation(glm::quat world);
    void setPositionAndRotation(glm::vec3 world, glm::quat rot);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(glm::vec3 degrees);
    // The world scale, ignoring any shear from rotated non-uniform parents.
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 transformPoint(glm::vec3 local) const;
    glm::vec3 inverseTransformPoint(glm::vec3 world) const;
    glm::vec3 transformDirection(glm::vec3 local) const { return rotation() * local; }
    glm::vec3 inverseTransformDirection(glm::vec3 world) const { return glm::inverse(rotation()) * world; }
    glm::vec3 transformVector(glm::vec3 local) const;
    glm::vec3 inverseTransformVector(glm::vec3 world) const;

    void translate(glm::vec3 delta, Space space = Space::Self);
    // Rotates by Euler angles in degrees, in the object's own frame or the world's.
    void rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
    void lookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

    // A stamp taken from one counter for the whole run each time this local pose is set (or the object changes
    // parent), so it only grows. The newest stamp over the object and its ancestors tells cheaply whether the world
    // pose may have moved since it was last looked at: scenery that nobody moves is never compared.
    std::uint64_t changeStamp() const { return stamp_; }
    std::uint64_t worldChangeStamp() const;
    void markChanged() { stamp_ = ++stamps_; }

private:
    inline static std::uint64_t stamps_ = 0;
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};
    Object& owner_;
    std::uint64_t stamp_ = 0;
    // World matrices, rotation and position as last computed, valid while worldChangeStamp() is the stamp beside them: the
    // car's components ask for the same poses many times a frame. Each is computed exactly as without the cache.
    mutable std::uint64_t toWorldStamp_ = kNever, toLocalStamp_ = kNever, rotationStamp_ = kNever, positionStamp_ = kNever;
    mutable glm::mat4 toWorld_{1.0f}, toLocal_{1.0f};
    mutable glm::quat rotation_{1, 0, 0, 0};
    mutable glm::vec3 position_{0.0f};
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1.0f};
};

}  // namespace sk
