/*
 * Copies the input manager's scheme name onto a text label every frame, showing an empty string
 * until a manager is found.
 */
#include "game/vehicle/ControlSchemeLabel.h"

#include "engine/core/Engine.h"
#include "game/vehicle/InputManager.h"

namespace sk {

void ControlSchemeLabel::describe(Builder<ControlSchemeLabel>& t) { t.field("label", &ControlSchemeLabel::label); }

void ControlSchemeLabel::onStart() {
    if (!label) label.reset(getComponent<Text>());
}

void ControlSchemeLabel::onFrame() {
    if (!input_) input_.reset(Engine::current().findFirst<InputManager>());
    if (!label) throw MissingReferenceError("ControlSchemeLabel has no label");
    const std::string text = input_ ? input_->schemeName() : "";
    // Comparing first means the label is written only when the name changes.
    if (label->text != text) label->text = text;
}

}  // namespace sk
