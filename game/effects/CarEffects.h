#pragma once
// game/effects: body dents and repair, sparks, tyre marks, smoke and squeal, drift earnings and the HUD's drift badge.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/effects/DentIndex.h"

namespace sk {

class AudioClip;
class AudioSource;
class MeshFilter;
class Prefab;

// The vertex positions of one mesh as captured when the car was set up (mesh-local); never changed afterwards.
struct permaVertsColl {
    std::vector<glm::vec3> permaVerts;
};

// Dents the car's body meshes around the point of each collision, throws sparks off metal and rock, plays the
// crash sound, and holds collisionBool up for 0.3 s so the drift earnings pause. Dents are only drawn: the
// colliders never change. Repair (or the R key) restores the shape captured at set-up.
class CarEffects : public Component {
    SK_COMPONENT(CarEffects)
public:
    float maxMoveDelta = 1.0f;               // world units a vertex at the impact point moves under full strength
    float maxCollisionStrength = 50.0f;      // impact speed (m/s, vertical part weighted) that gives full strength
    float YforceDamp = 0.1f;                 // weight of the vertical part of the impact velocity
    float demolutionRange = 0.5f;            // world units: radius of the dent around the impact point
    float impactDirManipulator = 0.0f;       // push direction: 0 away from the impact point, 1 toward the car's axis
    std::shared_ptr<Prefab> CrashRockSpark;  // template spawned on hitting "Rock"; unset: none
    std::shared_ptr<Prefab> CrashSpark;      // template spawned on hitting "Metal"; unset: none
    Ref<AudioSource> crashSound;             // the car's own audio source, taken at set-up
    std::shared_ptr<AudioClip> crashClip;    // crash sound
    std::vector<Ref<MeshFilter>> MeshList;   // the deformable body meshes; empty: every active mesh under the car
    static inline bool collisionBool = false;  // true while a collision is less than 0.3 s old

    static void describe(Builder<CarEffects>& t);

    void onStart() override;
    void onFrame() override;
    void onCollisionEnter(const Collision& collision) override;

    // Puts every deformable mesh back into its captured shape.
    void Repair();
    // Dents the meshes around a world point with a strength of 0..1.
    void OnMeshForce(glm::vec3 originPos, float force);
    void OnMeshForce(glm::vec4 originPosAndForce);
    // Clears collisionBool; run as the delayed call "delay".
    void delay();

    // Impact strength of a collision, 0..1.
    float strengthOf(const Collision& collision) const;

    const std::vector<Ref<MeshFilter>>& meshfilters() const { return meshfilters_; }
    float sqrDemRange() const { return sqrDemRange_; }
    const std::vector<permaVertsColl>& originalMeshData() const { return originalMeshData_; }
    // Repairs since set-up (the HUD's notice watches it).
    int repairs() const { return repairs_; }

private:
    void throwSparks(const Collision& collision);
    void playCrash();
    void feelCrash(float strength);

    std::vector<Ref<MeshFilter>> meshfilters_;
    float sqrDemRange_ = 0.25f;
    std::vector<permaVertsColl> originalMeshData_;
    std::vector<DentIndex> dentIndexes_;  // one per deformable mesh, built at its first dent
    int repairs_ = 0;
};

}  // namespace sk
