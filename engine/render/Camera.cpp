/*
 * Picks the camera to show and converts between world, viewport and screen space. Cameras enter a
 * shared ordered list when enabled and leave it when disabled or destroyed; main and displayed
 * scan that list. The point and ray conversions all go through the same view and projection
 * matrices, so picking agrees with what is drawn.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace sk {

void Camera::describe(Builder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor);
}

void Camera::onEnable() { EnabledList<Camera, true>::add(this); }
void Camera::onDisable() { EnabledList<Camera, true>::remove(this); }
// Removing twice is harmless, as the slot is already -1 after onDisable; a pointer left in the
// static list would dangle.
Camera::~Camera() { EnabledList<Camera, true>::remove(this); }

namespace {
bool usable(const Camera* c) {
    Engine* e = Engine::tryCurrent();
    return c->isActiveAndEnabled() && (!e || e->isLive(&c->object()));
}
}  // namespace

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : allEnabled()) {
        if (!usable(c)) continue;
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Camera* Camera::displayed() {
    Camera* best = nullptr;
    Camera* mainCam = main();
    for (Camera* c : allEnabled()) {
        if (!usable(c)) continue;
        // The strict comparison keeps the earliest of equal depths, and only the main camera can
        // displace it on a tie.
        if (!best || c->depth > best->depth || (c->depth == best->depth && c == mainCam)) best = c;
    }
    return best;
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    glm::mat4 camToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The mirror comes after the inverse: a point 5 m ahead has z = 5 in camera axes and -5 in eye
    // space.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camToWorld);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    float n = std::max(nearClipPlane, 1e-4f);
    // Keeps far beyond near even when the fields are equal or swapped, since the projection
    // divides by their difference.
    float f = std::max(farClipPlane, n * 1.001f);
    return glm::perspective(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, n, f);
}

glm::vec3 Camera::worldToViewportPoint(glm::vec3 world, float aspect) const {
    glm::vec4 eye = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix(aspect) * eye;
    // Avoids dividing by zero for points level with the camera; a negative w is kept, so callers
    // must check z before trusting x and y.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -eye.z};
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world, glm::vec2 screenPixels) const {
    glm::vec3 v = worldToViewportPoint(world, screenPixels.y > 0 ? screenPixels.x / screenPixels.y : 1.0f);
    return {v.x * screenPixels.x, v.y * screenPixels.y, v.z};
}

Ray Camera::screenPointToRay(glm::vec2 screenPoint, glm::vec2 screenPixels) const {
    float aspect = screenPixels.y > 0 ? screenPixels.x / screenPixels.y : 1.0f;
    glm::vec2 ndc = screenPoint / glm::max(screenPixels, glm::vec2(1.0f)) * 2.0f - 1.0f;
    glm::mat4 inv = glm::inverse(projectionMatrix(aspect) * viewMatrix());
    glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
    // Two depths under one pixel, each divided by its own w, give the direction; for an 800 by 600
    // screen, (400, 300) maps to (0, 0), straight ahead.
    glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
    return {transform().position(), glm::normalize(pb - pa)};
}

}  // namespace sk
