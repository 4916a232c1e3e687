#include "engine/physics/RayNormal.h"

#include <cmath>

namespace sk {

btVector3 exactNormal(const btCollisionObject* object, int childIndex, const btVector3& point, const btVector3& normal) {
    if (!object) return normal;
    const btCollisionShape* shape = object->getCollisionShape();
    btTransform t = object->getWorldTransform();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return normal;
        t = t * compound->getChildTransform(childIndex);
        shape = compound->getChildShape(childIndex);
    }
    const btVector3 local = t.invXform(point);
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        int axis = 0;
        float best = -1.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = std::fabs(local[i]) / half[i];
            if (d > best) {
                best = d;
                axis = i;
            }
        }
        btVector3 n(0, 0, 0);
        n[axis] = local[axis] < 0 ? -1.0f : 1.0f;
        return t.getBasis() * n;
    }
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE && local.length2() > 1e-12f) return t.getBasis() * local.normalized();
    return normal;
}

}  // namespace sk
