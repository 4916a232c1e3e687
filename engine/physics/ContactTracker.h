#pragma once
// engine/physics (internal): turns Bullet's contact manifolds into enter, stay and exit events per collider pair.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

class btDispatcher;

namespace sk {

class Collider;
struct ColliderRecord;

struct ContactEvent {
    enum class Kind { Enter, Stay, Exit };
    Kind kind = Kind::Enter;
    bool trigger = false;
    Ref<Collider> a, b;              // a has the lower id
    Ref<Object> bodyA, bodyB;        // the objects of the bodies that carry them, if any
    std::uint32_t idA = 0, idB = 0;
    std::vector<ContactPoint> contacts;  // normals point from b toward a
    glm::vec3 relativeVelocity{0.0f};    // a's velocity minus b's at the first contact, from before the step
    glm::vec3 impulse{0.0f};             // the solver's push on a
};

// A new pair starts when its points really touch (distance <= 0); a touching pair stays while any point is within
// a centimetre, and ends only after two steps without one: Bullet drops and re-creates the pair of a rolling
// sphere now and then, which must not read as leaving and entering again. Pairs whose bodies both sleep keep their
// manifolds and so stay. Events come out in collider-id order, which makes them deterministic.
class ContactTracker {
public:
    void collect(btDispatcher& dispatcher, std::vector<ContactEvent>& out);
    void clear() {
        touching_.clear();
        next_.clear();
    }
    std::size_t touchingCount() const { return touching_.size(); }

private:
    struct Pair {
        std::uint64_t key;
        Ref<Collider> a, b;
        Ref<Object> bodyA, bodyB;
        std::uint32_t idA, idB;
        bool trigger;
        int missed;  // steps in a row without a touching point
    };
    struct Live {
        std::uint64_t key;
        float minDistance;
        ContactEvent event;
    };
    std::vector<Pair> touching_;  // sorted by key
    std::vector<Pair> next_;      // the next step's touching_, built while touching_ is read
    std::vector<Live> live_;
    std::unordered_map<std::uint64_t, std::size_t> index_;
};

}  // namespace sk
