#include "app/Driver.h"

#include <cmath>

#include "engine/core/Log.h"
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
        std::string_view p = path;
        while (!p.empty() && p.front() == '/') p.remove_prefix(1);
        if (Object* o = e_.findObject(p)) return o;
        fail("no object at \"" + std::string(path) + "\"");
    }

private:
    Engine& e_;
};

const std::string& str(const json& r, const char* key) {
    static const std::string empty;
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" must be a string");
    return it->get_ref<const std::string&>();
}

}  // namespace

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

Driver::Driver(Engine& engine, std::istream& in, std::ostream& out, double frameTime)
    : engine_(engine), in_(in), out_(out), frameTime_(frameTime) {
    registerCommands();
}

void Driver::addCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }
void Driver::addStateExtension(std::function<void(Object&, json&)> extension) { stateExtensions_.push_back(std::move(extension)); }

void Driver::reply(const json& j) {
    out_ << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    out_.flush();
}

json Driver::frameReply() {
    return json{{"ok", true}, {"frame", engine_.time().frameCount}, {"time", engine_.time().time}};
}

json Driver::handleLine(const std::string& line) {
    json request;
    try {
        request = json::parse(line);
    } catch (const json::parse_error& e) {
        return fail(std::string("the line is not JSON: ") + e.what());
    }
    return handle(request);
}

