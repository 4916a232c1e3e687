#pragma once
// app: the scripted driver — one JSON request per line in, exactly one JSON reply per line out, in order.
// It runs the game between requests: `frames`, `seconds` and `load` consume frames; everything else answers at once.
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace sk {

class Driver {
public:
    using json = nlohmann::json;
    using Command = std::function<json(const json& request)>;

    Driver(Engine& engine, std::istream& in, std::ostream& out, double frameTime);

    // Called before every frame. Answers requests until one needs frames to run; false once the script has ended
    // or asked to quit.
    bool beforeFrame();

    // Answers one request that needs no frames (tests call this directly). Frame-consuming requests go through
    // beforeFrame.
    json handle(const json& request);
    json handleLine(const std::string& line);

    // Adds or replaces a request kind.
    void addCommand(const std::string& name, Command command);
    // Fields merged into the reply of `state` (UI objects add their text, colour and so on).
    void addStateExtension(std::function<void(Object&, json&)> extension);
    // Runs before each reply is written: in a window, the frame held back is shown first, so a reply after a frame
    // comes once that frame is on the screen.
    void setBeforeReply(std::function<void()> f) { beforeReply_ = std::move(f); }

    // Runs requests from `in` to the end in a headless loop (each frame: engine.runFrame(frameTime)).
    void runHeadless();

    bool quitRequested() const { return quit_; }
    // The frame time the coming frame must run at when the request it serves asked for fixed frames (`"fixed": true`
    // on `frames` or `seconds`: a window then steps like a headless run; `"fixed": S` steps S seconds a frame, e.g.
    // a tiny step that holds the world still for a twin screenshot); 0 for real time.
    double fixedFrameTime() const { return waiting_.kind == Waiting::Frames ? waiting_.fixed : 0.0; }

private:
    struct Waiting {
        enum Kind { None, Frames, Load } kind = None;
        long long framesLeft = 0;
        std::shared_ptr<SceneLoad> load;
        int guard = 0;
        double fixed = 0.0;  // seconds per frame; 0: real time
    };
    void reply(const json& j);
    bool startRequest(const json& request);  // true when it needs frames
    json frameReply();
    json loadReply();
    bool readLine(std::string& line);
    long long maxFrames() const;
    long long framesOf(const json& request) const;
    long long framesFor(const json& request) const;
    void registerCommands();

    Engine& engine_;
    std::istream& in_;
    std::ostream& out_;
    double frameTime_;
    std::map<std::string, Command> commands_;
    std::vector<std::function<void(Object&, json&)>> stateExtensions_;
    std::function<void()> beforeReply_;
    Waiting waiting_;
    bool quit_ = false;
    bool ended_ = false;
};

// Finds an object for a selector: a path of names from a root of the active scene ("Garage/Buttons/Next"), or
// "@Type" for the first object in scene order with a component of that type. nullptr when nothing matches.
Object* selectObject(Engine& engine, const std::string& selector);
// The component a request names: "object", "component" (a type, or a base type) and "index" among the object's
// components of that type (0 when left out). Throws std::invalid_argument saying what is missing.
Component* selectComponent(Engine& engine, const nlohmann::json& request);

}  // namespace sk
