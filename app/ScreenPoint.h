#pragma once
// app: the driver's "screenpoint" request — where an object shows on screen, and the colour it is painted.
#include <nlohmann/json.hpp>

namespace sk {

class Engine;

// {"do":"screenpoint","object":SEL} -> {"x","y"} in pixels from the top-left corner of the screen through the
// main camera, "depth" and "inFront" (false when the point is behind the camera), and "color", the base colour of the
// material on the object's own renderer (null without one). Screenshot checks use it to look at a thing's pixel.
nlohmann::json screenPoint(Engine& engine, const nlohmann::json& request);

}  // namespace sk
