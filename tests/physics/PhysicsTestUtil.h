#pragma once
// Helpers for the physics tests: a component that records the events its object receives, and vector matchers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

namespace sk::test {

inline ::testing::AssertionResult near(glm::vec3 got, glm::vec3 want, float tol) {
    if (glm::length(got - want) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x << ", "
                                         << want.y << ", " << want.z << ") within " << tol;
}

struct Heard {
    std::string kind;         // "enter", "stay", "exit"
    std::string other;        // the other collider's object
    std::string thisCollider; // the object of this side's collider
    Collision collision;      // collisions only
};

// Records every collision and trigger event its object receives.
class EventRecorder : public Component {
    SK_COMPONENT(EventRecorder)
public:
    std::vector<Heard> collisions, triggers;

    void onCollisionEnter(const Collision& c) override { addCollision("enter", c); }
    void onCollisionStay(const Collision& c) override { addCollision("stay", c); }
    void onCollisionExit(const Collision& c) override { addCollision("exit", c); }
    void onTriggerEnter(Component& other) override { triggers.push_back({"enter", other.object().name(), "", {}}); }
    void onTriggerStay(Component& other) override { triggers.push_back({"stay", other.object().name(), "", {}}); }
    void onTriggerExit(Component& other) override { triggers.push_back({"exit", other.object().name(), "", {}}); }

    int count(const std::vector<Heard>& list, const std::string& kind) const {
        int n = 0;
        for (const Heard& h : list) n += h.kind == kind;
        return n;
    }
    int collisionCount(const std::string& kind) const { return count(collisions, kind); }
    int triggerCount(const std::string& kind) const { return count(triggers, kind); }

private:
    void addCollision(const char* kind, const Collision& c) {
        collisions.push_back({kind, c.other ? c.other->name() : "", c.thisCollider ? c.thisCollider->object().name() : "", c});
    }
};

}  // namespace sk::test
