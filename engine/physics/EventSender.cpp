/*
 * Delivers a step's contact events to the components on both sides, a's side first and then b's.
 * Each event is turned into one side's view of it, with the other collider named and the vectors
 * pointing that side's way, and goes to the collider's own object and then to the object of the
 * body that carries it. Callbacks may destroy or disable things between two sends, so the
 * colliders and targets are looked up and checked again along the way.
 */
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

std::uint16_t triggerBit(Kind k) {
    return k == Kind::Enter ? Component::kNoTriggerEnter : k == Kind::Stay ? Component::kNoTriggerStay : Component::kNoTriggerExit;
}
std::uint16_t collisionBit(Kind k) {
    return k == Kind::Enter ? Component::kNoCollisionEnter : k == Kind::Stay ? Component::kNoCollisionStay : Component::kNoCollisionExit;
}

void sendSide(Engine& engine, const ContactEvent& e, bool sideA) {
    Collider* self = (sideA ? e.a : e.b).get();
    Collider* otherNow = (sideA ? e.b : e.a).get();
    if (!self || !otherNow) return;
    // An exit skips the id test, so a collider that has left the world, or has joined it again
    // under a new id, can still be told that the contact ended.
    if (e.kind != Kind::Exit && (self->physicsId() != (sideA ? e.idA : e.idB) || otherNow->physicsId() != (sideA ? e.idB : e.idA))) return;
    const Ref<Object>& selfBody = sideA ? e.bodyA : e.bodyB;
    const std::uint16_t bit = e.trigger ? triggerBit(e.kind) : collisionBit(e.kind);
    // Most pairs (scenery resting on the ground, say) touch objects with no component that reads the event: their
    // event is not even put together.
    Object* selfObject = &self->object();
    Object* bodyObject = selfBody.get();
    // A body on the collider's own object would otherwise make that object hear the event twice.
    if (bodyObject == selfObject) bodyObject = nullptr;
    if (!engine.listens(*selfObject, bit) && !(bodyObject && engine.listens(*bodyObject, bit))) return;

    // These references are tested again before each send, since a callback on the first target may
    // destroy the second one or the other collider.
    Ref<Collider> other = sideA ? e.b : e.a;
    Ref<Object> targets[2] = {Ref<Object>(selfObject), Ref<Object>(bodyObject)};
    const std::size_t count = bodyObject ? 2 : 1;

    if (e.trigger) {
        for (std::size_t i = 0; i < count; ++i) {
            const Ref<Object>& t = targets[i];
            Collider* o = other.get();
            if (!t || !o) continue;
            engine.sendToObject(*t, triggerName(e.kind), [&](Component& c) {
                if (e.kind == Kind::Enter) c.onTriggerEnter(*o);
                else if (e.kind == Kind::Stay) c.onTriggerStay(*o);
                else c.onTriggerExit(*o);
            }, bit);
        }
        return;
    }
    // The event's vectors are stored from a's point of view, so b gets them negated: a normal of
    // (0, 1, 0) for a reads (0, -1, 0) for b.
    const float sign = sideA ? 1.0f : -1.0f;
    Collision col;
    col.other = Ref<Object>(&other->object());
    col.otherCollider = Ref<Component>(other.get());
    col.otherBody = sideA ? e.bodyB : e.bodyA;
    col.thisCollider = Ref<Component>(self);
    // A copy, because the normals are turned in place and the event still has to serve the other
    // side.
    col.contacts = e.contacts;
    for (ContactPoint& p : col.contacts) p.normal *= sign;
    col.relativeVelocity = e.relativeVelocity * sign;
    col.impulse = e.impulse * sign;
    for (std::size_t i = 0; i < count; ++i) {
        const Ref<Object>& t = targets[i];
        if (!t) continue;
        engine.sendToObject(*t, collisionName(e.kind), [&](Component& c) {
            if (e.kind == Kind::Enter) c.onCollisionEnter(col);
            else if (e.kind == Kind::Stay) c.onCollisionStay(col);
            else c.onCollisionExit(col);
        }, bit);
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
