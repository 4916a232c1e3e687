/*
 * Turns a controller's JSON description into an AnimatorController in which states, clips and
 * parameters refer to each other by index rather than by name. load reads the document and hands
 * it to parse, which goes through parameters, clips, states, default state and transitions in that
 * order, because later sections look up names collected by earlier ones. readClip and readKey
 * build the clips, passing along the JSON pointer of the value being read so an error can name it.
 * A bad value ends the whole parse through the reader's fail, and the code after such a check
 * relies on it not returning.
 */
#include "engine/io/JsonReader.h"
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "engine/core/DataError.h"
#include "engine/io/JsonFile.h"
#include "engine/ui/Sprite.h"

namespace sk {

using json = nlohmann::json;

// Linear search for an exact match, -1 when there is none. parse also calls it while the list is
// still growing, so it then sees just the states read so far.
int AnimatorController::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Same contract as stateIndex. The index stays valid because parse has finished the parameter list
// before conditions look names up in it.
int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

using Reader = JsonReader;

// The iterator is dereferenced right after the check, so an unknown name must leave through fail.
ClipProperty propertyOf(const Reader& r, const json& j, const std::string& p) {
    std::string n = r.name(j, p);
    static const std::map<std::string, ClipProperty> names = {
        {"scale", ClipProperty::Scale},   {"position", ClipProperty::Position}, {"color", ClipProperty::Color},
        {"textColor", ClipProperty::TextColor}, {"sprite", ClipProperty::Sprite}, {"active", ClipProperty::Active}};
    auto it = names.find(n);
    if (it == names.end()) r.fail(p, "a property: scale, position, color, textColor, sprite or active");
    return it->second;
}

// The track's property must be set before this call, since it decides how the value is read. The
// track is also written to: key 0 records how many numbers its values have, and later keys are
// held to that count.
Keyframe readKey(const Reader& r, const json& j, const std::string& p, ClipTrack& track, std::size_t index) {
    if (!j.is_array() || j.size() != 2) r.fail(p, "a key [time, value]");
    Keyframe k;
    k.time = r.number(j[0], p + "/0");
    if (k.time < 0.0f) r.fail(p + "/0", "a time of 0 or more");
    const json& v = j[1];
    std::string vp = p + "/1";
    switch (track.property) {
        // The sprite is fetched while parsing and kept in the key, so a missing sprite stops the
        // controller from loading instead of showing up during play.
        case ClipProperty::Sprite: {
            std::string n = r.name(v, vp);
            k.sprite = Assets::get<Sprite>(n);
            if (!k.sprite) r.fail(vp, "the name of a sprite (assets/sprites/" + n + ".json does not exist)");
            break;
        }
        // A bool is stored as 1 or 0 in x, which lets active tracks use the same value field as
        // numeric ones.
        case ClipProperty::Active: k.value.x = r.boolean(v, vp) ? 1.0f : 0.0f; break;
        default: {
            // Accepted counts are exactly 3 for a scale, 2 or 3 for a position, and 3 or 4 for the
            // two colour properties.
            std::size_t lo = track.property == ClipProperty::Position ? 2 : track.property == ClipProperty::Scale ? 3 : 3;
            std::size_t hi = track.property == ClipProperty::Scale ? 3 : track.property == ClipProperty::Position ? 3 : 4;
            if (!v.is_array() || v.size() < lo || v.size() > hi)
                r.fail(vp, track.property == ClipProperty::Scale      ? "a scale [x, y, z]"
                           : track.property == ClipProperty::Position ? "a position [x, y] or [x, y, z]"
                                                                      : "a colour [r, g, b, a]");
            // Mixed sizes within a track are refused: after a first position key of [0, -30], a
            // later [0, 70, 0] fails although it would be valid in a track of its own.
            if (index == 0) track.components = static_cast<int>(v.size());
            else if (static_cast<int>(v.size()) != track.components) r.fail(vp, "as many numbers as the track's first key");
            // These defaults fill whatever the key leaves out, so a colour [1, 0.5, 0] becomes (1,
            // 0.5, 0, 1), opaque, and a position [0, -30] gets z = 0.
            k.value = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
            for (std::size_t i = 0; i < v.size(); ++i) k.value[static_cast<int>(i)] = r.number(v[i], vp + "/" + std::to_string(i));
        }
    }
    return k;
}

// Reads one clip. Along the way, last collects the latest time of any key or event, which becomes
// the length if the clip gives none.
AnimationClip readClip(const Reader& r, const std::string& clipName, const json& j, const std::string& p) {
    r.onlyKeys(j, p, {"length", "loop", "tracks", "events"});
    AnimationClip c;
    c.name = clipName;
    if (j.contains("loop")) c.loop = r.boolean(j["loop"], p + "/loop");
    float last = 0.0f;
    if (j.contains("tracks")) {
        const json& ts = j["tracks"];
        if (!ts.is_array()) r.fail(p + "/tracks", "a list of tracks");
        for (std::size_t i = 0; i < ts.size(); ++i) {
            std::string tp = p + "/tracks/" + std::to_string(i);
            r.onlyKeys(ts[i], tp, {"path", "property", "keys"});
            ClipTrack t;
            if (ts[i].contains("path")) {
                if (!ts[i]["path"].is_string()) r.fail(tp + "/path", "an object path (\"\" for the animator's own)");
                t.path = ts[i]["path"].get<std::string>();
            }
            if (!ts[i].contains("property")) r.fail(tp + "/property", "a property");
            t.property = propertyOf(r, ts[i]["property"], tp + "/property");
            // At least one key is required, which the keys.back() call after the loop depends on.
            if (!ts[i].contains("keys") || !ts[i]["keys"].is_array() || ts[i]["keys"].empty())
                r.fail(tp + "/keys", "a list of one or more keys [time, value]");
            const json& keys = ts[i]["keys"];
            for (std::size_t k = 0; k < keys.size(); ++k) {
                Keyframe key = readKey(r, keys[k], tp + "/keys/" + std::to_string(k), t, k);
                // Only a step back in time fails. Two keys may share a time, and they keep their
                // file order.
                if (!t.keys.empty() && key.time < t.keys.back().time)
                    r.fail(tp + "/keys/" + std::to_string(k) + "/0", "keys in order of time");
                t.keys.push_back(std::move(key));
            }
            // Keys are in order of time, so the final one is the track's latest.
            last = std::max(last, t.keys.back().time);
            c.tracks.push_back(std::move(t));
        }
    }
    if (j.contains("events")) {
        const json& es = j["events"];
        if (!es.is_array()) r.fail(p + "/events", "a list of events");
        for (std::size_t i = 0; i < es.size(); ++i) {
            std::string ep = p + "/events/" + std::to_string(i);
            r.onlyKeys(es[i], ep, {"time", "method", "arg", "component"});
            ClipEvent e;
            if (!es[i].contains("time")) r.fail(ep + "/time", "the time of the event, seconds");
            e.time = r.number(es[i]["time"], ep + "/time");
            if (e.time < 0.0f) r.fail(ep + "/time", "a time of 0 or more");
            if (!es[i].contains("method")) r.fail(ep + "/method", "a method name");
            e.method = r.name(es[i]["method"], ep + "/method");
            if (es[i].contains("component")) e.component = r.name(es[i]["component"], ep + "/component");
            if (es[i].contains("arg")) {
                const json& a = es[i]["arg"];
                // Arrays and objects are refused as arguments; null is accepted.
                if (!(a.is_null() || a.is_number() || a.is_boolean() || a.is_string()))
                    r.fail(ep + "/arg", "an int, float, bool or string (an object by its path)");
                e.arg = a;
            }
            last = std::max(last, e.time);
            c.events.push_back(std::move(e));
        }
        // Unlike keys, events may be listed in any order and are sorted here. The sort is stable,
        // so events at the same time stay in file order.
        std::stable_sort(c.events.begin(), c.events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    // With the last key at 0.3 and an event at 0.6 the length is 0.6; with no tracks or events it
    // is 0. An explicit length replaces this value and is not compared with it.
    c.length = last;
    if (j.contains("length")) {
        c.length = r.number(j["length"], p + "/length");
        if (c.length < 0.0f) r.fail(p + "/length", "a length of 0 or more seconds");
    }
    return c;
}

}  // namespace

// Section order matters here: a state's clip must already be in clipIndex, and a transition needs
// the finished state and parameter lists to resolve its names.
std::shared_ptr<AnimatorController> AnimatorController::parse(const json& doc, const std::string& file) {
    Reader r(file);
    r.onlyKeys(doc, "", {"parameters", "clips", "states", "defaultState", "transitions"});
    auto c = std::make_shared<AnimatorController>();

    if (doc.contains("parameters")) {
        const json& ps = doc["parameters"];
        if (!ps.is_object()) r.fail("/parameters", "an object of parameter names and types");
        // The JSON library iterates object members sorted by key, so parameter indexes follow the
        // names' order, not the file's. The same goes for the clips below.
        for (auto it = ps.begin(); it != ps.end(); ++it) {
            std::string p = "/parameters/" + it.key();
            AnimatorParameter param;
            param.name = it.key();
            std::string type;
            // The short form "Coin": "bool" gives just the type. The object form may add a
            // default, and both meet at the type check below.
            if (it.value().is_string()) {
                type = it.value().get<std::string>();
            } else {
                r.onlyKeys(it.value(), p, {"type", "default"});
                if (!it.value().contains("type")) r.fail(p + "/type", "bool or trigger");
                type = r.name(it.value()["type"], p + "/type");
                if (it.value().contains("default")) param.defaultValue = r.boolean(it.value()["default"], p + "/default");
            }
            if (type != "bool" && type != "trigger") r.fail(p, "bool or trigger");
            param.trigger = type == "trigger";
            // A trigger starts unset, even if its description has a default of true.
            if (param.trigger) param.defaultValue = false;
            c->parameters.push_back(std::move(param));
        }
    }

    std::map<std::string, int> clipIndex;
    if (doc.contains("clips")) {
        const json& cs = doc["clips"];
        if (!cs.is_object()) r.fail("/clips", "an object of clips by name");
        for (auto it = cs.begin(); it != cs.end(); ++it) {
            // Taken before the push, the current size is the index the new clip is about to get.
            clipIndex[it.key()] = static_cast<int>(c->clips.size());
            c->clips.push_back(readClip(r, it.key(), it.value(), "/clips/" + it.key()));
        }
    }

    // One state is the minimum, so the default index 0 refers to a real state when the document
    // has no defaultState.
    if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty())
        r.fail("/states", "a list of one or more states [{\"name\": ..., \"clip\": ...}]");
    const json& ss = doc["states"];
    for (std::size_t i = 0; i < ss.size(); ++i) {
        std::string p = "/states/" + std::to_string(i);
        r.onlyKeys(ss[i], p, {"name", "clip", "speed"});
        AnimatorState s;
        if (!ss[i].contains("name")) r.fail(p + "/name", "a state name");
        s.name = r.name(ss[i]["name"], p + "/name");
        // Were a state called Any, a transition's from could not tell it apart from the wildcard.
        if (s.name == "Any") r.fail(p + "/name", "a name other than Any (it stands for every state in transitions)");
        // The new state is not in the list yet, so a match is an earlier state with the same name.
        // Unique names keep lookups by name unambiguous.
        if (c->stateIndex(s.name) >= 0) r.fail(p + "/name", "a name no other state has");
        // A state without a clip is allowed and keeps clip at -1.
        if (ss[i].contains("clip")) {
            std::string cn = r.name(ss[i]["clip"], p + "/clip");
            auto it = clipIndex.find(cn);
            if (it == clipIndex.end()) r.fail(p + "/clip", "the name of a clip in /clips, not \"" + cn + "\"");
            s.clip = it->second;
        }
        if (ss[i].contains("speed")) s.speed = r.number(ss[i]["speed"], p + "/speed");
        c->states.push_back(std::move(s));
    }
    // Looked up after the state loop, so it can name a state anywhere in the list.
    if (doc.contains("defaultState")) {
        c->defaultState = c->stateIndex(r.name(doc["defaultState"], "/defaultState"));
        if (c->defaultState < 0) r.fail("/defaultState", "the name of a state");
    }

    if (doc.contains("transitions")) {
        const json& ts = doc["transitions"];
        if (!ts.is_array()) r.fail("/transitions", "a list of transitions");
        for (std::size_t i = 0; i < ts.size(); ++i) {
            std::string p = "/transitions/" + std::to_string(i);
            r.onlyKeys(ts[i], p, {"from", "to", "exitTime", "conditions"});
            AnimatorTransition t;
            if (!ts[i].contains("from")) r.fail(p + "/from", "a state name, or Any");
            std::string from = r.name(ts[i]["from"], p + "/from");
            // -1 means both "any state" and "not found" here, so the next check looks at the name
            // again to separate a real Any from a misspelt state.
            t.from = from == "Any" ? -1 : c->stateIndex(from);
            if (from != "Any" && t.from < 0) r.fail(p + "/from", "a state name, or Any");
            if (!ts[i].contains("to")) r.fail(p + "/to", "a state name");
            // Any is no valid target: no state can have that name, so the lookup gives -1 and
            // fails.
            t.to = c->stateIndex(r.name(ts[i]["to"], p + "/to"));
            if (t.to < 0) r.fail(p + "/to", "a state name");
            if (ts[i].contains("exitTime")) {
                t.hasExitTime = true;
                t.exitTime = r.number(ts[i]["exitTime"], p + "/exitTime");
                // There is no upper limit. An exit time of 2 stands for two full plays of the
                // source state's clip.
                if (t.exitTime < 0.0f) r.fail(p + "/exitTime", "a normalised time of 0 or more");
            }
            if (ts[i].contains("conditions")) {
                const json& cs = ts[i]["conditions"];
                if (!cs.is_array()) r.fail(p + "/conditions", "a list of conditions");
                for (std::size_t k = 0; k < cs.size(); ++k) {
                    std::string cp = p + "/conditions/" + std::to_string(k);
                    r.onlyKeys(cs[k], cp, {"parameter", "is"});
                    AnimatorCondition cond;
                    if (!cs[k].contains("parameter")) r.fail(cp + "/parameter", "a parameter name");
                    cond.parameter = c->parameterIndex(r.name(cs[k]["parameter"], cp + "/parameter"));
                    if (cond.parameter < 0) r.fail(cp + "/parameter", "the name of a parameter in /parameters");
                    bool trigger = c->parameters[cond.parameter].trigger;
                    // A trigger condition has no value to compare with, so "is" is refused and
                    // cond.value keeps its default of true. A bool condition must state its value.
                    if (trigger && cs[k].contains("is")) r.fail(cp + "/is", "nothing: a trigger condition holds while the trigger is set");
                    if (!trigger) {
                        if (!cs[k].contains("is")) r.fail(cp + "/is", "true or false: the value the bool must have");
                        cond.value = r.boolean(cs[k]["is"], cp + "/is");
                    }
                    t.conditions.push_back(cond);
                }
            }
            // With neither an exit time nor a condition there would be nothing to wait for, and
            // the transition would hold at once on every step.
            if (!t.hasExitTime && t.conditions.empty()) r.fail(p, "an exitTime or at least one condition");
            c->transitions.push_back(std::move(t));
        }
    }
    return c;
}

// The path below assets/ is used for reading; the "assets/" prefix is added just for the file name
// in error messages.
std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& name) {
    std::string rel = "animators/" + name + ".json";
    return parse(readAssetJson(rel), "assets/" + rel);
}

}  // namespace sk
