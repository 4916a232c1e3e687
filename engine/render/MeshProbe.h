#pragma once
// engine/render: the scripted driver's view of an object's meshes — vertex count, bounds and a checksum of the shape.
#include <nlohmann/json.hpp>

namespace sk {

class Object;

// {"ok": true, "meshes": m, "vertexCount": n, "bounds": {"center": [x, y, z], "extents": [x, y, z]},
//  "checksum": "16 hex digits"} over the MeshFilter of the object and those of its descendants (inactive ones
// too), in scene order; each filter counts with the mesh it draws (its own copy when it has one). The bounds are
// in the object's own axes: every mesh's stored bounds carried into them. The checksum is a 64-bit FNV-1a over the
// bytes (little-endian) of every vertex position's floats, x y z, mesh after mesh. {"ok": false, "error": ...}
// when none of them has a mesh.
nlohmann::json describeMesh(Object& o);

}  // namespace sk
