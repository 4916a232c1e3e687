/*
 * Turns the object a little each late frame, scaling the step by frame time so frame rate doesn't
 * matter.
 */
#include "game/world/RotateObjects.h"

#include "engine/core/Time.h"

namespace sk {

void RotateObjects::describe(Builder<RotateObjects>& t) { t.field("RotationSpeed", &RotateObjects::RotationSpeed); }

void RotateObjects::onLateFrame() {
    transform().rotate(glm::vec3(0.0f, 1.0f, 0.0f), -RotationSpeed * Time::deltaTime(), Space::Self);
}

}  // namespace sk
