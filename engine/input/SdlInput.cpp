/*
 * Collects SDL events into a per-frame record and passes the outcome to Input once the frame's
 * events are in. SdlInput::feed takes the events one by one; pointer position and controller
 * values go straight to Input, while keys, mouse buttons and fingers wait in State until
 * endOfEvents reduces them to one result each. That is why a press and release within one frame is
 * not lost. setSurface has to run before feed for positions to match the real window, and
 * endOfEvents must follow the last feed of the frame.
 */
#include "engine/input/SdlInput.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace sk {
namespace {

// A frame's events for one key: which kinds arrived, and the state after the last one. Down, up,
// down therefore ends as held.
struct KeyEvents {
    bool sawDown = false, sawUp = false, endsDown = false;
};

// A frame's events for one finger; delta sums the movement of them all, position is the latest.
struct FingerEvents {
    bool began = false, ended = false, moved = false;
    glm::vec2 position{0.0f}, delta{0.0f};
};

// keys, fingers and the mouse event flags are emptied by each endOfEvents. The finger ids,
// endLater, mouseReleaseLater and the tilt values carry over to later frames.
struct State {
    glm::ivec2 window{1280, 720}, drawable{1280, 720};
    std::map<std::string, KeyEvents> keys;
    bool mouseEvents[3] = {};       // a button event arrived this frame
    bool mouseEndsDown[3] = {};
    bool mousePressed[3] = {};      // went down this frame
    bool mouseReleaseLater[3] = {}; // pressed and released in one frame: the release goes out next frame
    std::map<SDL_FingerID, int> fingerIds;     // SDL finger -> our finger id
    std::map<int, FingerEvents> fingers;       // this frame's events by our id
    std::vector<int> endLater;                 // fingers that began and ended in one frame
    std::vector<int> idsInUse;
    bool mouseFinger = false;
    glm::vec2 mousePos{0.0f};
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    SDL_Sensor* accel = nullptr;
    float rightX = 0.0f;     // the right stick, for the stand-in tilt
    bool q = false, e = false;
    float keyTilt = 0.0f;
    float lastStandIn = 0.0f;
};

State& s() {
    static State st;
    return st;
}

// Scales points to pixels and flips y. With a 1280x720 window and a 2560x1440 drawable, point
// (100, 20) becomes (200, 1400).
glm::vec2 pointToPixels(float x, float y) {
    const auto& st = s();
    float sx = st.window.x > 0 ? static_cast<float>(st.drawable.x) / st.window.x : 1.0f;
    float sy = st.window.y > 0 ? static_cast<float>(st.drawable.y) / st.window.y : 1.0f;
    return {x * sx, (static_cast<float>(st.window.y) - y) * sy};
}

// With ids 0 and 2 in use this gives 1. It does not reserve the id; the caller adds it to
// idsInUse.
int freeFingerId() {
    auto& st = s();
    for (int id = 0;; ++id)
        if (std::find(st.idsInUse.begin(), st.idsInUse.end(), id) == st.idsInUse.end()) return id;
}

// Called once the finger's end has gone to Input, so no new finger can take the id while the old
// one still has to end.
void releaseFingerId(int id) {
    auto& v = s().idsInUse;
    v.erase(std::remove(v.begin(), v.end(), id), v.end());
}

void fingerDown(int id, glm::vec2 pos) {
    FingerEvents& f = s().fingers[id];
    f.began = true;
    f.ended = false;
    f.position = pos;
    f.delta = glm::vec2(0.0f);
}

// Where Input last saw a finger (for the movement of the first event of a frame).
glm::vec2 lastPosition(int id, glm::vec2 fallback) {
    // Input still holds the previous frame's touches here, as this frame's are written only in
    // endOfEvents.
    for (const Touch& t : Input::touches())
        if (t.fingerId == id) return t.position;
    // Falling back to the new position makes the movement zero for a finger Input does not know.
    return fallback;
}

// Adds up the steps within a frame: last seen at x 100, then events at 110 and 130, gives a delta
// of 10 + 20 = 30.
void fingerMove(int id, glm::vec2 pos) {
    FingerEvents& f = s().fingers[id];
    glm::vec2 from = f.began || f.moved ? f.position : lastPosition(id, pos);
    f.delta += pos - from;
    f.moved = true;
    f.position = pos;
}

// The lift can be at a new place, so its last step is added to delta as well.
void fingerUp(int id, glm::vec2 pos) {
    FingerEvents& f = s().fingers[id];
    glm::vec2 from = f.began || f.moved ? f.position : lastPosition(id, pos);
    f.delta += pos - from;
    f.position = pos;
    f.ended = true;
}

const char* keyName(const SDL_Keysym& k) {
    if (k.sym == SDLK_AC_BACK) return "Escape";
    return SDL_GetKeyName(k.sym);
}

void openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::warn("Game controller {} cannot be opened: {}", deviceIndex, SDL_GetError());
        return;
    }
    // The map is keyed by instance id because the removal event carries that id, while a device
    // index is valid only for opening.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (s().pads.count(id)) return;
    s().pads[id] = pad;
    Log::info("Game controller: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
}

