/*
 * Turns lines of JSON into calls on a running engine and writes one JSON line back for each line
 * that is not blank. beforeFrame reads until a request needs frames, parks that request in
 * waiting_ and returns true so the caller runs one frame; later calls count down or poll the load,
 * then send the delayed reply before reading on. Requests that need no frames go through handle,
 * which finds the command by name and turns exceptions into error replies. frames, seconds and
 * load are served in two ways: startRequest spreads them over the caller's frames, while the
 * commands registered under those names run the engine themselves when handle is called directly.
 */
#include "app/Driver.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/JsonFile.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/storage/Prefs.h"

namespace sk {

using json = nlohmann::json;

namespace {

json fail(const std::string& error) { return json{{"ok", false}, {"error", error}}; }

json vec(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

// References in driver values are paths in the active scene.
class DriverDecode : public DecodeContext {
public:
    explicit DriverDecode(Engine& e) : e_(e) {}
    Object* resolveObject(std::string_view path) override {
        // Leading slashes are dropped, so "/Garage/Next" and "Garage/Next" name the same object;
        // the error text still quotes the path as it was sent.
        std::string_view p = path;
        while (!p.empty() && p.front() == '/') p.remove_prefix(1);
        if (Object* o = e_.findObject(p)) return o;
        fail("no object at \"" + std::string(path) + "\"");
    }

private:
    Engine& e_;
};

// A driver line may be this long, and nest lists and objects this deep; past that it gets an error.
constexpr std::size_t kMaxLine = 1 << 20;
constexpr int kMaxDepth = 128;
// One request may run at most this much game time.
constexpr double kMaxSeconds = 3600.0;

// Rewrites the parser's error as std::invalid_argument with the column in its text, so both
// callers can report it through their plain std::exception handler.
json parseRequest(const std::string& line) {
    try {
        return parseJsonText(line, kMaxDepth, /*comments=*/false);
    } catch (const JsonTextError& e) {
        throw std::invalid_argument("the line is not acceptable JSON at column " + std::to_string(e.column) + ": " + e.what());
    }
}

// A number field of a request, within [lo, hi].
double number(const json& r, const char* key, double lo, double hi) {
    auto it = r.find(key);
    // The range test is negated as a whole so that a NaN, for which both comparisons are false, is
    // refused too. Both ends of the range are allowed.
    if (it == r.end() || !it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi))
        throw std::invalid_argument(std::string("\"") + key + "\" must be a number from " + detail::plainNumber(lo) + " to " +
                                    detail::plainNumber(hi));
    return it->get<double>();
}

// The "index" of a request: which of several components of one type (0, the first, when left out).
int componentIndex(const json& r) {
    auto it = r.find("index");
    if (it == r.end()) return 0;
    // nlohmann stores a non-negative integer read from text as unsigned and a negative one as
    // signed, hence the two tests. The upper bound of 1000000 keeps the value within int. 2.0 is
    // refused, since it is stored as a float.
    if (!it->is_number_integer() || (it->is_number_unsigned() ? it->get<unsigned long long>() > 1000000 : it->get<long long>() < 0))
        throw std::invalid_argument("\"index\" must be a whole number, 0 or more");
    return it->get<int>();
}

// Returns a reference into the request, not a copy: the request must outlive it. An empty string
// is accepted here.
const std::string& str(const json& r, const char* key) {
    static const std::string empty;
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" must be a string");
    return it->get_ref<const std::string&>();
}

// What a method takes, for messages: "no argument", "one float", "[vector3, float]".
std::string signature(const MethodInfo& m) {
    if (m.params.empty()) return "no argument";
    std::string s;
    for (const auto& p : m.params) s += (s.empty() ? "" : ", ") + p;
    return m.params.size() == 1 ? "one " + s : "[" + s + "]";
}

// Whether a JSON value has the shape of a parameter (its values are checked when decoded).
bool fits(const std::string& param, const json& v) {
    if (param == "float") return v.is_number();
    // A float with no fraction counts as an int: 3.0 fits, 3.5 does not.
    if (param == "int") return v.is_number_integer() || (v.is_number_float() && v.get<double>() == std::trunc(v.get<double>()));
    if (param == "bool") return v.is_boolean();
    if (param == "string") return v.is_string();
    // null stands for "no object", so it fits an object parameter although it fits no other kind.
    if (param == "object") return v.is_string() || v.is_null();
    if (param == "enum") return v.is_string() || v.is_number_integer();
    if (param == "vector2") return v.is_array() && v.size() == 2;
    if (param == "vector3") return v.is_array() && v.size() == 3;
    if (param == "vector4" || param == "quaternion") return v.is_array() && v.size() == 4;
    if (param == "colour") return v.is_array() && (v.size() == 3 || v.size() == 4);
    // A parameter name not listed above takes anything but null; decoding then decides whether the
    // value will do.
    return !v.is_null();
}

// The overload whose parameters match the argument: none for a missing argument, one for a single value, a list of
// values for several. A method without argument takes none.
const MethodInfo* pickOverload(const std::vector<const MethodInfo*>& overloads, const json& arg) {
    // The first match wins, so the order of the overloads matters. With overloads (int) and
    // (float) in that order, 2 picks the int one, while 2.5 fails the int test and goes on to the
    // float one. Likewise [1, 2, 3] fits one vector3 as well as three floats.
    for (const MethodInfo* m : overloads) {
        if (m->params.empty()) {
            if (arg.is_null()) return m;
        } else if (m->params.size() == 1) {
            // An object argument may be null (no object); other single arguments must be given.
            if (m->arg == ArgKind::Object ? (arg.is_null() || arg.is_string()) : fits(m->params[0], arg)) return m;
        } else if (arg.is_array() && arg.size() == m->params.size()) {
            // A list of the right length is still refused if one element has the wrong shape, and
            // the search goes on to the next overload.
            bool all = true;
            for (std::size_t i = 0; i < arg.size() && all; ++i) all = fits(m->params[i], arg[i]);
            if (all) return m;
        }
    }
    return nullptr;
}

}  // namespace

