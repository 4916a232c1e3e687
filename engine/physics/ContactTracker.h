#pragma once
// engine/physics (internal): turns Bullet's contact manifolds into enter, stay and exit events per collider pair.
#include <cstdint>
#include <vector>

#include <LinearMath/btVector3.h>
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
//
// Every step's work goes through buffers kept from the step before (the point list, the pair list and the events
// themselves), so a city of resting props costs no allocation per step.
class ContactTracker {
public:
    // Replaces the contents of `out` with this step's events, reusing its elements' storage.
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
    // Touching points of one manifold on one collider pair, in the order Bullet lists them.
    struct Run {
        std::uint64_t key;
        ColliderRecord *a, *b;
        std::uint32_t first, count;  // in points_
        float minDistance;
    };
    struct Point {
        btVector3 mid;     // halfway between the two surfaces
        glm::vec3 normal;  // from b toward a
        float distance;
        float impulse;
    };
    // This step's touching pairs: the runs of one key, in the order they were met.
    struct Live {
        std::uint64_t key;
        ColliderRecord *a, *b;
        std::uint32_t firstRun, runs;  // in order_
        float minDistance;
    };
    void fill(ContactEvent& e, const Live& l, ContactEvent::Kind kind) const;

    std::vector<Pair> touching_;  // sorted by key
    std::vector<Pair> next_;      // the next step's touching_, built while touching_ is read
    std::vector<Point> points_;
    std::vector<Run> runs_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order_;  // (key, run) sorted: runs by key, each key's in order met
    std::vector<Live> live_;     // sorted by key
};

}  // namespace sk
