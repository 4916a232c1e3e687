#pragma once
// engine/render: procedural meshes, registered as mesh assets by name:
//   "box"       1 x 1 x 1, centred (24 vertices: flat faces)
//   "cylinder"  1 across, 1 tall along Y, centred
//   "wheel"     the cylinder turned onto the X axis (an axle along X): 1 across, 1 wide
//   "plane"     1 x 1 in XZ facing +Y, 10 x 10 squares
//   "ramp"      a wedge in the 1 x 1 x 1 box, rising from the bottom edge at -Z to the top edge at +Z
//   "sphere"    1 across
//   "tyre"      a wheel's tyre: 1 across, 1 wide, axle along X, rounded shoulders and side walls round a
//               bore of 0.56 across (the rim fills it)
//   "rim"       a five-spoke rim: 1 across, 1 wide, axle along X, spoke pockets recessed into both faces
//   "carbody:<length>x<width>x<height>"  a rounded car body in metres (length along Z), e.g. "carbody:4.2x1.8x0.75"
// or described in assets/meshes/<name>.json:
//   {"shape": "carbody", "size": [length, width, height], "roundness": 0.3, "segments": 24,
//    "profile": {"waist": 0.5, "cabin": [rear, front, rear at the roof, front at the roof], "tumblehome": 0.2,
//                "nose": 0.1, "tail": 0.05, "arches": [[z, y, radius], ...]}}
//     the profile (optional) draws a body with a belt line: below `waist` (a fraction of the height) the full
//     length; above it the cabin, between `cabin` (fractions of the half-length, -1 the tail, 1 the nose),
//     narrowed by `tumblehome` at the roof; `nose` and `tail` drop the deck towards the ends (fractions of the
//     height); `arches` lift the underside round each wheel (metres in the body's own space)
//   {"shape": "carglass", "body": "<carbody description>"}  the windows of that body: its cabin's sides, screen
//     and rear window less the pillars, standing 12 mm proud of the paint
//   {"shape": "carstripes", "body": "<carbody description>", "band": [0.08, 0.3]}  twin stripes over that body's
//     bonnet, roof and boot, between those fractions of the half-width either side, 6 mm proud of the paint
//   {"shape": "box" | "cylinder" | "wheel" | "ramp" | "sphere", "size": [x, y, z], "segments": 24}
//   {"shape": "plane", "size": [x, z], "segments": 10}
// Every mesh is closed (but the plane), with triangles wound so that cross(b - a, c - a) points outward.
#include <memory>
#include <string>
#include <vector>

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

    // A body drawn to a profile (see the description format above); the same lattice, so the same vertex count.
    struct CarProfile {
        float waist = 0.5f;
        glm::vec4 cabin{-0.75f, 0.45f, -0.5f, 0.15f};
        float tumblehome = 0.2f;
        float nose = 0.0f, tail = 0.0f;
        std::vector<glm::vec3> arches;  // (z, y, radius)
    };
    static std::shared_ptr<Mesh> carBody(glm::vec3 lengthWidthHeight, float roundness, int segments, const CarProfile& profile);
    static std::shared_ptr<Mesh> carGlass(glm::vec3 lengthWidthHeight, float roundness, int segments, const CarProfile& profile);
    static std::shared_ptr<Mesh> carStripes(glm::vec3 lengthWidthHeight, float roundness, int segments, const CarProfile& profile,
                                            glm::vec2 band);
    static std::shared_ptr<Mesh> tyre(glm::vec3 size = glm::vec3(1.0f), int segments = 20);
    static std::shared_ptr<Mesh> rim(glm::vec3 size = glm::vec3(1.0f), int segments = 20);

    // The mesh a name stands for (see above); nullptr when the name is neither a shape nor a file. Throws
    // DataError for a malformed name or a bad description file. A car body from a file is built on first use.
    static std::shared_ptr<Mesh> fromName(const std::string& name);
    static std::shared_ptr<Mesh> fromDescription(const nlohmann::json& j, const std::string& file);
    // As above; with later, a profiled body, its glass and its stripes are checked now and built on first use
    // (Mesh::ensureBuilt). Description files named as assets load this way.
    static std::shared_ptr<Mesh> fromDescription(const nlohmann::json& j, const std::string& file, bool later);
};

}  // namespace sk
