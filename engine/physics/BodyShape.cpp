/*
 * Gathers a body's solid colliders into one compound about the object's origin, from which Bullet
 * works out centre of mass and principal inertia. The inertia is then turned back into body axes
 * and the children are shifted about the centre. A body without solids returns early with no
 * compound.
 */
#include "engine/physics/BodyShape.h"

#include <algorithm>
#include <vector>

#include "engine/physics/BodyRecord.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderRecord.h"
#include "engine/physics/Pose.h"
#include "engine/physics/RigidBody.h"

namespace sk {

BodyShape BodyShape::build(const BodyRecord& b, float mass, const glm::vec3* customCom) {
    BodyShape out;
    out.inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
    out.com = customCom ? *customCom * b.scale : glm::vec3(0.0f);
    if (b.solids.empty()) return out;

    const Object& o = b.component->object();
    out.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    float volume = 0.0f;
    // The floor keeps the divisor above zero and is repeated below so the shares add up to mass:
    // volumes 3 and 1 split 8 kg into 6 and 2.
    for (const ColliderRecord* s : b.solids) volume += std::max(s->shape.volume, 1e-6f);
    std::vector<btScalar> masses;
    for (const ColliderRecord* s : b.solids) {
        const Object& so = s->component->object();
        Pose rp = &so == &o ? Pose{} : relativePose(so, &o);
        glm::vec3 colScale = glm::abs(b.scale * rp.scale);
        glm::vec3 pos = b.scale * rp.position + rp.rotation * (s->component->center * colScale);
        // The compound stores only a raw pointer; the collider's record keeps ownership, so the
        // shape must outlive the compound.
        out.compound->addChildShape(toBt(pos, rp.rotation), s->shape.shape.get());
        masses.push_back(mass * std::max(s->shape.volume, 1e-6f) / volume);
    }
    btTransform principal;
    btVector3 principalInertia;
    out.compound->calculatePrincipalAxisTransform(masses.data(), principal, principalInertia);
    const btMatrix3x3& R = principal.getBasis();
    for (int i = 0; i < 3; ++i) {
        float v = 0.0f;
        // Diagonal of R * I * R^T: after a 90 degree turn about Z, body x takes the principal y
        // inertia.
        for (int k = 0; k < 3; ++k) v += R[i][k] * R[i][k] * principalInertia[k];
        out.inertia[i] = std::max(v, 1e-4f * mass);
    }
    if (!customCom) out.com = toGlm(principal.getOrigin());
    for (int i = 0; i < out.compound->getNumChildShapes(); ++i) {
        btTransform t = out.compound->getChildTransform(i);
        t.setOrigin(t.getOrigin() - toBt(out.com));
        // false puts off the bounds update, done once after the loop.
        out.compound->updateChildTransform(i, t, false);
    }
    out.compound->recalculateLocalAabb();
    return out;
}

}  // namespace sk
