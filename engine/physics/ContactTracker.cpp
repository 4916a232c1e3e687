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

// A weak reference costs an atomic count to copy; most steps hand out the same pairs as the step before, so a
// reference that already names the target is left alone.
template <class T>
void point(Ref<T>& r, T* target) {
    if (r.get() != target || !target) r.reset(target);
}
template <class T>
void point(Ref<T>& r, const Ref<T>& from) {
    T* target = from.get();
    if (!target || r.get() != target) r = from;
}

}  // namespace

void ContactTracker::fill(ContactEvent& e, const Live& l, ContactEvent::Kind kind) const {
    e.kind = kind;
    e.trigger = l.a->trigger || l.b->trigger;
    e.idA = l.a->id;
    e.idB = l.b->id;
    e.contacts.clear();
    e.relativeVelocity = glm::vec3(0.0f);
    e.impulse = glm::vec3(0.0f);
    if (e.trigger) return;
    // The first points met, in Bullet's order, and the push summed over exactly those.
    for (std::uint32_t r = l.firstRun; r < l.firstRun + l.runs && e.contacts.size() < kMaxPoints; ++r) {
        const Run& run = runs_[order_[r].second];
        for (std::uint32_t k = run.first; k < run.first + run.count && e.contacts.size() < kMaxPoints; ++k) {
            const Point& p = points_[k];
            e.contacts.push_back({toGlm(p.mid), p.normal, p.distance});
            if (e.contacts.size() == 1) e.relativeVelocity = velocityAt(l.a, p.mid) - velocityAt(l.b, p.mid);
            e.impulse += p.normal * p.impulse;
        }
    }
}

void ContactTracker::collect(btDispatcher& dispatcher, std::vector<ContactEvent>& out) {
    // 1. The touching points, as runs of one collider pair within one manifold.
    points_.clear();
    runs_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        Run* run = nullptr;
        for (int j = 0; j < n; ++j) {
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
            if (!run || run->key != key) {
                runs_.push_back({key, a, b, static_cast<std::uint32_t>(points_.size()), 0, distance});
                run = &runs_.back();
            }
            // m_normalWorldOnB points from body 1 toward body 0.
            const glm::vec3 normal = toGlm(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            points_.push_back({(pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f, normal, distance,
                               pt.getAppliedImpulse()});
            ++run->count;
            run->minDistance = std::min(run->minDistance, distance);
        }
    }

    // 2. One live pair per key; a pair met in several manifolds keeps its runs in the order they were met.
    order_.clear();
    for (std::uint32_t r = 0; r < runs_.size(); ++r) order_.emplace_back(runs_[r].key, r);
    std::sort(order_.begin(), order_.end());
    live_.clear();
    for (std::uint32_t r = 0; r < order_.size(); ++r) {
        const Run& run = runs_[order_[r].second];
        if (!live_.empty() && live_.back().key == run.key) {
            Live& l = live_.back();
            ++l.runs;
            l.minDistance = std::min(l.minDistance, run.minDistance);
            continue;
        }
        live_.push_back({run.key, run.a, run.b, r, 1, run.minDistance});
    }

    // 3. Merged with last step's pairs, in key order: enter, stay or (after kExitAfter misses) exit.
    std::size_t written = 0;
    auto event = [&]() -> ContactEvent& {
        if (written == out.size()) out.emplace_back();
        return out[written++];
    };
    std::vector<Pair>& next = next_;
    next.clear();
    next.reserve(live_.size());
    std::size_t i = 0, j = 0;
    while (i < touching_.size() || j < live_.size()) {
        if (j == live_.size() || (i < touching_.size() && touching_[i].key < live_[j].key)) {
            Pair& p = touching_[i++];
            // A pair whose collider went away is dropped silently.
            if (!stillThere(p.a, p.idA) || !stillThere(p.b, p.idB)) continue;
            if (++p.missed < kExitAfter) {
                next.push_back(std::move(p));
                continue;
            }
            ContactEvent& e = event();
            e.kind = ContactEvent::Kind::Exit;
            e.trigger = p.trigger;
            e.a = std::move(p.a);
            e.b = std::move(p.b);
            e.bodyA = std::move(p.bodyA);
            e.bodyB = std::move(p.bodyB);
            e.idA = p.idA;
            e.idB = p.idB;
            e.contacts.clear();
            e.relativeVelocity = glm::vec3(0.0f);
            e.impulse = glm::vec3(0.0f);
        } else if (i == touching_.size() || live_[j].key < touching_[i].key) {
            const Live& l = live_[j++];
            if (l.minDistance > kEnterDistance) continue;
            next.push_back({l.key, Ref<Collider>(l.a->component), Ref<Collider>(l.b->component),
                            Ref<Object>(bodyObjectOf(l.a)), Ref<Object>(bodyObjectOf(l.b)), l.a->id, l.b->id,
                            l.a->trigger || l.b->trigger, 0});
            const Pair& p = next.back();
            ContactEvent& e = event();
            fill(e, l, ContactEvent::Kind::Enter);
            point(e.a, p.a);
            point(e.b, p.b);
            point(e.bodyA, p.bodyA);
            point(e.bodyB, p.bodyB);
        } else {
            const Live& l = live_[j++];
            Pair& p = touching_[i++];
            // The pair as it is now: its colliders may have moved to another body since it started.
            point(p.a, l.a->component);
            point(p.b, l.b->component);
            point(p.bodyA, bodyObjectOf(l.a));
            point(p.bodyB, bodyObjectOf(l.b));
            p.trigger = l.a->trigger || l.b->trigger;
            p.missed = 0;
            ContactEvent& e = event();
            fill(e, l, ContactEvent::Kind::Stay);
            point(e.a, p.a);
            point(e.b, p.b);
            point(e.bodyA, p.bodyA);
            point(e.bodyB, p.bodyB);
            next.push_back(std::move(p));
        }
    }
    out.resize(written);
    touching_.swap(next);
}

}  // namespace sk
