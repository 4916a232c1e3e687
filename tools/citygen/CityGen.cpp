// citygen: lays out the free-roam city from a seed and writes it as a scene file.
//
//   citygen [--seed N] [--out FILE]      (default seed 9, default output standard output)
//
// The city is a 4 x 4 grid of blocks 64 m apart with 16 m roads between them (8 m each way of the centre line;
// kerbs 16 cm high). Each block is buildings, a park with trees, or a dirt lot with ramps. Street lamps stand at
// two corners of every kerbed block. Traffic cars drive loops round single blocks 4 m out from the kerb, block on
// their right, so two loops never cross and the player has room to pass. East of the city lies a lake with
// boats; a car that drives into it sinks and comes back on the outer road. The same seed always gives the same
// bytes: the generator has its own random numbers and rounds every value it writes to the centimetre.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CityWriter.h"

using json = nlohmann::ordered_json;

namespace {

// SplitMix64: tiny, and the same sequence everywhere.
struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }  // [0, 1)
    double range(double a, double b) { return a + (b - a) * unit(); }
    int below(int n) { return static_cast<int>(unit() * n); }
};

double r2(double v) {
    double r = std::round(v * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0" in the file
}
json v3(double x, double y, double z) { return json::array({r2(x), r2(y), r2(z)}); }

constexpr int kBlocks = 4;            // per side
constexpr double kPitch = 64.0;       // block centre to block centre, m
constexpr double kRoad = 16.0;        // road width, kerb to kerb
constexpr double kHalfBlock = (kPitch - kRoad) / 2.0;  // 24: kerb line from the block centre
constexpr double kKerb = 0.16;        // kerb and pavement height
constexpr double kLane = kHalfBlock + kRoad / 4.0;     // 28: centre of the lane next to the kerb
constexpr double kCorner = 7.0;       // radius of the traffic's turn round a block corner
constexpr double kCityHalf = kBlocks / 2.0 * kPitch + kRoad / 2.0;  // 136: outer edge of the outer roads
constexpr int kPaints = 6;            // building paints

double blockCentre(int i) { return (i - (kBlocks - 1) / 2.0) * kPitch; }

enum class Kind { Buildings, Park, Dirt };

json mesh(const char* mesh, const char* material) {
    return json::array({{{"type", "MeshFilter"}, {"mesh", mesh}}, {{"type", "MeshRenderer"}, {"material", material}}});
}
json visual(const std::string& name, json pos, json scale, const char* m, const char* mat) {
    return {{"name", name}, {"position", pos}, {"scale", scale}, {"components", mesh(m, mat)}};
}
json trigger(json size, json centre) {
    return {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", size}, {"center", centre}};
}

struct City {
    Rng rng;
    std::vector<Kind> kinds = std::vector<Kind>(kBlocks * kBlocks, Kind::Buildings);
    json objects = json::array();
    json lamps = json::array(), markers = json::array();
    int lampCount = 0;

    Kind kind(int i, int j) const { return kinds[static_cast<std::size_t>(j * kBlocks + i)]; }

    void chooseKinds() {
        // Two parks and a dirt lot, never on the four blocks round the junction south of the centre: that
        // junction is the one the first start point drives up to, and it should be busy with traffic.
        std::vector<int> free;
        for (int b = 0; b < kBlocks * kBlocks; ++b)
            if (b != 1 && b != 2 && b != 5 && b != 6) free.push_back(b);
        for (Kind k : {Kind::Park, Kind::Park, Kind::Dirt}) {
            int pick = rng.below(static_cast<int>(free.size()));
            kinds[static_cast<std::size_t>(free[static_cast<std::size_t>(pick)])] = k;
            free.erase(free.begin() + pick);
        }
    }

    // The lake's opening in the ground (x from, x to, half length in z): a car that drives in sinks through it
    // and leaves the water volume underneath, which brings it back on the road.
    static constexpr double kLakeWest = kCityHalf + 8, kLakeEast = kLakeWest + 80, kLakeHalfZ = 70;

    void ground() {
        // Four slabs of ground round the lake's opening, under one grass surface (the water hides the hole).
        const double half = 320;
        auto slab = [](double x0, double x1, double z0, double z1) {
            return json{{"type", "BoxCollider"}, {"size", v3(x1 - x0, 1, z1 - z0)}, {"center", v3((x0 + x1) / 2, 0, (z0 + z1) / 2)}};
        };
        json colliders = json::array({slab(-half, kLakeWest, -half, half), slab(kLakeEast, half, -half, half),
                                      slab(kLakeWest, kLakeEast, kLakeHalfZ, half), slab(kLakeWest, kLakeEast, -half, -kLakeHalfZ)});
        json children = json::array({visual("Grass", v3(0, 0, 0), v3(2 * half, 1, 2 * half), "box", "city_grass"),
                                     visual("Streets", v3(0, 0.505, 0), v3(2 * kCityHalf, 1, 2 * kCityHalf), "plane", "tarmac")});
        // A barrier round the edge of the ground, so nobody drives off the end of the world.
        const double wallH = 8, wallT = 4, edge = half - wallT / 2;
        for (int side = 0; side < 4; ++side) {
            const bool alongX = side < 2;
            const double at = (side % 2 == 0 ? 1 : -1) * edge;
            json centre = alongX ? v3(0, 0.5 + wallH / 2, at) : v3(at, 0.5 + wallH / 2, 0);
            json size = alongX ? v3(2 * half, wallH, wallT) : v3(wallT, wallH, 2 * half);
            colliders.push_back({{"type", "BoxCollider"}, {"size", size}, {"center", centre}});
            children.push_back(visual("Edge " + std::to_string(side), centre, size, "box", "wall_barrier"));
        }
        objects.push_back({{"name", "Ground"},
                           {"tag", "City"},
                           {"position", v3(0, -0.5, 0)},
                           {"components", colliders},
                           {"children", children}});
        json lines = json::array();
        for (int k = 0; k <= kBlocks; ++k) {
            double c = (k - kBlocks / 2.0) * kPitch;
            lines.push_back(visual("Centre X " + std::to_string(k), v3(c, 0.012, 0), v3(0.25, 1, 2 * kCityHalf - 2),
                                   "plane", "city_line"));
            lines.push_back(visual("Centre Z " + std::to_string(k), v3(0, 0.014, c), v3(2 * kCityHalf - 2, 1, 0.25),
                                   "plane", "city_line"));
        }
        objects.push_back({{"name", "Markings"}, {"children", lines}});
    }

    // The kerbed slab every block but the dirt lot stands on; the collider belongs to the block.
    static json slab(const char* top) {
        return json::array({visual("Kerb", v3(0, kKerb / 2, 0), v3(2 * kHalfBlock, kKerb, 2 * kHalfBlock), "box", "city_kerb"),
                            visual("Top", v3(0, kKerb + 0.003, 0), v3(2 * kHalfBlock - 0.6, 1, 2 * kHalfBlock - 0.6), "plane", top)});
    }

    json buildingsBlock(const std::string& name, double cx, double cz) {
        const std::string path = "/City/" + name + "/";
        json colliders = json::array({{{"type", "BoxCollider"}, {"size", v3(2 * kHalfBlock, kKerb, 2 * kHalfBlock)},
                                       {"center", v3(0, kKerb / 2, 0)}}});
        json buildings = json::array();
        std::vector<bool> used(kPaints, false);
        const double inner = kHalfBlock - 3.0;  // 3 m of pavement
        int cols = 2 + rng.below(2), rows = 2;
        double cw = 2 * inner / cols, rw = 2 * inner / rows;
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                double w = cw - 2.0 - rng.range(0, 2.5), d = rw - 2.0 - rng.range(0, 2.5);
                double x = -inner + cw * (c + 0.5), z = -inner + rw * (r + 0.5);
                int floors = 3 + rng.below(11);
                double h = 4.0 + floors * 3.2 + 1.0;
                int paint = rng.below(kPaints);
                used[static_cast<std::size_t>(paint)] = true;
                buildings.push_back({{"position", v3(x, kKerb, z)}, {"size", v3(w, h, d)}, {"paint", paint}});
                colliders.push_back({{"type", "BoxCollider"}, {"size", v3(w, h, d)}, {"center", v3(x, kKerb + h / 2, z)}});
            }
        json children = slab("city_pavement");
        json walls = json::array();
        for (int p = 0; p < kPaints; ++p) {
            // Unused paints still get an (empty) entry so the list lines up with the paint numbers.
            std::string wall = "Walls " + std::to_string(p);
            walls.push_back(used[static_cast<std::size_t>(p)] ? json(path + wall) : json(nullptr));
            if (!used[static_cast<std::size_t>(p)]) continue;
            std::string mat = "city_building_" + std::to_string(p);
            children.push_back({{"name", wall}, {"components", json::array({{{"type", "MeshFilter"}},
                                                                             {{"type", "MeshRenderer"}, {"material", mat}}})}});
        }
        children.push_back({{"name", "Windows"}, {"components", json::array({{{"type", "MeshFilter"}},
                                                                           {{"type", "MeshRenderer"}, {"material", "city_windows"}}})}});
        json comps = colliders;
        comps.push_back({{"type", "CityBlock"}, {"buildings", buildings}, {"walls", walls}, {"windows", path + "Windows"}});
        return {{"name", name}, {"tag", "City"}, {"position", v3(cx, 0, cz)}, {"components", comps}, {"children", children}};
    }

    json parkBlock(const std::string& name, double cx, double cz) {
        json children = slab("city_lawn");
        // The lawn: grass spray on every entry.
        children.push_back({{"name", "Lawn"}, {"tag", "Grass"}, {"components", json::array({trigger(v3(2 * kHalfBlock - 2, 2, 2 * kHalfBlock - 2), v3(0, 1, 0))})}});
        int trees = 6 + rng.below(4);
        for (int t = 0; t < trees; ++t) {
            double x = rng.range(-18, 18), z = rng.range(-18, 18), s = rng.range(0.85, 1.25);
            json tree = {{"name", "Tree " + std::to_string(t)},
                         {"position", v3(x, kKerb, z)},
                         {"children", json::array({
                              {{"name", "Trunk"}, {"position", v3(0, 1.6 * s, 0)}, {"scale", v3(0.45 * s, 3.2 * s, 0.45 * s)},
                               {"components", json::array({{{"type", "MeshFilter"}, {"mesh", "cylinder"}},
                                                           {{"type", "MeshRenderer"}, {"material", "tree_trunk"}},
                                                           {{"type", "BoxCollider"}}})}},
                              visual("Crown", v3(0, 4.4 * s, 0), v3(3.8 * s, 3.4 * s, 3.8 * s), "sphere", "tree_leaves"),
                              // Reaches the ground round the trunk, so a car brushing the tree drives through leaves.
                              {{"name", "Leaves"}, {"tag", "Tree"}, {"components", json::array({trigger(v3(4.4 * s, 6 * s, 4.4 * s), v3(0, 3 * s, 0))})}}})}};
            children.push_back(tree);
        }
        json comps = json::array({{{"type", "BoxCollider"}, {"size", v3(2 * kHalfBlock, kKerb, 2 * kHalfBlock)}, {"center", v3(0, kKerb / 2, 0)}}});
        return {{"name", name}, {"tag", "City"}, {"position", v3(cx, 0, cz)}, {"components", comps}, {"children", children}};
    }

    json dirtBlock(const std::string& name, double cx, double cz) {
        // A centimetre over the streets plane (0.01 once rounded) so the two do not fight for depth.
        json children = json::array({visual("Dirt", v3(0, 0.02, 0), v3(2 * kHalfBlock, 1, 2 * kHalfBlock), "plane", "city_dirt")});
        // Two ramps facing each other across the lot, low ends on the ground.
        for (int k = 0; k < 2; ++k) {
            double z = k == 0 ? -9.0 : 9.0, tilt = k == 0 ? -12.0 : 12.0;
            double x = rng.range(-10, 10);
            children.push_back({{"name", std::string("Ramp ") + (k == 0 ? "North" : "South")},
                                {"position", v3(x, 0.97, z)},
                                {"rotation", v3(tilt, 0, 0)},
                                {"components", json::array({{{"type", "BoxCollider"}, {"size", v3(7, 1, 14)}}})},
                                {"children", json::array({visual("Visual", v3(0, 0, 0), v3(7, 1, 14), "box", "ramp_concrete")})}});
        }
        return {{"name", name},
                {"tag", "Terrain"},
                {"position", v3(cx, 0, cz)},
                {"components", json::array({trigger(v3(2 * kHalfBlock, 3, 2 * kHalfBlock), v3(0, 1.5, 0))})},
                {"children", children}};
    }

    void lamp(double x, double z, double heading) {
        std::string n = "Lamp " + std::to_string(lampCount++);
        json pose = v3(x, kKerb, z), rot = v3(0, heading, 0);
        lamps.push_back({{"name", n},
                         {"position", pose},
                         {"rotation", rot},
                         {"components", json::array({{{"type", "RigidBody"}, {"mass", 90}, {"angularDrag", 0.5}},
                                                     {{"type", "LampRePos"}, {"Lamp", "/Lamp Markers/" + n}}})},
                         {"children", json::array({
                              // An undrawn footing, wider than the pole, that keeps it standing.
                              {{"name", "Base"}, {"position", v3(0, 0.15, 0)}, {"scale", v3(0.6, 0.3, 0.6)},
                               {"components", json::array({{{"type", "BoxCollider"}}})}},
                              {{"name", "Pole"}, {"position", v3(0, 2.8, 0)}, {"scale", v3(0.18, 5.2, 0.18)},
                               {"components", json::array({{{"type", "MeshFilter"}, {"mesh", "box"}},
                                                           {{"type", "MeshRenderer"}, {"material", "lamp_pole"}},
                                                           {{"type", "BoxCollider"}}})}},
                              visual("Arm", v3(0, 5.35, 0.6), v3(0.14, 0.14, 1.3), "box", "lamp_pole"),
                              visual("Light", v3(0, 5.22, 1.15), v3(0.4, 0.14, 0.7), "box", "lamp_light")})}});
        markers.push_back({{"name", n}, {"position", pose}, {"rotation", rot}});
    }

    void blocks() {
        json group = json::array();
        for (int j = 0; j < kBlocks; ++j)
            for (int i = 0; i < kBlocks; ++i) {
                double cx = blockCentre(i), cz = blockCentre(j);
                std::string name = "Block " + std::to_string(i) + "-" + std::to_string(j);
                switch (kind(i, j)) {
                    case Kind::Buildings: group.push_back(buildingsBlock(name, cx, cz)); break;
                    case Kind::Park: group.push_back(parkBlock(name, cx, cz)); break;
                    case Kind::Dirt: group.push_back(dirtBlock(name, cx, cz)); break;
                }
                if (kind(i, j) == Kind::Dirt) continue;
                // Two lamps on opposite corners, arms out over the road.
                const double c = kHalfBlock - 0.9;
                lamp(cx + c, cz + c, 45);
                lamp(cx - c, cz - c, 225);
            }
        objects.push_back({{"name", "City"}, {"children", group}});
        objects.push_back({{"name", "Street Lamps"}, {"children", lamps}});
        objects.push_back({{"name", "Lamp Markers"}, {"children", markers}});
    }

    // The loop round block (i, j), clockwise seen from above: up the west side, along the north, down the east,
    // back along the south. Each corner is an arc of three points, each side has a point half-way.
    static std::vector<std::pair<double, double>> loop(double cx, double cz) {
        std::vector<std::pair<double, double>> pts;
        const double pi = 3.14159265358979323846, inset = kLane - kCorner;
        const double corners[4][3] = {{-1, 1, 180}, {1, 1, 90}, {1, -1, 0}, {-1, -1, -90}};
        const double mids[4][2] = {{-kLane, 0}, {0, kLane}, {kLane, 0}, {0, -kLane}};
        for (int k = 0; k < 4; ++k) {
            pts.push_back({cx + mids[k][0], cz + mids[k][1]});
            for (int a = 0; a < 3; ++a) {
                double deg = corners[k][2] - 45.0 * a, rad = deg * pi / 180.0;
                pts.push_back({cx + corners[k][0] * inset + kCorner * std::cos(rad), cz + corners[k][1] * inset + kCorner * std::sin(rad)});
            }
        }
        return pts;
    }

    void traffic() {
        // Loops round the four blocks at the busy junction, and three more picked by the seed; ten cars in all.
        std::vector<std::pair<int, int>> loops = {{1, 0}, {2, 0}, {1, 1}, {2, 1}};
        while (loops.size() < 7) {
            std::pair<int, int> b{rng.below(kBlocks), rng.below(kBlocks)};
            bool taken = false;
            for (auto& l : loops) taken = taken || l == b;
            if (!taken) loops.push_back(b);
        }
        const int carsOn[7] = {2, 1, 2, 1, 2, 1, 1};
        json paths = json::array(), cars = json::array();
        int car = 0;
        for (std::size_t l = 0; l < loops.size(); ++l) {
            double cx = blockCentre(loops[l].first), cz = blockCentre(loops[l].second);
            auto pts = loop(cx, cz);
            std::string pname = "Loop " + std::to_string(l);
            json nodes = json::array(), refs = json::array();
            for (std::size_t p = 0; p < pts.size(); ++p) {
                nodes.push_back({{"name", "W" + std::to_string(p)}, {"position", v3(pts[p].first, 0, pts[p].second)}});
                refs.push_back("/Traffic Paths/" + pname + "/W" + std::to_string(p));
            }
            paths.push_back({{"name", pname},
                             {"components", json::array({{{"type", "GizmoPAth"}, {"gizmoColor", json::array({1, 0.85, 0.2, 1})}}})},
                             {"children", nodes}});
            for (int k = 0; k < carsOn[l]; ++k) {
                // Spread along the loop; each starts on a side's half-way point, heading for the next point.
                std::size_t at = static_cast<std::size_t>((k * 8 + 4 * rng.below(2)) % 16);
                auto [x, z] = pts[at];
                auto [nx, nz] = pts[(at + 1) % pts.size()];
                double heading = std::atan2(nx - x, nz - z) * 180.0 / 3.14159265358979323846;
                cars.push_back({{"template", "traffic_car"},
                                {"name", "Traffic Car " + std::to_string(car)},
                                {"position", v3(x, 0.05, z)},
                                {"rotation", v3(0, heading, 0)},
                                {"set", {{".", {{"AIController", {{"wayPoints", refs}, {"CurrentwaypointIndex", static_cast<int>((at + 1) % pts.size())}}}}},
                                         {"Body Meshes/Body", {{"MeshRenderer", {{"material", "traffic_paint_" + std::to_string(car % 4)}}}}}}}});
                ++car;
            }
        }
        objects.push_back({{"name", "Traffic Paths"}, {"children", paths}});
        objects.push_back({{"name", "Traffic"},
                           {"components", json::array({{{"type", "RandomColor"},
                                                        {"aiMat", json::array({"traffic_paint_0", "traffic_paint_1", "traffic_paint_2", "traffic_paint_3"})}}})},
                           {"children", cars}});
    }

    void lake() {
        // East of the city across a strip of grass: 80 m by 140 m of water, boats on two loops well inside it.
        // The volume reaches 8 m down; nothing of the scene's own ever leaves it (the boats have no collider).
        const double lx = (kLakeWest + kLakeEast) / 2, lz = 0;
        json children = json::array({visual("Surface", v3(0, 0.03, 0), v3(kLakeEast - kLakeWest, 1, 2 * kLakeHalfZ), "plane", "city_water"),
                                     visual("Bed", v3(0, -7.9, 0), v3(kLakeEast - kLakeWest, 1, 2 * kLakeHalfZ), "plane", "lake_bed")});
        // Back on the outer road, on the far side from the traffic's lane, heading north.
        json spawns = json::array(), refs = json::array();
        const double sz[3] = {-40, 0, 40};
        for (int k = 0; k < 3; ++k) {
            spawns.push_back({{"name", "Spawn " + std::to_string(k)}, {"position", v3(kCityHalf - 8 + 1.6, 0.05, sz[k])}, {"rotation", v3(0, 0, 0)}});
            refs.push_back("/Lake Spawns/Spawn " + std::to_string(k));
        }
        objects.push_back({{"name", "Lake"},
                           {"tag", "Water"},
                           {"position", v3(lx, 0, lz)},
                           {"components", json::array({trigger(v3(kLakeEast - kLakeWest, 8, 2 * kLakeHalfZ), v3(0, -4, 0)),
                                                       {{"type", "WaterCollision"}, {"waterSplash", "splash"}, {"ranPos", true}, {"spawnPoints", refs}}})},
                           {"children", children}});
        objects.push_back({{"name", "Lake Spawns"}, {"children", spawns}});
        json paths = json::array(), boats = json::array();
        const double radii[2][2] = {{28, 56}, {12, 30}};
        for (int b = 0; b < 2; ++b) {
            json nodes = json::array(), refs = json::array();
            const int n = 10;
            for (int k = 0; k < n; ++k) {
                double a = (b == 0 ? 1 : -1) * 2 * 3.14159265358979323846 * k / n;
                double x = lx + radii[b][0] * std::sin(a), z = lz + radii[b][1] * std::cos(a);
                nodes.push_back({{"name", "W" + std::to_string(k)}, {"position", v3(x, 0.05, z)}});
                refs.push_back("/Boat Paths/Boat Loop " + std::to_string(b) + "/W" + std::to_string(k));
            }
            paths.push_back({{"name", "Boat Loop " + std::to_string(b)},
                             {"components", json::array({{{"type", "GizmoPAth"}, {"gizmoColor", json::array({0.3, 0.9, 1, 1})}}})},
                             {"children", nodes}});
            double sx = lx + radii[b][0] * std::sin(0.0) - (b == 0 ? 6 : -6), sz0 = lz + radii[b][1] - 4;
            boats.push_back({{"name", "Boat " + std::to_string(b)},
                             {"position", v3(sx, 0.05, sz0)},
                             {"rotation", v3(0, b == 0 ? 90 : -90, 0)},
                             {"components", json::array({{{"type", "BoatAI"}, {"speed", 1.5}, {"maxDistanceDelta", b == 0 ? 6 : 4.5},
                                                         {"wayPoints", refs}, {"maxDistance", 2}}})},
                             {"children", json::array({visual("Hull", v3(0, 0.35, 0), v3(3, 0.9, 8), "box", "boat_hull"),
                                                       visual("Bow", v3(0, 0.35, 4.2), v3(2.1, 0.9, 2.1), "cylinder", "boat_hull"),
                                                       visual("Deck", v3(0, 0.82, -0.2), v3(2.8, 0.06, 7.6), "box", "boat_deck"),
                                                       visual("Cabin", v3(0, 1.45, -1.2), v3(2.2, 1.2, 2.8), "box", "boat_cabin")})}});
        }
        objects.push_back({{"name", "Boat Paths"}, {"children", paths}});
        objects.push_back({{"name", "Boats"}, {"children", boats}});
    }

    void coins() {
        // On the roads (the template stands its disc a metre up), never on a junction's middle (where the traffic turns) nor within 10 m of
        // another coin.
        json list = json::array();
        std::vector<std::pair<double, double>> placed;
        while (list.size() < 64) {
            int road = rng.below(kBlocks + 1);
            bool alongZ = rng.below(2) == 0;
            double c = (road - kBlocks / 2.0) * kPitch + (rng.below(2) == 0 ? -2.0 : 2.0);
            double t = rng.range(-kCityHalf + 10, kCityHalf - 10);
            double x = alongZ ? c : t, z = alongZ ? t : c;
            bool ok = std::abs(std::remainder(t, kPitch)) > kRoad / 2 + 2;
            for (auto& p : placed) ok = ok && std::hypot(p.first - x, p.second - z) > 10;
            if (!ok) continue;
            placed.push_back({x, z});
            list.push_back({{"template", "coin"}, {"name", "Coin " + std::to_string(list.size())}, {"position", v3(x, 0, z)}});
        }
        objects.push_back({{"name", "Coins"}, {"children", list}});
    }

    void play() {
        objects.push_back({{"name", "Sun"}, {"position", v3(0, 80, 0)}, {"rotation", v3(50, 30, 0)},
                           {"components", json::array({{{"type", "Light"}, {"color", json::array({1, 0.95, 0.86, 1})}, {"intensity", 1.1}, {"shadows", true}}})}});
        objects.push_back({{"name", "Sky"},
                           {"components", json::array({{{"type", "RenderSettings"},
                                                        {"ambientLight", json::array({0.46, 0.48, 0.56, 1})},
                                                        {"fog", true},
                                                        {"fogColor", json::array({0.74, 0.79, 0.86, 1})},
                                                        {"fogDensity", 0.0045},
                                                        {"skyColor", json::array({0.34, 0.55, 0.85, 1})}}})}});
        // On the right-hand side of the road, beside the centre line where the traffic (nearer the kerb) passes them:
        // A just short of the busy junction, B driving in from the west, C out of town
        // toward the lake.
        objects.push_back({{"name", "Start Points"},
                           {"children", json::array({{{"name", "Start A"}, {"position", v3(1.6, 0.05, -88)}, {"rotation", v3(0, 0, 0)}},
                                                     {{"name", "Start B"}, {"position", v3(-118, 0.05, -1.6)}, {"rotation", v3(0, 90, 0)}},
                                                     {{"name", "Start C"}, {"position", v3(124, 0.05, -1.6)}, {"rotation", v3(0, 90, 0)}}})}});
        objects.push_back({{"name", "Game Control"},
                           {"components", json::array({{{"type", "GameControl"},
                                                        {"Car", json::array({"car0", "car1", "car2", "car3", "car4", "car5", "car6", "car7", "car8", "car9"})},
                                                        {"vehicleStartPosition", json::array({"Start Points/Start A", "Start Points/Start B", "Start Points/Start C"})},
                                                        {"ranPos", true}}})}});
        // Lamps go dark while the car is on the dirt lot.
        objects.push_back({{"name", "Game Manager"}, {"components", json::array({{{"type", "GameManager"}, {"StreeLamp", "/Street Lamps"}}})}});
        objects.push_back({{"template", "touch_controls"}, {"name", "VehicleCanvas"}});
        objects.push_back({{"template", "hud_drive"}, {"name", "HUD"},
                           {"set", {{"Pause Canvas", {{"PauseMenu", {{"VehicleCanvas", "/VehicleCanvas"}}}}}}}});
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 9;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            seed = std::strtoull(argv[++i], &end, 10);
            if (!end || *end) { std::cerr << "citygen: --seed takes a whole number\n"; return 2; }
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::cerr << "usage: citygen [--seed N] [--out FILE]\n";
            return 2;
        }
    }
    City city{Rng{seed}};
    city.chooseKinds();
    city.ground();
    city.blocks();
    city.traffic();
    city.lake();
    city.coins();
    city.play();
    json scene = {{"objects", city.objects}};
    std::string header = "// Game: the free-roam city. Written by tools/citygen from seed " + std::to_string(seed) +
                         "; change the generator and run\n// `citygen --seed " + std::to_string(seed) +
                         " --out assets/scenes/game.json` rather than editing this file.\n";
    std::string text = citygen::writeScene(scene, header);
    if (out.empty()) {
        std::cout << text;
        return 0;
    }
    std::ofstream f(out, std::ios::binary);
    if (!f) { std::cerr << "citygen: cannot write " << out << "\n"; return 1; }
    f << text;
    return f.good() ? 0 : 1;
}
