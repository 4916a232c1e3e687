/*
 * Holds the input state for the whole process and answers questions about it. Key, mouse button,
 * touch and focus-loss reports are queued by the set functions, and beginFrame turns them into the
 * held state and the one-frame pressed and released edges. Gamepad values, acceleration, mouse
 * position and axis overrides apply at once. Axes are named mixes of keys, buttons, sticks and
 * triggers, read from a JSON asset by loadConfig and evaluated when asked for.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFile.h"

namespace sk {
namespace {

struct State {
    std::vector<AxisConfig> axes;
    std::set<std::string> down, pressedThisFrame, releasedThisFrame;  // normalised key names
    std::set<std::string> pendingDown, pendingUp, tapNext;
    // Keys that went down by a tap and are to be released at the next beginFrame.
    std::set<std::string> tapRelease;
    std::map<std::string, float, std::less<>> overrides;
    std::map<std::string, float, std::less<>> padAxes;
    std::set<std::string> padButtons;
    std::set<std::string> warnedAxes;
    // Grows whenever the axes or the overrides change, so that AxisName knows its look-up is stale.
    std::uint64_t version = 1;
    glm::vec3 accel{0.0f, 0.0f, -1.0f};
    std::vector<Touch> touches;
    std::map<int, Touch> pendingTouches;
    glm::vec2 mouse{0.0f};
    bool mousePresent = false;
    bool mouseDown[3] = {false, false, false}, mousePressed[3] = {}, mouseReleased[3] = {};
    // mousePendingSet tells a button reported up from one not reported at all.
    bool mousePending[3] = {false, false, false}, mousePendingSet[3] = {};
    Input::Rumble rumble;
    bool focused = true, focusLostPending = false, focusLost = false;
    bool touchScreen = false;
};

std::function<void(float, float, float)>& rumbleHandler() {
    static std::function<void(float, float, float)> h;
    return h;
}

State& s() {
    static State st;
    return st;
}

// Whether a set of normalised key names holds a key; most frames no key is held, so most look-ups skip the name.
bool holds(const std::set<std::string>& keys, std::string_view key) {
    return !keys.empty() && keys.count(normaliseKeyName(key)) != 0;
}

bool anyDown(const std::vector<std::string>& keys) {
    for (const auto& k : keys)
        if (holds(s().down, k)) return true;
    return false;
}

}  // namespace

std::string normaliseKeyName(std::string_view key) {
    std::string out;
    for (char c : key) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // These names share one key, so "Back", "AC Back" and "Esc" all give "escape".
    if (out == "back" || out == "ac back") out = "escape";
    if (out == "esc") out = "escape";
    return out;
}

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    return "began";
}

std::optional<TouchPhase> touchPhaseFromName(std::string_view name) {
    // Goes through touchPhaseName so the two directions agree. The match is exact: "Began" gives
    // nothing.
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Canceled})
        if (name == touchPhaseName(p)) return p;
    return std::nullopt;
}

namespace {

// The value of a configured axis from the keys, buttons, stick and triggers held now.
float axisValue(const AxisConfig& a) {
    auto& st = s();
    float v = 0.0f;
    // Opposite keys cancel out: both held gives 1 - 1 = 0, and the stick below may then decide.
    if (anyDown(a.positiveKeys)) v += 1.0f;
    if (anyDown(a.negativeKeys)) v -= 1.0f;
    // A held button overrules the keys and gives full positive.
    for (const auto& b : a.gamepadButtons)
        if (st.padButtons.count(b)) v = 1.0f;
    if (!a.gamepadAxis.empty()) {
        auto p = st.padAxes.find(a.gamepadAxis);
        // The stick has a say when keys and buttons left 0. Its value is not rescaled past the
        // dead zone: with deadZone 0.2, 0.15 is ignored and 0.3 stays 0.3.
        if (p != st.padAxes.end() && std::abs(p->second) > a.deadZone && v == 0.0f) v = a.invertGamepadAxis ? -p->second : p->second;
    }
    // Triggers come last and work against each other, each with its own dead zone check: 0.9 and
    // 0.4 with deadZone 0.2 give 0.5.
    if (v == 0.0f && a.gamepadTriggers.size() == 2) {
        auto pressed = [&](const std::string& trigger) {
            auto t = st.padAxes.find(trigger);
            return t != st.padAxes.end() && t->second > a.deadZone ? t->second : 0.0f;
        };
        v = pressed(a.gamepadTriggers[0]) - pressed(a.gamepadTriggers[1]);
    }
    return std::clamp(v, -1.0f, 1.0f);
}

float unknownAxis(std::string_view name) {
    // insert reports whether the name is new, so a missing axis read many times a frame logs one
    // error until reset() empties the set.
    if (s().warnedAxes.insert(std::string(name)).second) Log::error("Input axis \"{}\" is not set up (assets/input.json)", name);
    return 0.0f;
}

}  // namespace

float Input::getAxisRaw(std::string_view name) {
    auto& st = s();
    // An override wins over the devices and works even for a name with no configured axis.
    if (auto it = st.overrides.find(name); it != st.overrides.end()) return it->second;
    for (const auto& a : st.axes)
        if (a.name == name) return axisValue(a);
    return unknownAxis(name);
}

float Input::getAxisRaw(const AxisName& axis) {
    auto& st = s();
    // The name is looked up again when version has moved on, otherwise the remembered places are
    // used. The pointer stays good in between because std::map does not move its entries, and
    // adding, changing or removing an override raises version.
    if (axis.seen_ != st.version) {
        auto it = st.overrides.find(axis.name_);
        axis.override_ = it != st.overrides.end() ? &it->second : nullptr;
        axis.index_ = -1;
        for (std::size_t i = 0; i < st.axes.size(); ++i)
            if (st.axes[i].name == axis.name_) {
                axis.index_ = static_cast<int>(i);
                break;
            }
        axis.seen_ = st.version;
    }
    if (axis.override_) return *axis.override_;
    if (axis.index_ >= 0) return axisValue(st.axes[static_cast<std::size_t>(axis.index_)]);
    return unknownAxis(axis.name_);
}

bool Input::getKey(std::string_view key) { return holds(s().down, key); }
bool Input::getKeyDown(std::string_view key) { return holds(s().pressedThisFrame, key); }
bool Input::getKeyUp(std::string_view key) { return holds(s().releasedThisFrame, key); }
std::size_t Input::touchCount() { return s().touches.size(); }
Touch Input::touch(std::size_t index) { return index < s().touches.size() ? s().touches[index] : Touch{}; }
const std::vector<Touch>& Input::touches() { return s().touches; }
glm::vec3 Input::acceleration() { return s().accel; }
bool Input::mousePresent() { return s().mousePresent; }
glm::vec2 Input::mousePosition() { return s().mouse; }
bool Input::getMouseButton(int b) { return b >= 0 && b < 3 && s().mouseDown[b]; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < 3 && s().mousePressed[b]; }
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < 3 && s().mouseReleased[b]; }

void Input::setKey(std::string_view key, bool down) {
    std::string k = normaliseKeyName(key);
    auto& st = s();
    if (down) {
        // The latest report wins: a down removes a waiting up, so a held key reported up and then
        // down in one frame stays held.
        st.pendingUp.erase(k);
        st.pendingDown.insert(k);
    } else if (st.pendingDown.erase(k)) {
        // Down and up again within one frame: it still counts, as a press of one frame.
        st.tapNext.insert(k);
    } else {
        st.pendingUp.insert(k);
    }
}

void Input::tapKey(std::string_view key) { s().tapNext.insert(normaliseKeyName(key)); }

void Input::setAxisOverride(std::string_view name, std::optional<float> value) {
    auto& st = s();
    ++st.version;
    // A NaN or infinite value becomes 0, since clamp would let NaN through. No value removes the
    // override.
    if (value) st.overrides[std::string(name)] = std::isfinite(*value) ? std::clamp(*value, -1.0f, 1.0f) : 0.0f;
    else if (auto it = st.overrides.find(name); it != st.overrides.end()) st.overrides.erase(it);
}

// Names are stored as given, so they must match the spelling in the axis configuration.
void Input::setGamepadAxis(std::string_view axis, float value) { s().padAxes[std::string(axis)] = std::clamp(value, -1.0f, 1.0f); }

void Input::setGamepadButton(std::string_view button, bool down) {
    if (down) s().padButtons.insert(std::string(button));
    else s().padButtons.erase(std::string(button));
}

void Input::setAcceleration(glm::vec3 a) { s().accel = a; }

void Input::setTouch(int fingerId, TouchPhase phase, glm::vec2 position, glm::vec2 delta) {
    // One entry for each finger: a later report before beginFrame replaces the earlier one.
    s().pendingTouches[fingerId] = Touch{fingerId, position, delta, phase};
}

void Input::setMouse(glm::vec2 position, bool present) {
    s().mouse = position;
    s().mousePresent = present;
}

void Input::setMouseButton(int button, bool down) {
    if (button < 0 || button >= 3) return;
    s().mousePending[button] = down;
    s().mousePendingSet[button] = true;
}

void Input::beginFrame() {
    auto& st = s();
    st.pressedThisFrame.clear();
    st.releasedThisFrame.clear();
    st.focusLost = st.focusLostPending;
    st.focusLostPending = false;
    // A tapped key is down for exactly one frame: released at the start of the next.
    for (const auto& k : st.tapRelease)
        if (!st.pendingDown.count(k) && st.down.erase(k)) st.releasedThisFrame.insert(k);
    st.tapRelease.clear();
    // insert tells whether the key was up before, so repeated downs of a held key make no new
    // press.
    for (const auto& k : st.pendingDown)
        if (st.down.insert(k).second) st.pressedThisFrame.insert(k);
    for (const auto& k : st.pendingUp)
        if (!st.pendingDown.count(k) && st.down.erase(k)) st.releasedThisFrame.insert(k);
    // Taps come after releases. With no other reports, tapping "a" before frame 1 makes it pressed
    // and down in frame 1, then released in frame 2.
    for (const auto& k : st.tapNext) {
        if (st.down.insert(k).second) st.pressedThisFrame.insert(k);
        st.tapRelease.insert(k);
    }
    st.pendingDown.clear();
    st.pendingUp.clear();
    st.tapNext.clear();
    for (int b = 0; b < 3; ++b) {
        st.mousePressed[b] = st.mouseReleased[b] = false;
        // Edges come from comparing the queued state with the held one, so an unchanged report
        // makes neither.
        if (st.mousePendingSet[b]) {
            if (st.mousePending[b] && !st.mouseDown[b]) st.mousePressed[b] = true;
            if (!st.mousePending[b] && st.mouseDown[b]) st.mouseReleased[b] = true;
            st.mouseDown[b] = st.mousePending[b];
            st.mousePendingSet[b] = false;
        }
    }
    // Touches: ended ones drop; new reports replace the finger's state; the rest become stationary.
    std::vector<Touch> next;
    for (const auto& t : st.touches) {
        // Ended touches have had their frame. Fingers with a new report are skipped as well, or
        // they would appear twice.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        if (st.pendingTouches.count(t.fingerId)) continue;
        Touch kept = t;
        kept.phase = TouchPhase::Stationary;
        kept.deltaPosition = glm::vec2(0.0f);
        next.push_back(kept);
    }
    for (const auto& [id, t] : st.pendingTouches) next.push_back(t);
    // Ordering by finger id keeps indexes predictable whatever order the reports came in.
    std::sort(next.begin(), next.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
    st.touches = std::move(next);
    st.pendingTouches.clear();
}

bool Input::hasFocus() { return s().focused; }
bool Input::hasTouchScreen() { return s().touchScreen; }
void Input::setTouchScreen(bool present) { s().touchScreen = present; }
bool Input::focusLostThisFrame() { return s().focusLost; }

void Input::setFocus(bool focused) {
    State& st = s();
    // hasFocus changes at once, but the loss is reported from the next beginFrame, even if focus
    // is back by then.
    if (st.focused && !focused) st.focusLostPending = true;
    st.focused = focused;
}

void Input::rumble(float low, float high, float seconds) {
    low = std::clamp(low, 0.0f, 1.0f);
    high = std::clamp(high, 0.0f, 1.0f);
    seconds = std::max(seconds, 0.0f);
    Rumble& r = s().rumble;
    r.low = low, r.high = high, r.seconds = seconds;
    // The request is recorded even with no handler, and count tells two equal requests apart.
    ++r.count;
    if (rumbleHandler()) rumbleHandler()(low, high, seconds);
}

Input::Rumble Input::lastRumble() { return s().rumble; }

void Input::setRumbleHandler(std::function<void(float, float, float)> handler) { rumbleHandler() = std::move(handler); }

void Input::reset() {
    auto axes = std::move(s().axes);
    // version must keep growing: an AxisName could otherwise match an old number and follow a
    // pointer into the overrides map just thrown away. The axes are kept too, and so is the rumble
    // handler, which lives outside State.
    const std::uint64_t version = s().version;
    s() = State{};
    s().axes = std::move(axes);
    s().version = version + 1;
}

void Input::configure(std::vector<AxisConfig> axes) {
    s().axes = std::move(axes);
    ++s().version;
}

void Input::loadConfig(const std::string& assetName) {
    std::string file = "assets/" + assetName;
    nlohmann::json doc = readAssetJson(assetName);
    if (!doc.is_object() || !doc.contains("axes") || !doc["axes"].is_array()) throw DataError(file, "/axes", "a list of axes");
    // Axes are gathered here and handed over at the end, so a DataError part way leaves the
    // current ones in place.
    std::vector<AxisConfig> axes;
    auto strings = [&](const nlohmann::json& j, const std::string& p) {
        std::vector<std::string> out;
        if (!j.is_array()) throw DataError(file, p, "a list of names");
        // The path names the bad entry, such as /axes/0/positive/1.
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_string()) throw DataError(file, p + "/" + std::to_string(i), "a name");
            out.push_back(j[i].get<std::string>());
        }
        return out;
    };
    for (std::size_t i = 0; i < doc["axes"].size(); ++i) {
        const auto& a = doc["axes"][i];
        std::string p = "/axes/" + std::to_string(i);
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) throw DataError(file, p, "an axis with a \"name\"");
        AxisConfig c;
        c.name = a["name"].get<std::string>();
        // Going through the keys present, not the keys expected, lets a misspelt one be refused at
        // the end of the chain.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string& k = it.key();
            std::string kp = p + "/" + k;
            if (k == "name") continue;
            else if (k == "positive") c.positiveKeys = strings(it.value(), kp);
            else if (k == "negative") c.negativeKeys = strings(it.value(), kp);
            else if (k == "gamepadButtons") c.gamepadButtons = strings(it.value(), kp);
            else if (k == "gamepadTriggers") {
                c.gamepadTriggers = strings(it.value(), kp);
                // axisValue subtracts the second from the first and ignores a list of another
                // length.
                if (c.gamepadTriggers.size() != 2) throw DataError(file, kp, "two trigger names, the positive one first");
            }
            else if (k == "gamepadAxis") {
                if (!it.value().is_string()) throw DataError(file, kp, "an axis name (\"leftx\")");
                c.gamepadAxis = it.value().get<std::string>();
            } else if (k == "invert") {
                if (!it.value().is_boolean()) throw DataError(file, kp, "true or false");
                c.invertGamepadAxis = it.value().get<bool>();
            } else if (k == "deadZone") {
                if (!it.value().is_number()) throw DataError(file, kp, "a number");
                c.deadZone = it.value().get<float>();
            } else {
                throw DataError(file, kp, "an axis key (name, positive, negative, gamepadAxis, invert, deadZone, gamepadButtons, gamepadTriggers)");
            }
        }
        axes.push_back(std::move(c));
    }
    configure(std::move(axes));
}

const std::vector<AxisConfig>& Input::axes() { return s().axes; }

bool Input::hasAxis(std::string_view name) {
    // Looks at configured axes; an override alone does not count, and a miss is not logged.
    for (const auto& a : s().axes)
        if (a.name == name) return true;
    return false;
}

}  // namespace sk
