#pragma once
// engine/physics (internal): from a Bullet object back to our records.
#include "engine/physics/BodyRecord.h"
#include "engine/physics/ColliderRecord.h"

namespace sk {

inline BodyRecord* bodyOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kBodyTag ? static_cast<BodyRecord*>(o->getUserPointer()) : nullptr;
}

// The collider a contact or ray touched: static and rider objects are one collider each; a body's compound child
// is found by its index.
inline ColliderRecord* colliderAt(const btCollisionObject* o, int index) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderTag) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (BodyRecord* b = bodyOf(o)) {
        if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
        if (b->solids.size() == 1) return b->solids[0];
    }
    return nullptr;
}

// The body that moves a collider record (as a solid part or as a carried trigger).
inline BodyRecord* movingBodyOf(const ColliderRecord* c) { return c ? (c->owner ? c->owner : c->rider) : nullptr; }

}  // namespace sk
