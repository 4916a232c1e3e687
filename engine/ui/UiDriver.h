#pragma once
// engine/ui: the scripted driver's UI requests. Each returns the reply: {"ok": true, ...} or {"ok": false,
// "error": "..."}.
#include <string>

#include <nlohmann/json.hpp>

namespace sk {

class Engine;
class Object;

// {"do": "pointer", "object": SEL, "action": "down" | "up" | "click"}, with SEL already resolved to `object`
// (nullptr when nothing matched). The pointer goes through the real hit test at the centre of the object's
// rectangle, so a hidden, covered or non-interactable button does not fire; the error says which it was.
nlohmann::json uiPointer(Engine& engine, Object* object, const std::string& action);
// {"do": "touch", "id": n, "phase": "began" | "moved" | "stationary" | "ended" | "canceled", "x": .., "y": ..,
// "dx": .., "dy": ..}: reported to Input as of the next frame; x, y in pixels from the lower-left corner.
nlohmann::json uiTouch(const nlohmann::json& request);
// What the `state` request shows of a UI object: its text, colour, interactable flag, anchored position, scale,
// sprite and whether it is shown. An empty object for objects with no UI component.
nlohmann::json describeUi(Object& object);

}  // namespace sk