json Driver::handle(const json& request) {
    if (!request.is_object()) return fail("a request is a JSON object with \"do\"");
    auto it = request.find("do");
    if (it == request.end() || !it->is_string()) return fail("a request needs \"do\": the name of a request");
    std::string what = it->get<std::string>();
    auto c = commands_.find(what);
    if (c == commands_.end()) {
        std::string known;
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

bool Driver::startRequest(const json& request) {
    std::string what = request.is_object() && request.contains("do") && request["do"].is_string() ? request["do"].get<std::string>() : "";
    try {
        if (what == "frames" || what == "seconds") {
            long long n = 0;
            if (what == "frames") {
                if (!request.contains("n") || !request["n"].is_number_integer() || request["n"].get<long long>() < 0)
                    throw std::invalid_argument("\"n\" must be a whole number of frames, 0 or more");
                n = request["n"].get<long long>();
            } else {
                if (!request.contains("t") || !request["t"].is_number() || !(request["t"].get<double>() >= 0))
                    throw std::invalid_argument("\"t\" must be a number of seconds, 0 or more");
                n = std::llround(request["t"].get<double>() / frameTime_);
            }
            if (n == 0) {
                reply(frameReply());
                return false;
            }
            waiting_ = {Waiting::Frames, n, nullptr, 0};
            return true;
        }
        if (what == "load") {
            const std::string& scene = str(request, "scene");
            if (engine_.buildIndexOf(scene) < 0) {
                reply(fail("scene \"" + scene + "\" is not in the scene list"));
                return false;
            }
            auto load = engine_.loadScene(scene);
            if (load->done) {
                reply(load->failed ? fail(load->error) : json{{"ok", true}, {"scene", scene}});
                return false;
            }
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

bool Driver::beforeFrame() {
    // Finish the request that was waiting for frames.
    switch (waiting_.kind) {
        case Waiting::Frames:
            if (--waiting_.framesLeft > 0) return true;
            waiting_ = {};
            reply(frameReply());
            break;
        case Waiting::Load:
            if (!waiting_.load->done) {
                if (++waiting_.guard > 100000) {
                    reply(fail("the scene did not load"));
                    waiting_ = {};
                    break;
                }
                return true;
            }
            reply(waiting_.load->failed ? fail(waiting_.load->error)
                                        : json{{"ok", true}, {"scene", engine_.activeScene().name()}, {"frame", engine_.time().frameCount}});
            waiting_ = {};
            break;
        case Waiting::None: break;
    }
    std::string line;
    while (!quit_) {
        if (!std::getline(in_, line)) {
            ended_ = true;
            return false;
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json request;
        try {
            request = json::parse(line);
        } catch (const json::parse_error& e) {
            reply(fail(std::string("the line is not JSON: ") + e.what()));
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
        if (!r.contains("value") || r["value"].is_null()) Input::setAxisOverride(name, std::nullopt);
        else if (r["value"].is_number()) Input::setAxisOverride(name, r["value"].get<float>());
        else throw std::invalid_argument("\"value\" must be a number, or null to release the axis");
        return json{{"ok", true}};
    });

    addCommand("accel", [](const json& r) {
        glm::vec3 a = Input::acceleration();
        const char* names[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i)
            if (r.contains(names[i])) {
                if (!r[names[i]].is_number()) throw std::invalid_argument(std::string("\"") + names[i] + "\" must be a number");
                a[i] = r[names[i]].get<float>();
            }
        Input::setAcceleration(a);
        return json{{"ok", true}};
    });

    // Resolves {"object", "component"} or {"static": "Type.field"} to a field.
    struct Target {
        const FieldInfo* field = nullptr;
        void* self = nullptr;
    };
    auto target = [&e](const json& r, bool forCall) -> std::pair<Component*, const TypeInfo*> {
        const std::string& sel = str(r, "object");
        Object* o = selectObject(e, sel);
        if (!o) throw std::invalid_argument("no object \"" + sel + "\"");
        const std::string& typeName = str(r, "component");
        const TypeInfo* t = TypeRegistry::global().find(typeName);
        if (!t) throw std::invalid_argument("no component type \"" + typeName + "\"");
        Component* c = o->getComponent(*t);
        if (!c) throw std::invalid_argument("\"" + sel + "\" has no " + typeName);
        (void)forCall;
        return {c, t};
    };
    auto field = [target](const json& r) -> Target {
        if (r.contains("static")) {
            const std::string& s = str(r, "static");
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
        if (!t.field->set) throw std::invalid_argument("\"" + t.field->name + "\" is read-only");
        if (!r.contains("value")) throw std::invalid_argument("\"set\" needs a \"value\"");
        DriverDecode ctx(e);
        ctx.pointer = "/value";
        t.field->set(t.self, r["value"], ctx);
        ScenePathContext enc;
        return json{{"ok", true}, {"value", t.field->get(t.self, enc)}};
    });

    addCommand("call", [target, &e](const json& r) {
        auto [c, t] = target(r, true);
        const std::string& name = str(r, "method");
        const MethodInfo* m = c->type().method(name);
        if (!m) throw std::invalid_argument(c->type().name + " has no method \"" + name + "\"");
        json arg = r.contains("arg") ? r["arg"] : json(nullptr);
        if (m->arg != ArgKind::None && arg.is_null() && m->arg != ArgKind::Object)
            throw std::invalid_argument(name + " takes an argument (" + argKindName(m->arg) + ")");
        DriverDecode ctx(e);
        ctx.pointer = "/arg";
        std::size_t logBefore = Log::count();
        Engine::guard(c, name.c_str(), [&] { m->call(c->type().self(c), arg, ctx); });
        for (const auto& l : Log::since(logBefore))
            if (l.level == LogLevel::Error) return fail(l.text);
        return json{{"ok", true}};
    });

    addCommand("prefs", [](const json& r) {
        const std::string& key = str(r, "key");
        Prefs& p = Prefs::current();
        if (!p.hasKey(key)) return json{{"ok", true}, {"value", nullptr}};
        return json{{"ok", true}, {"value", p.getInt(key)}};
    });

    addCommand("setprefs", [](const json& r) {
        const std::string& key = str(r, "key");
        if (!r.contains("value") || !r["value"].is_number_integer()) throw std::invalid_argument("\"value\" must be an integer");
        long long v = r["value"].get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) throw std::invalid_argument("\"value\" must fit a 32-bit integer");
        Prefs::current().setInt(key, static_cast<int32_t>(v));
        return json{{"ok", true}};
    });

    addCommand("find", [&e](const json& r) {
        json out = json::array();
        if (r.contains("type")) {
            const std::string& typeName = str(r, "type");
            const TypeInfo* t = TypeRegistry::global().find(typeName);
            if (!t) throw std::invalid_argument("no component type \"" + typeName + "\"");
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
        for (auto& c : o->components()) comps.push_back(c->type().name);
        j["components"] = comps;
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
            if (!r["since"].is_number_integer() || r["since"].get<long long>() < 0)
                throw std::invalid_argument("\"since\" must be a line number, 0 or more");
            since = r["since"].get<std::size_t>();
        }
        json lines = json::array();
        for (const auto& l : Log::since(since)) lines.push_back(json{{"level", logLevelName(l.level)}, {"text", l.text}});
        return json{{"ok", true}, {"lines", lines}, {"next", Log::count()}};
    });

    addCommand("quit", [this](const json&) {
        quit_ = true;
        return json{{"ok", true}};
    });

    // The same requests answered synchronously (in-process tests and tools call handle() directly).
    addCommand("frames", [this, &e](const json& r) {
        if (!r.contains("n") || !r["n"].is_number_integer() || r["n"].get<long long>() < 0)
            throw std::invalid_argument("\"n\" must be a whole number of frames, 0 or more");
        for (long long i = 0; i < r["n"].get<long long>(); ++i) e.runFrame(frameTime_);
        return frameReply();
    });
    addCommand("seconds", [this, &e](const json& r) {
        if (!r.contains("t") || !r["t"].is_number() || !(r["t"].get<double>() >= 0))
            throw std::invalid_argument("\"t\" must be a number of seconds, 0 or more");
        long long n = std::llround(r["t"].get<double>() / frameTime_);
        for (long long i = 0; i < n; ++i) e.runFrame(frameTime_);
        return frameReply();
    });
    addCommand("load", [this, &e](const json& r) {
        const std::string& scene = str(r, "scene");
        if (e.buildIndexOf(scene) < 0) return fail("scene \"" + scene + "\" is not in the scene list");
        auto load = e.loadScene(scene);
        for (int i = 0; i < 100000 && !load->done; ++i) e.runFrame(frameTime_);
        if (load->failed) return fail(load->error);
        return json{{"ok", true}, {"scene", e.activeScene().name()}, {"frame", e.time().frameCount}};
    });

    for (const char* later : {"pointer", "touch", "mesh", "ads", "network", "screenshot"}) {
        std::string name = later;
        addCommand(name, [name](const json&) -> json {
            return fail("\"" + name + "\" is not available in this build of the game");
        });
    }
}

}  // namespace sk