// With "@", the active scene is searched before the kept one, so a match in the active scene hides
// one in the kept scene. An unknown type name gives nullptr just as a missing object does, so
// callers can't tell the two apart.
Object* selectObject(Engine& engine, const std::string& selector) {
    if (!selector.empty() && selector.front() == '@') {
        const TypeInfo* t = TypeRegistry::global().find(selector.substr(1));
        if (!t) return nullptr;
        if (Component* c = engine.activeScene().findFirst(*t, true)) return &c->object();
        if (Component* c = engine.keptScene().findFirst(*t, true)) return &c->object();
        return nullptr;
    }
    std::string_view p = selector;
    while (!p.empty() && p.front() == '/') p.remove_prefix(1);
    return engine.findObject(p);
}

// The checks run from the object to the type to the index, and the first that fails decides the
// message. The pointer returned belongs to the object, not to the caller.
Component* selectComponent(Engine& engine, const json& r) {
    const std::string& sel = str(r, "object");
    Object* o = selectObject(engine, sel);
    if (!o) throw std::invalid_argument("no object \"" + sel + "\"");
    const std::string& typeName = str(r, "component");
    const TypeInfo* t = TypeRegistry::global().find(typeName);
    if (!t) throw std::invalid_argument("no component type \"" + typeName + "\"");
    int index = componentIndex(r);
    std::vector<Component*> all;
    // isA lets a base type name match derived components too, and "index" counts through all of
    // these matches in the object's own component order.
    for (auto& comp : o->components())
        if (comp->type().isA(*t)) all.push_back(comp.get());
    int count = static_cast<int>(all.size());
    if (count == 0) throw std::invalid_argument("\"" + sel + "\" has no " + typeName);
    // With two matches, index 1 is the last one accepted; index 2 gets the message "index 0 to 1".
    if (index >= count)
        throw std::invalid_argument("\"" + sel + "\" has " + std::to_string(count) + " " + typeName + " (index 0 to " +
                                    std::to_string(count - 1) + "), not index " + std::to_string(index));
    return all[static_cast<std::size_t>(index)];
}

