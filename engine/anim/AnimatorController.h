#pragma once
// engine/anim: animation controllers — states, each playing a clip, and transitions between them driven by named
// bool and trigger parameters. One controller (a shared asset) serves any number of animators.
//
// File format, assets/animators/<name>.json (comments allowed):
// {
//   "parameters": {"Coin": "bool", "Pause": {"type": "bool", "default": false}, "Hit": "trigger"},
//   "clips": {
//     "CoinPop": {
//       "length": 0.6,        // seconds; default: the time of the last key or event
//       "loop": false,        // default false; a looping clip wraps, a one-shot holds its last pose
//       "tracks": [
//         {"path": "Icon", "property": "scale",    "keys": [[0, [1, 1, 1]], [0.3, [1.4, 1.4, 1]], [0.6, [1, 1, 1]]]},
//         {"path": "",     "property": "position", "keys": [[0, [0, -30]], [0.6, [0, 70]]]},
//         {"path": "Label","property": "color",    "keys": [[0, [1, 1, 1, 1]], [0.6, [1, 1, 1, 0]]]},
//         {"path": "Icon", "property": "sprite",   "keys": [[0, "coin_on"], [0.3, "coin_off"]]},
//         {"path": "Glow", "property": "active",   "keys": [[0, true], [0.5, false]]}
//       ],
//       "events": [{"time": 0.6, "method": "CoinAnim", "arg": false, "component": "AnimationManager"}]
//     }
//   },
//   "states": [{"name": "Idle"}, {"name": "Coin", "clip": "CoinPop", "speed": 1}],  // the first is where it starts
//   "defaultState": "Idle",   // optional
//   "transitions": [
//     {"from": "Idle", "to": "Coin", "conditions": [{"parameter": "Coin", "is": true}]},
//     {"from": "Coin", "to": "Idle", "exitTime": 1},          // after one full play of the clip (normalised time)
//     {"from": "Any",  "to": "Coin", "conditions": [{"parameter": "Hit"}]}   // a trigger; used up when it fires
//   ]
// }
// Track paths name objects below the animator's object ("" is the object itself); properties are scale,
// position (a rectangle's anchored position, else the local position), color (the Image's, else the Text's),
// textColor, sprite (by sprite name) and active. Events call a method by name on the animator's object (on the
// named component, or the first component that has the method), with an optional argument, when the clip's time
// passes theirs. Each step at most one transition fires: transitions from "Any" first, then the current state's,
// in file order; one fires when all its conditions hold and, if it has an exit time, the state has played that
// far. A transition from "Any" never re-enters the state already playing. Transitions are immediate.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"

namespace sk {

struct AnimatorParameter {
    std::string name;
    bool trigger = false;
    bool defaultValue = false;
};

struct AnimatorState {
    std::string name;
    int clip = -1;         // index into clips, -1 for none
    float speed = 1.0f;
};

struct AnimatorCondition {
    int parameter = 0;     // index into parameters
    bool value = true;     // bools: the value that passes; triggers: set
};

struct AnimatorTransition {
    int from = -1;         // state index; -1 for any state
    int to = 0;
    bool hasExitTime = false;
    float exitTime = 1.0f; // normalised time of the source state (1 = one full play of its clip)
    std::vector<AnimatorCondition> conditions;
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int stateIndex(std::string_view name) const;
    int parameterIndex(std::string_view name) const;

    // Reads a controller description; throws DataError with the file and the JSON pointer of a bad value.
    static std::shared_ptr<AnimatorController> parse(const nlohmann::json& doc, const std::string& file);
    // Loads assets/animators/<name>.json.
    static std::shared_ptr<AnimatorController> load(const std::string& name);
};

}  // namespace sk
