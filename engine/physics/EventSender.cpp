#include "engine/physics/EventSender.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactTracker.h"

namespace sk {

namespace {

using Kind = ContactEvent::Kind;

const char* triggerName(Kind k) { return k == Kind::Enter ? "onTriggerEnter" : k == Kind::Stay ? "onTriggerStay" : "onTriggerExit"; }
const char* collisionName(Kind k) {
    return k == Kind::Enter ? "onCollisionEnter" : k == Kind::Stay ? "onCollisionStay" : "onCollisionExit";
}

void sendSide(Engine& engine, const ContactEvent& e, bool sideA) {
    Ref<Collider> self = sideA ? e.a : e.b, other = sideA ? e.b : e.a;
    if (!self || !other) return;
    if (e.kind != Kind::Exit && (self->physicsId() != (sideA ? e.idA : e.idB) || other->physicsId() != (sideA ? e.idB : e.idA))) return;
    const Ref<Object>& selfBody = sideA ? e.bodyA : e.bodyB;
    std::vector<Ref<Object>> targets{Ref<Object>(&self->object())};
    if (selfBody && selfBody.get() != &self->object()) targets.push_back(selfBody);

    if (e.trigger) {
        for (const Ref<Object>& t : targets) {
            Collider* o = other.get();
            if (!t || !o) continue;
            engine.sendToObject(*t, triggerName(e.kind), [&](Component& c) {
                if (e.kind == Kind::Enter) c.onTriggerEnter(*o);
                else if (e.kind == Kind::Stay) c.onTriggerStay(*o);
                else c.onTriggerExit(*o);
            });
        }
        return;
    }
    const float sign = sideA ? 1.0f : -1.0f;
    Collision col;
    col.other = Ref<Object>(&other->object());
    col.otherCollider = Ref<Component>(other.get());
    col.otherBody = sideA ? e.bodyB : e.bodyA;
    col.thisCollider = Ref<Component>(self.get());
    col.contacts = e.contacts;
    for (ContactPoint& p : col.contacts) p.normal *= sign;
    col.relativeVelocity = e.relativeVelocity * sign;
    col.impulse = e.impulse * sign;
    for (const Ref<Object>& t : targets) {
        if (!t) continue;
        engine.sendToObject(*t, collisionName(e.kind), [&](Component& c) {
            if (e.kind == Kind::Enter) c.onCollisionEnter(col);
            else if (e.kind == Kind::Stay) c.onCollisionStay(col);
            else c.onCollisionExit(col);
        });
    }
}

}  // namespace

void EventSender::send(Engine& engine, const std::vector<ContactEvent>& events) {
    for (const ContactEvent& e : events) {
        const Collider* a = e.a.get();
        const Collider* b = e.b.get();
        if (!a || !b) continue;
        if (e.kind != Kind::Exit && (a->physicsId() != e.idA || b->physicsId() != e.idB)) continue;
        sendSide(engine, e, true);
        sendSide(engine, e, false);
    }
}

}  // namespace sk
