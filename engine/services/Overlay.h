#pragma once
// engine/services: small full-screen UI built in code for the platform's own screens (house adverts, the consent
// question, notices). They live in the kept scene, so a scene load does not take them away.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/math/Color.h"

namespace sk {

class Object;
class Text;

namespace overlay {

// Sprites the platform's screens draw their panels and buttons with — the game's sliced panel and button, set
// from its settings — so they look like the rest of the game; empty: plain rectangles.
inline std::string panelSprite, buttonSprite;

// A root canvas covering the screen, drawn above the game (sortOrder) and blocking touches under it.
Object* screen(const std::string& name, int sortOrder, Color shade);
// A rectangle under parent: anchors as fractions of the parent, position and size in canvas units.
Object* rect(Object* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position,
             glm::vec2 size);
// A rectangle with the panel sprite in `colour` behind what goes on it.
Object* panel(Object* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position,
              glm::vec2 size, Color colour);
Text* label(Object* parent, const std::string& name, const std::string& text, float fontSize, glm::vec2 anchorMin,
            glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size);
Object* button(Object* parent, const std::string& name, const std::string& caption, Color colour, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, std::function<void()> onClick);

}  // namespace overlay
}  // namespace sk