void closePad(SDL_JoystickID id) {
    auto it = s().pads.find(id);
    if (it == s().pads.end()) return;
    SDL_GameControllerClose(it->second);
    s().pads.erase(it);
    // Nothing stays held by a controller that is gone.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        if (const char* n = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a))) Input::setGamepadAxis(n, 0.0f);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b))) Input::setGamepadButton(n, false);
    s().rightX = 0.0f;
}

// Input's order is left, right, middle, unlike SDL's numbering; other buttons give -1 and feed
// drops them.
int mouseIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

void SdlInput::open() {
    auto& st = s();
    if (st.accel) return;
    if (SDL_WasInit(SDL_INIT_SENSOR))
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                // A sensor that fails to open leaves accel null, and the loop tries the next one.
                st.accel = SDL_SensorOpen(i);
                if (st.accel) {
                    Log::info("Accelerometer: {}", SDL_SensorGetDeviceName(i) ? SDL_SensorGetDeviceName(i) : "unnamed");
                    break;
                }
            }
    Input::setTouchScreen(SDL_GetNumTouchDevices() > 0);
    // The pads are looked up when a rumble is requested, so controllers plugged in after open are
    // shaken too.
    Input::setRumbleHandler([](float low, float high, float seconds) {
        // Maps 0..1 to SDL's 16-bit strength, clamping first so the cast cannot overflow: 0.5
        // gives 32767, 2.0 gives 65535.
        auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
        // Seconds to milliseconds, at most ten seconds: 0.25 gives 250.
        const Uint32 ms = static_cast<Uint32>(std::min(seconds, 10.0f) * 1000.0f);
        // A pad without motors says so and is left alone.
        for (auto& [id, pad] : s().pads) SDL_GameControllerRumble(pad, motor(low), motor(high), ms);
    });
}

void SdlInput::close() {
    auto& st = s();
    // The handler goes first, so no rumble request can reach a controller being closed.
    Input::setRumbleHandler(nullptr);
    if (st.accel) SDL_SensorClose(st.accel);
    st.accel = nullptr;
    // closePad erases from pads, which would invalidate a loop running over that map, so the ids
    // are copied first.
    std::vector<SDL_JoystickID> ids;
    for (auto& [id, pad] : st.pads) ids.push_back(id);
    for (auto id : ids) closePad(id);
    // This also puts the surface back to 1280x720, so setSurface is needed again after reopening.
    st = State{};
}

bool SdlInput::hasAccelerometer() { return s().accel != nullptr; }

void SdlInput::setSurface(glm::ivec2 windowPoints, glm::ivec2 drawablePixels) {
    // At least 1 in each direction, so a window reported as 0x0 never leads to a division by zero.
    s().window = glm::max(windowPoints, glm::ivec2(1));
    s().drawable = glm::max(drawablePixels, glm::ivec2(1));
}

