#pragma once
// engine/render: procedural meshes, registered as mesh assets by name:
//   "box"       1 x 1 x 1, centred (24 vertices: flat faces)
//   "cylinder"  1 across, 1 tall along Y, centred
//   "wheel"     the cylinder turned onto the X axis (an axle along X): 1 across, 1 wide
//   "plane"     1 x 1 in XZ facing +Y, 10 x 10 squares
//   "ramp"      a wedge in the 1 x 1 x 1 box, rising from the bottom edge at -Z to the top edge at +Z
//   "sphere"    1 across
//   "carbody:<length>x<width>x<height>"  a rounded car body in metres (length along Z), e.g. "carbody:4.2x1.8x0.75"
// or described in assets/meshes/<name>.json:
//   {"shape": "carbody", "size": [length, width, height], "roundness": 0.3, "segments": 24}
//   {"shape": "box" | "cylinder" | "wheel" | "ramp" | "sphere", "size": [x, y, z], "segments": 24}
//   {"shape": "plane", "size": [x, z], "segments": 10}
// Every mesh is closed (but the plane), with triangles wound so that cross(b - a, c - a) points outward.
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/Mesh.h"

namespace sk {

class MeshShapes {
public:
    static std::shared_ptr<Mesh> box(glm::vec3 size = glm::vec3(1.0f));
    static std::shared_ptr<Mesh> cylinder(glm::vec3 size = glm::vec3(1.0f), int segments = 24);
    static std::shared_ptr<Mesh> wheel(glm::vec3 size = glm::vec3(1.0f), int segments = 32);
    static std::shared_ptr<Mesh> plane(glm::vec2 size = glm::vec2(1.0f), int segments = 10);
    static std::shared_ptr<Mesh> ramp(glm::vec3 size = glm::vec3(1.0f));
    static std::shared_ptr<Mesh> sphere(glm::vec3 size = glm::vec3(1.0f), int segments = 24);
    // A rounded box with a cabin drawn in above the waist; one shared vertex per point, so a dent stays smooth.
    // roundness 0..1 is the corner radius as a fraction of the smallest half-size; segments per edge, 2..64
    // (24 gives 3,458 vertices).
    static std::shared_ptr<Mesh> carBody(float length, float width, float height, float roundness = 0.3f, int segments = 24);

    // The mesh a name stands for (see above); nullptr when the name is neither a shape nor a file. Throws
    // DataError for a malformed name or a bad description file.
    static std::shared_ptr<Mesh> fromName(const std::string& name);
    static std::shared_ptr<Mesh> fromDescription(const nlohmann::json& j, const std::string& file);
};

}  // namespace sk
