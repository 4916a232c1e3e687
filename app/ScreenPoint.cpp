/*
 * Projects an object's position through the main camera and reports the pixel, the depth and the
 * material colour; it changes nothing in the scene. A bad selector throws, while a scene without a
 * main camera gets an "ok" false reply.
 */
#include "app/ScreenPoint.h"

#include <stdexcept>

#include "app/Driver.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Screen.h"

namespace sk {

nlohmann::json screenPoint(Engine& engine, const nlohmann::json& r) {
    if (!r.contains("object") || !r["object"].is_string()) throw std::invalid_argument("\"object\" must be a string");
    Object* o = selectObject(engine, r["object"].get<std::string>());
    if (!o) throw std::invalid_argument("no object \"" + r["object"].get<std::string>() + "\"");
    Camera* cam = Camera::main();
    if (!cam) return {{"ok", false}, {"error", "the scene has no main camera"}};
    const glm::vec2 size(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    const glm::vec3 p = cam->worldToScreenPoint(o->transform().position(), size);
    nlohmann::json color = nullptr;
    if (auto* mr = o->getComponent<MeshRenderer>(); mr && mr->material) {
        const Color c = mr->material->color;
        color = {c.r, c.g, c.b, c.a};
    }
    // The projection measures y from the bottom and the reply from the top: on a 720-pixel-high
    // screen, p.y = 700 becomes y = 20.
    return {{"ok", true}, {"x", p.x}, {"y", size.y - p.y}, {"depth", p.z}, {"inFront", p.z > 0.0f}, {"color", color}};
}

}  // namespace sk
