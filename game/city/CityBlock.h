#pragma once
// game/city: one city block's buildings drawn as one merged mesh per paint plus one mesh of window bands, so a
// block costs a handful of draws however many buildings stand on it. The colliders are the scene's own.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class Mesh;
class MeshFilter;

struct CityBuilding {
    glm::vec3 position{0.0f};  // centre of the footprint at street level, in the block's axes, m
    glm::vec3 size{10.0f};     // width, height, depth, m: 0 to 10 km
    std::int32_t paint = 0;    // which of the block's wall meshes it joins
    static void describe(Builder<CityBuilding>& t) {
        // The bands of windows grow with the height: a size past any building is refused, not drawn.
        t.field("position", &CityBuilding::position).field("size", &CityBuilding::size, 0, 1e4).field("paint", &CityBuilding::paint);
    }
};

class CityBlock : public Component {
    SK_COMPONENT(CityBlock)
public:
    std::vector<CityBuilding> buildings;
    std::vector<Ref<MeshFilter>> walls;  // entry i draws the buildings of paint i
    Ref<MeshFilter> windows;             // every building's window bands
    float floorHeight = 3.2f;            // m from one band to the next: 1 to 1000
    float windowHeight = 1.4f;           // m, height of a band: 0 to 1000
    float groundFloor = 4.0f;            // m of shop front below the first band: 0 to 10 km

    static void describe(Builder<CityBlock>& t);

    void onCreate() override;

    // The merged meshes, made from `buildings`: walls and roofs for one paint, and the bands of all of them.
    std::shared_ptr<Mesh> wallMesh(std::int32_t paint) const;
    std::shared_ptr<Mesh> windowMesh() const;
};

}  // namespace sk
