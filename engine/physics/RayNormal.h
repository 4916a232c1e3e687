#pragma once
// engine/physics (internal): exact surface normals for ray hits on boxes and spheres.
#include <btBulletCollisionCommon.h>

namespace sk {

// Bullet's GJK ray test (needed for very large boxes) returns normals that are off by a milliradian or so; for a box
// or a sphere the exact normal follows from the hit point. childIndex names the compound child that was hit.
btVector3 exactNormal(const btCollisionObject* object, int childIndex, const btVector3& point, const btVector3& normal);

}  // namespace sk
