#pragma once
// engine/physics (internal): exact surface normals for ray hits on boxes and spheres, and a direct ray test on boxes.
#include <btBulletCollisionCommon.h>

namespace sk {

// Bullet's GJK ray test (needed for very large boxes) returns normals that are off by a milliradian or so; for a box
// or a sphere the exact normal follows from the hit point. childIndex names the compound child that was hit.
btVector3 exactNormal(const btCollisionObject* object, int childIndex, const btVector3& point, const btVector3& normal);

// The segment from -> to against a box of half extents `half` placed by `box`: where it first enters (a fraction of
// the segment) and the face's outward normal in the world. A segment that starts inside hits at once (fraction 0,
// the nearest face's normal), as Bullet's convex cast has it.
bool rayHitsBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal);

}  // namespace sk