void SdlInput::feed(const SDL_Event& ev) {
    auto& st = s();
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A repeat counted as a press would turn a held key's release in the same frame into a
            // new tap.
            if (ev.key.repeat) break;
            bool down = ev.type == SDL_KEYDOWN;
            const char* name = keyName(ev.key.keysym);
            // A key without a name has nothing to be filed under.
            if (!name || !*name) break;
            KeyEvents& k = st.keys[name];
            (down ? k.sawDown : k.sawUp) = true;
            k.endsDown = down;
            if (ev.key.keysym.sym == SDLK_q) st.q = down;
            if (ev.key.keysym.sym == SDLK_e) st.e = down;
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            st.mousePos = pointToPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            Input::setMouse(st.mousePos, true);
            if (st.mouseFinger) fingerMove(0, st.mousePos);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            int b = mouseIndex(ev.button.button);
            if (b < 0) break;
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            st.mousePos = pointToPixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            Input::setMouse(st.mousePos, true);
            // Only noted here; endOfEvents decides what the button shows this frame.
            st.mouseEvents[b] = true;
            st.mouseEndsDown[b] = down;
            if (down) st.mousePressed[b] = true;
            if (b == 0) {
                // The mouse takes finger 0 only when it is free. If a real touch holds it, or the
                // mouse's last touch has not been handed over as ended, the click counts as a
                // button alone.
                if (down && !st.mouseFinger && std::find(st.idsInUse.begin(), st.idsInUse.end(), 0) == st.idsInUse.end()) {
                    st.mouseFinger = true;
                    st.idsInUse.push_back(0);
                    fingerDown(0, st.mousePos);
                } else if (!down && st.mouseFinger) {
                    st.mouseFinger = false;
                    fingerUp(0, st.mousePos);
                }
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // Leaving the window keeps the last position and only marks the pointer as absent.
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE) Input::setMouse(st.mousePos, false);
            else if (ev.window.event == SDL_WINDOWEVENT_ENTER) Input::setMouse(st.mousePos, true);
            break;
        case SDL_FINGERDOWN: {
            int id = freeFingerId();
            st.idsInUse.push_back(id);
            st.fingerIds[ev.tfinger.fingerId] = id;
            // SDL gives touches as fractions of the window from the top left: (0.25, 0.25) on a
            // 1280x720 drawable becomes (320, 540).
            fingerDown(id, {ev.tfinger.x * st.drawable.x, (1.0f - ev.tfinger.y) * st.drawable.y});
            break;
        }
        case SDL_FINGERMOTION:
            if (auto it = st.fingerIds.find(ev.tfinger.fingerId); it != st.fingerIds.end())
                fingerMove(it->second, {ev.tfinger.x * st.drawable.x, (1.0f - ev.tfinger.y) * st.drawable.y});
            break;
        case SDL_FINGERUP:
            if (auto it = st.fingerIds.find(ev.tfinger.fingerId); it != st.fingerIds.end()) {
                fingerUp(it->second, {ev.tfinger.x * st.drawable.x, (1.0f - ev.tfinger.y) * st.drawable.y});
                // SDL's id is forgotten at once, but ours stays in idsInUse until endOfEvents
                // reports the end, so another finger landing in this frame gets a different id.
                st.fingerIds.erase(it);
            }
            break;
        // Here which is a device index; in the removal event below it is an instance id.
        case SDL_CONTROLLERDEVICEADDED: openPad(ev.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: closePad(ev.cdevice.which); break;
        case SDL_CONTROLLERAXISMOTION: {
            auto axis = static_cast<SDL_GameControllerAxis>(ev.caxis.axis);
            const char* name = SDL_GameControllerGetStringForAxis(axis);
            if (!name) break;
            // SDL's range is -32768..32767, so the lowest value lands just below -1 and is
            // clamped.
            float v = std::clamp(static_cast<float>(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
            Input::setGamepadAxis(name, v);
            if (axis == SDL_CONTROLLER_AXIS_RIGHTX) st.rightX = v;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(ev.cbutton.button)))
                Input::setGamepadButton(name, ev.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default: break;
    }
}

void SdlInput::endOfEvents(float dt) {
    auto& st = s();
    // Keys: a press and release inside one frame is a tap, down for exactly one frame.
    for (auto& [name, k] : st.keys) {
        // Down then up is a tap. Otherwise the last event decides: up then down in one frame
        // leaves the key held, and the brief release is not seen.
        if (k.sawDown && !k.endsDown) Input::tapKey(name);
        else if (k.sawDown || k.sawUp) Input::setKey(name, k.endsDown);
    }
    st.keys.clear();

    // Mouse buttons: the same, with the release sent a frame later.
    for (int b = 0; b < 3; ++b) {
        // A release held back from the last frame goes out now, unless new events for the button
        // arrived; then those decide below.
        if (st.mouseReleaseLater[b]) {
            st.mouseReleaseLater[b] = false;
            if (!st.mouseEvents[b]) Input::setMouseButton(b, false);
        }
        if (!st.mouseEvents[b]) continue;
        // A click within one frame shows as down now and is released by the next call.
        if (st.mousePressed[b] && !st.mouseEndsDown[b]) {
            Input::setMouseButton(b, true);
            st.mouseReleaseLater[b] = true;
        } else {
            Input::setMouseButton(b, st.mouseEndsDown[b]);
        }
        st.mouseEvents[b] = st.mousePressed[b] = false;
    }

    // Fingers that began and ended in the last frame end now.
    for (int id : st.endLater) {
        // The finger had no events since, so its place is read back from Input.
        Touch last{};
        for (const Touch& t : Input::touches())
            if (t.fingerId == id) last = t;
        Input::setTouch(id, TouchPhase::Ended, last.position, glm::vec2(0.0f));
        releaseFingerId(id);
    }
    // Cleared before the loop below adds this frame's quick touches, which must wait for the next
    // call.
    st.endLater.clear();
    for (auto& [id, f] : st.fingers) {
        if (f.began && f.ended) {
            // Seen for one frame as a touch that began; it ends on the next.
            Input::setTouch(id, TouchPhase::Began, f.position, glm::vec2(0.0f));
            // The id stays in use until then, so no new finger can overwrite the pending end.
            st.endLater.push_back(id);
        } else if (f.began) {
            // Movement in the first frame shows in the position only: down at x 100 and moved to
            // 120 begins at 120 with no delta.
            Input::setTouch(id, TouchPhase::Began, f.position, glm::vec2(0.0f));
        } else if (f.ended) {
            Input::setTouch(id, TouchPhase::Ended, f.position, f.delta);
            releaseFingerId(id);
        } else if (f.moved) {
            Input::setTouch(id, TouchPhase::Moved, f.position, f.delta);
        }
    }
    st.fingers.clear();

    // Tilt: the device's accelerometer, else the stand-in.
    if (st.accel) {
        float v[3] = {0, 0, 0};
        // At rest the sensor reports the push against gravity, so lying flat reads about +9.81 in
        // z and becomes -1 once negated and divided. A failed read keeps the previous value.
        if (SDL_SensorGetData(st.accel, v, 3) == 0)
            Input::setAcceleration(glm::vec3(-v[0], -v[1], -v[2]) / SDL_STANDARD_GRAVITY);
        return;
    }
    // Q and E held together cancel out to 0.
    float target = (st.e ? 1.0f : 0.0f) - (st.q ? 1.0f : 0.0f);
    // Three units per second: a dt of 0.1 moves the tilt by 0.3, so it runs 0.3, 0.6, 0.9 and then
    // stops at 1. A negative dt counts as 0.
    float step = std::max(dt, 0.0f) * 3.0f;
    st.keyTilt = st.keyTilt < target ? std::min(target, st.keyTilt + step) : std::max(target, st.keyTilt - step);
    float x = std::clamp(st.rightX + st.keyTilt, -1.0f, 1.0f);
    // Only a change is written, so the scripted driver's own tilt is not overwritten by an idle stand-in.
    if (x != st.lastStandIn) {
        st.lastStandIn = x;
        // z is chosen to keep the vector at length 1: x 0.6 gives z -0.8. The inner max keeps
        // rounding from putting a negative number under the root.
        Input::setAcceleration({x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x))});
    }
}

void feedSdlEvent(const SDL_Event& event) { SdlInput::feed(event); }

}  // namespace sk
