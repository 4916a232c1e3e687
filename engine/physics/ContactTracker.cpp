#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RecordLookup.h"
#include "engine/physics/RigidBody.h"

namespace sk {

namespace {

constexpr float kEnterDistance = 0.0f;   // m
constexpr float kStayDistance = 0.01f;   // m
constexpr std::size_t kMaxPoints = 8;    // per pair and step
constexpr int kExitAfter = 2;            // steps without a touching point

glm::vec3 velocityAt(const ColliderRecord* c, const btVector3& p) {
    const BodyRecord* b = movingBodyOf(c);
    if (!b) return glm::vec3(0.0f);
    const btRigidBody& body = *b->body;
    // Kinematic velocities are worked out inside the step; dynamic ones are taken from before it.
    glm::vec3 v = b->kinematic ? toGlm(body.getLinearVelocity()) : b->stepVelocity;
    glm::vec3 w = b->kinematic ? toGlm(body.getAngularVelocity()) : b->stepAngularVelocity;
    return v + glm::cross(w, toGlm(p - body.getCenterOfMassPosition()));
}

Object* bodyObjectOf(const ColliderRecord* c) {
    const BodyRecord* b = movingBodyOf(c);
    return b ? &b->component->object() : nullptr;
}

bool stillThere(const Ref<Collider>& r, std::uint32_t id) {
    const Collider* c = r.get();
    return c && c->physicsId() == id;
}

}  // namespace

void ContactTracker::collect(btDispatcher& dispatcher, std::vector<ContactEvent>& out) {
    live_.clear();
    index_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            const float distance = pt.getDistance();
            if (distance > kStayDistance) continue;
            ColliderRecord* c0 = colliderAt(m->getBody0(), pt.m_index0);
            ColliderRecord* c1 = colliderAt(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool swap = c1->id < c0->id;
            ColliderRecord* a = swap ? c1 : c0;
            ColliderRecord* b = swap ? c0 : c1;
            const std::uint64_t key = (std::uint64_t(a->id) << 32) | b->id;
            auto [it, fresh] = index_.try_emplace(key, live_.size());
            if (fresh) {
                Live l{key, distance, {}};
                l.event.trigger = a->trigger || b->trigger;
                l.event.a = a->component;
                l.event.b = b->component;
                l.event.bodyA = bodyObjectOf(a);
                l.event.bodyB = bodyObjectOf(b);
                l.event.idA = a->id;
                l.event.idB = b->id;
                live_.push_back(std::move(l));
            }
            Live& l = live_[it->second];
            l.minDistance = std::min(l.minDistance, distance);
            if (l.event.trigger || l.event.contacts.size() >= kMaxPoints) continue;
            // m_normalWorldOnB points from body 1 toward body 0.
            const glm::vec3 normal = toGlm(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            l.event.contacts.push_back({toGlm(mid), normal, distance});
            if (l.event.contacts.size() == 1) l.event.relativeVelocity = velocityAt(a, mid) - velocityAt(b, mid);
            l.event.impulse += normal * pt.getAppliedImpulse();
        }
    }
    std::sort(live_.begin(), live_.end(), [](const Live& x, const Live& y) { return x.key < y.key; });

    std::vector<Pair>& next = next_;  // kept between steps, so the pair list is not reallocated every step
    next.clear();
    next.reserve(live_.size());
    std::size_t i = 0, j = 0;
    auto keep = [&](const ContactEvent& e, std::uint64_t key) { next.push_back({key, e.a, e.b, e.bodyA, e.bodyB, e.idA, e.idB, e.trigger, 0}); };
    while (i < touching_.size() || j < live_.size()) {
        if (j == live_.size() || (i < touching_.size() && touching_[i].key < live_[j].key)) {
            Pair& p = touching_[i++];
            // A pair whose collider went away is dropped silently.
            if (!stillThere(p.a, p.idA) || !stillThere(p.b, p.idB)) continue;
            if (++p.missed < kExitAfter) {
                next.push_back(p);
                continue;
            }
            ContactEvent e;
            e.kind = ContactEvent::Kind::Exit;
            e.trigger = p.trigger;
            e.a = p.a;
            e.b = p.b;
            e.bodyA = p.bodyA;
            e.bodyB = p.bodyB;
            e.idA = p.idA;
            e.idB = p.idB;
            out.push_back(std::move(e));
        } else if (i == touching_.size() || live_[j].key < touching_[i].key) {
            Live& l = live_[j++];
            if (l.minDistance > kEnterDistance) continue;
            l.event.kind = ContactEvent::Kind::Enter;
            keep(l.event, l.key);
            out.push_back(std::move(l.event));
        } else {
            Live& l = live_[j++];
            ++i;
            l.event.kind = ContactEvent::Kind::Stay;
            keep(l.event, l.key);
            out.push_back(std::move(l.event));
        }
    }
    touching_.swap(next);
}

}  // namespace sk
