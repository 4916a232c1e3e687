// Every car carries the world's kit: coins, surfaces, ramps and recovery, wired to its own parts, with a wall
// bounce fitted to its mass.
#include <string>

#include "WorldFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/play/CoinManager.h"
#include "game/vehicle/Controller.h"
#include "game/world/ParticleEffects.h"
#include "game/world/PosManipulation.h"
#include "game/world/RampDetection.h"

namespace sk::test {
namespace {

TEST(CarKit, EveryCarCarriesItWiredToItself) {
    for (int i = 0; i < 10; ++i) {
        const std::string name = "car" + std::to_string(i);
        SCOPED_TRACE(name);
        WorldRig r(false, "Stunt");
        Object* car = r.place(name, {0, 0, 0});
        ASSERT_TRUE(car) << r.problems();
        EXPECT_TRUE(car->getComponent<CoinManager>());
        EXPECT_TRUE(car->getComponent<RampDetection>());
        PosManipulation* pm = car->getComponent<PosManipulation>();
        ASSERT_TRUE(pm);
        EXPECT_TRUE(pm->crashClip);
        // The bounce's force acts over one 0.02 s step: PlayerForce x 0.02 x 0.02 / mass is the sideways throw.
        const float throwSpeed = pm->PlayerForce * 0.02f * 0.02f / car->getComponent<RigidBody>()->mass;
        EXPECT_GT(throwSpeed, 5.0f);
        EXPECT_LT(throwSpeed, 9.0f) << "a few metres, not out of the world";

        Object* body = car->find("Body");
        ASSERT_TRUE(body);
        ParticleEffects* fx = body->getComponent<ParticleEffects>();
        ASSERT_TRUE(fx) << "on the collider, so it hears the volumes and its parent is the car";
        EXPECT_TRUE(body->getComponent<Collider>());
        EXPECT_EQ(fx->Controller.get(), car->getComponent<Controller>());
        EXPECT_TRUE(fx->GrassSound);
        EXPECT_EQ(fx->camParentControl.get(), car->find("Camera Rig"));
        for (const Ref<ParticleSystem>* p : {&fx->waterParticle, &fx->grassParticle, &fx->LeafParticle}) {
            ASSERT_TRUE(*p);
            EXPECT_TRUE((*p)->object().isDescendantOf(car));
            EXPECT_FALSE((*p)->playOnAwake) << (*p)->object().name();
        }
    }
}

}  // namespace
}  // namespace sk::test