// Keeps references to the engine and both streams, so they must outlive the driver. The built-in
// commands capture this, so the driver must also stay at the address where it was built. They are
// registered first, which lets a later addCommand replace them.
Driver::Driver(Engine& engine, std::istream& in, std::ostream& out, double frameTime)
    : engine_(engine), in_(in), out_(out), frameTime_(frameTime) {
    registerCommands();
}

// Replacing "frames", "seconds" or "load" changes only what handle does: in the frame loop,
// startRequest picks out those three names before it looks at commands_.
void Driver::addCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }
void Driver::addStateExtension(std::function<void(Object&, json&)> extension) { stateExtensions_.push_back(std::move(extension)); }

void Driver::reply(const json& j) {
    if (beforeReply_) beforeReply_();
    // An indent of -1 puts the whole reply on one line, and line breaks inside strings are
    // escaped, so one reply is one line. Invalid UTF-8, for example from an object name, is
    // replaced rather than making dump throw.
    out_ << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    // Without the flush, a program that waits for this reply before sending its next request could
    // wait forever.
    out_.flush();
}

json Driver::frameReply() {
    return json{{"ok", true}, {"frame", engine_.time().frameCount}, {"time", engine_.time().time}};
}

// For callers that already hold a whole line. It bypasses startRequest, so a request for frames
// has run them all by the time this returns.
json Driver::handleLine(const std::string& line) {
    if (line.size() > kMaxLine) return fail("the line is longer than " + std::to_string(kMaxLine) + " bytes");
    json request;
    try {
        request = parseRequest(line);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return handle(request);
}

// Commands report bad input by throwing; the exception ends here as an error reply, so one bad
// request does not stop the script.
json Driver::handle(const json& request) {
    if (!request.is_object()) return fail("a request is a JSON object with \"do\"");
    auto it = request.find("do");
    if (it == request.end() || !it->is_string()) return fail("a request needs \"do\": the name of a request");
    std::string what = it->get<std::string>();
    auto c = commands_.find(what);
    if (c == commands_.end()) {
        std::string known;
        // commands_ is a std::map, so the known names are listed in alphabetical order.
        for (auto& [n, f] : commands_) known += (known.empty() ? "" : ", ") + n;
        return fail("unknown request \"" + what + "\" (known: " + known + ")");
    }
    try {
        return c->second(request);
    } catch (const DataError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// At 1/60 s a frame this is 3600 * 60 = 216000 frames. The floor of 1 matters for a very long
// frame time: at 10000 s the division rounds to 0, and one frame must still be allowed.
long long Driver::maxFrames() const { return std::max(1LL, std::llround(kMaxSeconds / frameTime_)); }

long long Driver::framesOf(const json& r) const {
    auto it = r.find("n");
    long long most = maxFrames();
    // The unsigned branch checks the upper limit without a cast that could turn a huge value
    // negative; the signed branch catches negative values. 0 is valid.
    if (it == r.end() || !it->is_number_integer() || (it->is_number_unsigned() ? it->get<unsigned long long>() > static_cast<unsigned long long>(most)
                                                                                : it->get<long long>() < 0))
        throw std::invalid_argument("\"n\" must be a whole number of frames from 0 to " + std::to_string(most) + " (one game hour)");
    return it->get<long long>();
}

long long Driver::framesFor(const json& r) const {
    // Rounds to the nearest frame: at 1/60 s, 0.5 s is 30 frames, while 0.008 s (0.48 of a frame)
    // is none.
    return std::llround(number(r, "t", 0, kMaxSeconds) / frameTime_);
}

json Driver::loadReply() {
    // The new scene's set-up (onStart) runs now, so every request after this answer finds its references set.
    engine_.startPending();
    return json{{"ok", true}, {"scene", engine_.activeScene().name()}, {"frame", engine_.time().frameCount}, {"started", true}};
}

// Returns false only when the input ends before any character was read, so a last line without a
// line break still counts. An overlong line comes back with kMaxLine + 1 characters, and that one
// extra character is how beforeFrame recognises it.
bool Driver::readLine(std::string& line) {
    line.clear();
    std::streambuf* buf = in_.rdbuf();
    bool any = false, tooLong = false;
    for (;;) {
        int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) {
            // Reading straight from the stream buffer does not touch the stream's state, so the
            // end of input is recorded by hand.
            in_.setstate(std::ios::eofbit);
            if (!any) return false;
            break;
        }
        any = true;
        if (c == '\n') break;
        // Past the limit the rest of the line is read and dropped: one error, and the next line is a request again.
        if (line.size() < kMaxLine + 1) line.push_back(static_cast<char>(c));
        else tooLong = true;
    }
    if (tooLong) line.resize(kMaxLine + 1);
    return true;
}

// Either replies and returns false, or fills waiting_ and returns true with the reply still owed.
// Keeping to exactly one of the two is what gives each request one reply.
bool Driver::startRequest(const json& request) {
    // A request that is not an object, or has no string "do", leaves this empty and falls through
    // to handle, which words the error.
    std::string what = request.is_object() && request.contains("do") && request["do"].is_string() ? request["do"].get<std::string>() : "";
    try {
        if (what == "frames" || what == "seconds") {
            // 0 means real time. true gives the driver's own frame time, and a number gives that
            // many seconds. For "seconds" with "t" 2, a "fixed" of 0.01 asks for 200 frames, where
            // the default 1/60 s gives 120.
            double fixed = 0.0;
            if (auto f = request.find("fixed"); f != request.end()) {
                if (f->is_boolean()) fixed = f->get<bool>() ? frameTime_ : 0.0;
                else fixed = number(request, "fixed", 1e-4, 1.0);
            }
            // Seconds at a step of their own are that many of those steps.
            long long n = what == "frames" ? framesOf(request)
                          : fixed > 0.0    ? std::llround(number(request, "t", 0, kMaxSeconds) / fixed)
                                           : framesFor(request);
            // Zero frames must be answered here: once parked in waiting_, the request would cost
            // one frame before beforeFrame could reply.
            if (n == 0) {
                reply(frameReply());
                return false;
            }
            // The step stays visible through fixedFrameTime() until the countdown ends and
            // waiting_ is reset.
            waiting_ = {Waiting::Frames, n, nullptr, 0, fixed};
            return true;
        }
        if (what == "load") {
            const std::string& scene = str(request, "scene");
            // Checked before the load starts, so a misspelt name is answered at once and the
            // current scene is left alone.
            if (engine_.buildIndexOf(scene) < 0) {
                reply(fail("scene \"" + scene + "\" is not in the scene list"));
                return false;
            }
            auto load = engine_.loadScene(scene);
            // A load that has finished by the time loadScene returns needs no frames and is
            // answered on the spot.
            if (load->done) {
                reply(load->failed ? fail(load->error) : loadReply());
                return false;
            }
            // Holding the load's shared pointer keeps its done, failed and error fields readable
            // over the coming frames.
            waiting_ = {Waiting::Load, 0, load, 0};
            return true;
        }
    } catch (const std::exception& e) {
        reply(fail(e.what()));
        return false;
    }
    reply(handle(request));
    return false;
}

// Each true stands for one frame, which the caller must run before calling again; false ends the
// run.
bool Driver::beforeFrame() {
    // Finish the request that was waiting for frames.
    switch (waiting_.kind) {
        case Waiting::Frames:
            // The first frame was already granted when startRequest returned true. For n = 3, the
            // next calls count down to 2 and 1 and grant two more frames, and the call that
            // reaches 0 replies: three frames in all.
            if (--waiting_.framesLeft > 0) return true;
            waiting_ = {};
            reply(frameReply());
            break;
        case Waiting::Load:
            if (!waiting_.load->done) {
                // Bounds the wait: a load that never finishes gets an error after 100000 polls,
                // and the script goes on with its next line.
                if (++waiting_.guard > 100000) {
                    reply(fail("the scene did not load"));
                    waiting_ = {};
                    break;
                }
                return true;
            }
            // waiting_ is cleared only after the reply is built, because the error text is read
            // through waiting_.load.
            reply(waiting_.load->failed ? fail(waiting_.load->error) : loadReply());
            waiting_ = {};
            break;
        case Waiting::None: break;
    }
    std::string line;
    // "quit" sets quit_ while it is handled, so its reply is written first and the loop then ends
    // without reading another line.
    while (!quit_) {
        if (!readLine(line)) {
            ended_ = true;
            return false;
        }
        // Blank lines get no reply. "\r" is in the set so that an empty line with a Windows line
        // ending counts as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (line.size() > kMaxLine) {
            reply(fail("the line is longer than " + std::to_string(kMaxLine) + " bytes"));
            continue;
        }
        json request;
        try {
            // Parsed here rather than through handleLine, because startRequest must see the
            // request first to take out those that need frames.
            request = parseRequest(line);
        } catch (const std::exception& e) {
            reply(fail(e.what()));
            continue;
        }
        if (startRequest(request)) return true;
    }
    return false;
}

void Driver::runHeadless() {
    while (beforeFrame()) engine_.runFrame(frameTime_);
}

void Driver::registerCommands() {
    // This refers to the engine itself, so the lambdas that capture e stay valid after this
    // function returns, for as long as the engine lives.
    Engine& e = engine_;

    addCommand("key", [](const json& r) {
        const std::string& key = str(r, "key");
        const std::string& action = str(r, "action");
        if (action == "down") Input::setKey(key, true);
        else if (action == "up") Input::setKey(key, false);
        else if (action == "tap") Input::tapKey(key);
        else throw std::invalid_argument("\"action\" must be \"down\", \"up\" or \"tap\"");
        return json{{"ok", true}};
    });

    addCommand("axis", [](const json& r) {
        const std::string& name = str(r, "name");
        if (!Input::hasAxis(name)) throw std::invalid_argument("no input axis \"" + name + "\"");
        // Leaving "value" out releases the axis just as null does.
        if (!r.contains("value") || r["value"].is_null()) Input::setAxisOverride(name, std::nullopt);
        else if (r["value"].is_number() && std::fabs(r["value"].get<double>()) <= 1e6) Input::setAxisOverride(name, r["value"].get<float>());
        else throw std::invalid_argument("\"value\" must be a number (within a million), or null to release the axis");
        return json{{"ok", true}};
    });

    addCommand("accel", [](const json& r) {
        // Starts from the current vector, so components left out keep their values. It is stored
        // once at the end: if "z" is bad, "x" and "y" are not applied either.
        glm::vec3 a = Input::acceleration();
        const char* names[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i)
            if (r.contains(names[i])) a[i] = static_cast<float>(number(r, names[i], -1000, 1000));
        Input::setAcceleration(a);
        return json{{"ok", true}};
    });

    // Resolves {"object", "component"} or {"static": "Type.field"} to a field.
    struct Target {
        // self is null for a class-wide field, which has no instance to read from.
        const FieldInfo* field = nullptr;
        void* self = nullptr;
    };
    auto target = [&e](const json& r, bool) -> std::pair<Component*, const TypeInfo*> {
        Component* c = selectComponent(e, r);
        return {c, &c->type()};
    };
    auto field = [target](const json& r) -> Target {
        if (r.contains("static")) {
            const std::string& s = str(r, "static");
            // Splits at the first dot: "Type.field" gives the type name "Type" and the field name
            // "field".
            auto dot = s.find('.');
            if (dot == std::string::npos) throw std::invalid_argument("\"static\" is \"Type.field\"");
            const TypeInfo* t = TypeRegistry::global().find(s.substr(0, dot));
            if (!t) throw std::invalid_argument("no component type \"" + s.substr(0, dot) + "\"");
            const FieldInfo* f = t->field(s.substr(dot + 1));
            if (!f || !f->isStatic) throw std::invalid_argument(t->name + " has no class-wide field \"" + s.substr(dot + 1) + "\"");
            return {f, nullptr};
        }
        auto [c, t] = target(r, false);
        const std::string& name = str(r, "field");
        // Looked up on the component's real type, not the one the request named, so a base type
        // name in "component" still reaches fields of the derived type.
        const FieldInfo* f = c->type().field(name);
        if (!f) throw std::invalid_argument(c->type().name + " has no field \"" + name + "\"");
        return {f, c->type().self(c)};
    };

    addCommand("get", [field](const json& r) {
        Target t = field(r);
        ScenePathContext ctx;
        return json{{"ok", true}, {"value", t.field->get(t.self, ctx)}};
    });

    addCommand("set", [field, &e](const json& r) {
        Target t = field(r);
        // A field without a set function can be read through "get" but not written.
        if (!t.field->set) throw std::invalid_argument("\"" + t.field->name + "\" is read-only");
        if (!r.contains("value")) throw std::invalid_argument("\"set\" needs a \"value\"");
        DriverDecode ctx(e);
        ctx.pointer = "/value";
        t.field->set(t.self, r["value"], ctx);
        ScenePathContext enc;
        // The value is read back from the field rather than echoed, so the reply shows what the
        // field holds after the setter ran.
        return json{{"ok", true}, {"value", t.field->get(t.self, enc)}};
    });

    addCommand("call", [target, &e](const json& r) {
        auto [c, t] = target(r, true);
        const std::string& name = str(r, "method");
        auto overloads = c->type().methodsNamed(name);
        if (overloads.empty()) throw std::invalid_argument(c->type().name + " has no method \"" + name + "\"");
        // Static, because arg may refer to it. A missing "arg" and an explicit null are treated
        // alike: both fit a method without parameters or one that takes an object.
        static const json none;
        const json& arg = r.contains("arg") ? r["arg"] : none;
        const MethodInfo* m = pickOverload(overloads, arg);
        if (!m) {
            std::string forms;
            for (const MethodInfo* o : overloads) forms += (forms.empty() ? "" : " or ") + signature(*o);
            throw std::invalid_argument(name + " takes " + forms);
        }
        DriverDecode ctx(e);
        ctx.pointer = "/arg";
        // Marks the log's position so that only errors logged during this call count. The first of
        // them becomes the reply's error; warnings do not make the call fail.
        std::size_t logBefore = Log::count();
        Engine::guard(c, name.c_str(), [&] { m->call(c->type().self(c), arg, ctx); });
        for (const auto& l : Log::since(logBefore))
            if (l.level == LogLevel::Error) return fail(l.text);
        return json{{"ok", true}};
    });

    addCommand("prefs", [](const json& r) {
        const std::string& key = str(r, "key");
        Prefs& p = Prefs::current();
        // A missing key answers null, which keeps it apart from a stored 0.
        if (!p.hasKey(key)) return json{{"ok", true}, {"value", nullptr}};
        return json{{"ok", true}, {"value", p.getInt(key)}};
    });

    addCommand("setprefs", [](const json& r) {
        const std::string& key = str(r, "key");
        // Unsigned values are read as such: 2^64 - 1 would otherwise come back as -1.
        auto it = r.find("value");
        if (it == r.end() || !it->is_number_integer() ||
            (it->is_number_unsigned() ? it->get<unsigned long long>() > INT32_MAX : (it->get<long long>() < INT32_MIN || it->get<long long>() > INT32_MAX)))
            throw std::invalid_argument("\"value\" must be an integer from -2147483648 to 2147483647");
        long long v = it->get<long long>();
        Prefs::current().setInt(key, static_cast<int32_t>(v));
        return json{{"ok", true}};
    });

    addCommand("find", [&e](const json& r) {
        json out = json::array();
        // "type" wins when a request has both "type" and "tag".
        if (r.contains("type")) {
            const std::string& typeName = str(r, "type");
            const TypeInfo* t = TypeRegistry::global().find(typeName);
            if (!t) throw std::invalid_argument("no component type \"" + typeName + "\"");
            // Objects of the active scene come before those of the kept one. Each object is tested
            // once, so one with two matching components is listed once. No match gives an empty
            // list, not an error.
            for (Scene* s : {&e.activeScene(), &e.keptScene()})
                s->forEach([&](Object& o) {
                    if (o.activeInHierarchy() && !o.destroyRequested() && o.getComponent(*t)) out.push_back(o.path());
                });
        } else if (r.contains("tag")) {
            for (Object* o : e.findWithTag(str(r, "tag"))) out.push_back(o->path());
        } else {
            throw std::invalid_argument("\"find\" needs \"type\" or \"tag\"");
        }
        return json{{"ok", true}, {"objects", out}};
    });

    addCommand("state", [&e, this](const json& r) {
        const std::string& sel = str(r, "object");
        Object* o = selectObject(e, sel);
        if (!o) throw std::invalid_argument("no object \"" + sel + "\"");
        auto& t = o->transform();
        glm::quat q = t.rotation();
        // "rotation" is written in the order x, y, z, w.
        json j{{"ok", true},
               {"path", o->path()},
               {"activeSelf", o->activeSelf()},
               {"activeInHierarchy", o->activeInHierarchy()},
               {"tag", o->tag()},
               {"position", vec(t.position())},
               {"rotation", json::array({q.x, q.y, q.z, q.w})},
               {"euler", vec(t.eulerAngles())},
               {"localScale", vec(t.localScale())}};
        json comps = json::array();
        // A type the object holds twice appears twice.
        for (auto& c : o->components()) comps.push_back(c->type().name);
        j["components"] = comps;
        // Extensions run last, in the order they were added, so they can overwrite the fields
        // above as well as add new ones.
        for (auto& ext : stateExtensions_) ext(*o, j);
        return j;
    });

    addCommand("time", [&e](const json&) {
        auto& t = e.time();
        return json{{"ok", true},
                    {"scene", e.activeScene().name()},
                    {"buildIndex", e.activeScene().buildIndex()},
                    {"timeScale", t.timeScale},
                    {"time", t.time},
                    {"unscaledTime", t.unscaledTime},
                    {"frame", t.frameCount}};
    });

    addCommand("log", [](const json& r) {
        std::size_t since = 0;
        if (r.contains("since")) {
            // Only an unsigned integer passes: -1 and 3.0 are both refused.
            if (!r["since"].is_number_unsigned()) throw std::invalid_argument("\"since\" must be a line number, 0 or more");
            since = r["since"].get<std::size_t>();
        }
        json lines = json::array();
        for (const auto& l : Log::since(since)) lines.push_back(json{{"level", logLevelName(l.level)}, {"text", l.text}});
        // Passing "next" as the following request's "since" returns only the lines logged in
        // between.
        return json{{"ok", true}, {"lines", lines}, {"next", Log::count()}};
    });

    addCommand("quit", [this](const json&) {
        quit_ = true;
        return json{{"ok", true}};
    });

    // The same requests answered synchronously (in-process tests and tools call handle() directly).
    addCommand("frames", [this, &e](const json& r) {
        // framesOf runs once, before the first frame, so a bad "n" throws without moving the game
        // on.
        for (long long i = 0, n = framesOf(r); i < n; ++i) e.runFrame(frameTime_);
        return frameReply();
    });
    addCommand("seconds", [this, &e](const json& r) {
        for (long long i = 0, n = framesFor(r); i < n; ++i) e.runFrame(frameTime_);
        return frameReply();
    });
    addCommand("load", [this, &e](const json& r) {
        const std::string& scene = str(r, "scene");
        if (e.buildIndexOf(scene) < 0) return fail("scene \"" + scene + "\" is not in the scene list");
        auto load = e.loadScene(scene);
        // Drives the load itself for at most 100000 frames. Failure is tested before the limit, so
        // a failed load reports its own error rather than the general one.
        for (int i = 0; i < 100000 && !load->done; ++i) e.runFrame(frameTime_);
        if (load->failed) return fail(load->error);
        if (!load->done) return fail("the scene did not load");
        return loadReply();
    });

    for (const char* later : {"pointer", "touch", "mesh", "ads", "network", "screenshot"}) {
        // Each lambda owns a copy of its name. Registering these names gives a request for them a
        // specific error instead of "unknown request", and a later addCommand under the same name
        // takes over.
        std::string name = later;
        addCommand(name, [name](const json&) -> json {
            return fail("\"" + name + "\" is not available in this build of the game");
        });
    }
}

}  // namespace sk
