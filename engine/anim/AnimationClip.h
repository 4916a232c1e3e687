#pragma once
// engine/anim: animation clips — keyframed tracks on objects below an animator (scale, position, colour, sprite,
// activation) and events that call methods by name at given times.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"  // Reflect.h needs Object complete
#include "engine/core/Reflect.h"

namespace sk {

class Sprite;

// scale: the Transform's scale; position: a RectTransform's anchored position, else the local position; color:
// the Image's colour, else the Text's; textColor: the Text's; sprite: the Image's sprite; active: the object's
// activation. Sprite and activation change in steps, the rest is interpolated linearly.
SK_ENUM(ClipProperty, Scale, Position, Color, TextColor, Sprite, Active)

struct Keyframe {
    float time = 0.0f;            // seconds into the clip
    glm::vec4 value{0.0f};        // vectors and colours; active: x = 0 or 1
    std::shared_ptr<Sprite> sprite;
};

struct ClipTrack {
    std::string path;             // object below the animator's, "" for its own
    ClipProperty property = ClipProperty::Scale;
    int components = 3;           // how many of value's components the keys gave (position: 2 or 3)
    std::vector<Keyframe> keys;   // by time
};

struct ClipEvent {
    float time = 0.0f;            // seconds into the clip
    std::string method;           // called on the animator's object
    std::string component;        // type name; "" for the first component that has the method
    nlohmann::json arg;           // null for none
};

class AnimationClip {
public:
    std::string name;
    float length = 0.0f;          // seconds
    bool loop = false;
    std::vector<ClipTrack> tracks;
    std::vector<ClipEvent> events;  // by time

    // The track's value at a time in the clip: linear between keys (stepped for sprite and activation), held
    // before the first and after the last.
    static const Keyframe& stepKey(const ClipTrack& track, float time);
    static glm::vec4 sample(const ClipTrack& track, float time);
    // Time in the clip after `stateTime` seconds in its state: wrapped when looping, held at the end otherwise.
    float clipTime(float stateTime) const;
};

}  // namespace sk
