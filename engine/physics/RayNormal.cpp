/*
 * Finds box hits and surface normals in the shape's own frame, where a box's faces line up with
 * the axes, then turns the normal back to the world. exactNormal refines a hit already found and
 * returns the caller's normal for shapes it doesn't handle; rayHitsBox finds the hit itself by
 * clipping the segment against three pairs of faces.
 */
#include "engine/physics/RayNormal.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
            // Distance is taken in proportion to the half extent, so long boxes work: with half
            // (2, 1, 1) and local (1.9, 1, 0) the ratios are 0.95 and 1, and the y face wins
            // although x is larger.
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
    // A point almost at the centre has no direction to normalize.
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE && local.length2() > 1e-12f) return t.getBasis() * local.normalized();
    return normal;
}

bool rayHitsBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal) {
    const btVector3 o = box.invXform(from);
    const btVector3 d = box.getBasis().transpose() * (to - from);
    btScalar enter = -1.0f, exit = 1.0f;
    int axis = -1;
    btScalar side = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(o[i]) > half[i]) inside = false;
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > half[i]) return false;  // parallel to this pair of faces, outside them
            continue;
        }
        // With half 1, o = -3 and d = 4 the faces are crossed at 0.5 and 1, so the segment enters
        // through the - face halfway along.
        btScalar t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
        btScalar s = -1.0f;  // entering through the -i face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        // The segment is in the box only once it is between all three pairs, so the latest entry
        // gives the fraction and the face.
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        exit = std::min(exit, t1);
    }
    if (inside) {
        // As Bullet's convex cast has it: a hit where the segment starts, on the face nearest in proportion.
        axis = 0;
        btScalar best = -1.0f;
        for (int i = 0; i < 3; ++i) {
            const btScalar r = half[i] > 0.0f ? std::fabs(o[i]) / half[i] : 0.0f;
            if (r > best) best = r, axis = i;
        }
        fraction = 0.0f;
        btVector3 n(0, 0, 0);
        n[axis] = o[axis] < 0.0f ? -1.0f : 1.0f;
        normal = box.getBasis() * n;
        return true;
    }
    // Starting outside with a negative entry means the box lies behind the start.
    if (axis < 0 || enter < 0.0f || enter > exit || enter > 1.0f) return false;
    fraction = enter;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    normal = box.getBasis() * n;
    return true;
}

}  // namespace sk
