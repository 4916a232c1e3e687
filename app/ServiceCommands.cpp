/*
 * Installs the platform services into an engine, applies the game's settings to them, and adds the
 * driver requests that inspect and script them. Installation comes before use: the "ads" request
 * throws unless a local advert service is current. Requests with optional keys apply those first
 * and then read the state back, so the same request without them is a plain query. The "until"
 * request differs in that it runs engine frames itself and returns only when the scene is active
 * or time is up.
 */
#include "app/ServiceCommands.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/Driver.h"
#include "engine/core/Engine.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/io/JsonFile.h"
#include "engine/services/LocalAdService.h"
#include "engine/services/Overlay.h"
#include "engine/services/Links.h"
#include "engine/services/Module.h"
#include "engine/services/Network.h"
#include "engine/services/Platform.h"
#include "engine/services/ShareSheet.h"
#include "game/play/StoreLink.h"

#ifdef SKIDLINE_HAVE_WINDOW
#include <SDL.h>

#include "app/Window.h"
#endif

namespace sk {

namespace {

using json = nlohmann::json;

// Settings are optional: if the file cannot be read, a warning is logged and the store link,
// overlay sprites and advert values all keep what they had. Only the reading is guarded, so a
// value of the wrong type throws to the caller.
void applySettings(LocalAdService& ads) {
    json s;
    try {
        s = readAssetJson("settings.json");
    } catch (const std::exception& e) {
        Log::warn("No game settings ({}); the store link is not set", e.what());
        return;
    }
    StoreLink::url = s.value("storeLink", std::string());
    if (s.contains("overlay") && s["overlay"].is_object()) {
        // A sprite name missing from the overlay section becomes an empty string, whereas a
        // missing section leaves both names alone.
        overlay::panelSprite = s["overlay"].value("panelSprite", std::string());
        overlay::buttonSprite = s["overlay"].value("buttonSprite", std::string());
    }
    if (s.contains("adverts") && s["adverts"].is_object()) {
        const json& a = s["adverts"];
        // The service's current value serves as the default, so a settings file that gives only
        // one of the two times leaves the other unchanged.
        ads.loadSeconds = a.value("loadSeconds", ads.loadSeconds);
        ads.countdownSeconds = a.value("countdownSeconds", ads.countdownSeconds);
        // An empty list is ignored, so the service keeps the house adverts it already has.
        if (a.contains("houseAdverts") && a["houseAdverts"].is_array() && !a["houseAdverts"].empty())
            ads.houseAdverts = a["houseAdverts"].get<std::vector<std::string>>();
    }
}

LocalAdService& localAds() {
    // The cast gives null both when no service is current and when the current one is of another
    // kind, so one test covers both.
    auto* ads = dynamic_cast<LocalAdService*>(AdService::tryCurrent());
    if (!ads) throw std::runtime_error("no local advert service is installed");
    return *ads;
}

json adsState() {
    LocalAdService& a = localAds();
    return {{"ok", true},
            {"state", LocalAdService::stateName(a.state())},
            {"next", adOutcomeName(a.next())},
            {"loaded", a.isRewardedLoaded()},
            {"onScreen", a.onScreen()},
            {"countdown", a.countdownLeft()},
            {"headline", a.headline()},
            {"initializeCount", a.initializeCount()},
            {"consentPending", a.consentPending()},
            {"loadRequests", a.loadRequests()},
            {"shows", a.shows()},
            {"rewards", a.rewards()},
            {"loadSeconds", a.loadSeconds},
            {"countdownSeconds", a.countdownSeconds}};
}

// Zero is accepted; only negative numbers and non-numbers throw. Callers check that the key exists
// first, since indexing a const JSON object with a missing key is undefined.
float positive(const json& r, const char* key) {
    if (!r[key].is_number() || r[key].get<double>() < 0) throw std::invalid_argument(std::string("\"") + key + "\" must be a number of seconds, 0 or more");
    return r[key].get<float>();
}

}  // namespace

void installPlatformServices(Engine& engine, const AppOptions& options) {
#ifdef SKIDLINE_HAVE_WINDOW
    // Without a display the program runs headless whatever was asked, and a headless run opens no links.
    const bool headless = options.headless || !windowAvailable();
#else
    const bool headless = true;
#endif
    // The services must exist before the settings are applied, because the settings are written
    // into the advert service returned here.
    LocalAdService& ads = installServices(engine, headless);
    applySettings(ads);
    StoreLink::opener = [](const std::string& url) { Links::open(url); };
#ifdef SKIDLINE_HAVE_WINDOW
    if (!headless) {
        // Quitting is posted as an ordinary SDL_QUIT event, so the window's loop ends as it does
        // when the player closes the window and still releases the renderer's backend before the
        // context.
        Platform::setQuitHandler([] {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        });
        Platform::setFrameRateHandler([](int fps) { setTargetFrameRate(fps); });
        // The screen saver is the window's (runWindowed sets that handler once the window is open).
    }
#endif
}

void addServiceCommands(Driver& driver, Engine& engine) {
    // {"do":"until","scene":S[,"seconds":T]}: runs frames until S is the active scene, for at most T seconds of real
    // time (default 10). Scenes load beside the frames, so a script that starts a load waits here for it.
    driver.addCommand("until", [&engine](const json& r) {
        if (!r.contains("scene") || !r["scene"].is_string()) throw std::invalid_argument("\"scene\" must be a string");
        const std::string scene = r["scene"].get<std::string>();
        const double limit = r.contains("seconds") ? positive(r, "seconds") : 10.0;
        // A steady clock keeps the limit right when the system's time of day is changed during the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        // The frames run at the run's own frame time (the last frame's), 1/60 s before the first.
        const double frameTime = Time::unscaledDeltaTime() > 0 ? Time::unscaledDeltaTime() : 1.0 / 60.0;
        // Tested before the first frame, so if the scene is already active the reply comes at once
        // and no frame runs.
        while (engine.activeScene().name() != scene) {
            // The limit is checked between frames, so a slow frame can overrun it. Running out of
            // time is a reply with "ok" false, not an exception.
            if (std::chrono::steady_clock::now() > end)
                return json{{"ok", false}, {"error", "\"" + scene + "\" did not become active; the scene is \"" + engine.activeScene().name() + "\""}};
            // The engine gets the same frame time however long the pass really took: at 1/60 s, 60
            // passes hand it one second, though they may finish much sooner or later than that.
            engine.runFrame(frameTime);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return json{{"ok", true}, {"scene", scene}, {"frame", engine.time().frameCount}};
    });
    // {"do":"ads"[,"next":"fill|nofill|loadfail|openfail|closed|reward"][,"loadSeconds":S][,"countdownSeconds":S]
    //  [,"consent":true|false][,"close":true]}
    driver.addCommand("ads", [](const json& r) {
        LocalAdService& a = localAds();
        if (r.contains("next")) {
            // A value that is not a string and an unknown name both end as nullopt, so they share
            // the error below.
            auto o = r["next"].is_string() ? adOutcomeFromName(r["next"].get<std::string>()) : std::nullopt;
            if (!o) throw std::invalid_argument("\"next\" must be fill, nofill, loadfail, openfail, closed or reward");
            a.setNext(*o);
        }
        // Keys take effect as they are read, in this order: a bad "countdownSeconds" throws after
        // "next" and "loadSeconds" have been applied.
        if (r.contains("loadSeconds")) a.loadSeconds = positive(r, "loadSeconds");
        if (r.contains("countdownSeconds")) a.countdownSeconds = positive(r, "countdownSeconds");
        if (r.contains("consent")) {
            if (!r["consent"].is_boolean()) throw std::invalid_argument("\"consent\" must be true or false");
            a.answerConsent(r["consent"].get<bool>());
        }
        // Closing comes after the other keys, so one request can set the next outcome and close
        // the current advert, and the reply shows the state after both.
        if (r.value("close", false)) a.closeAdvert();
        return adsState();
    });
    // {"do":"network"[,"reachable":true|false|null]}: null hands the answer back to the system.
    driver.addCommand("network", [](const json& r) {
        if (r.contains("reachable")) {
            if (r["reachable"].is_null()) Network::setOverride(std::nullopt);
            else if (r["reachable"].is_boolean()) Network::setOverride(r["reachable"].get<bool>());
            else throw std::invalid_argument("\"reachable\" must be true, false or null");
        }
        auto o = Network::override();
        // "override" is null when none is set, which keeps that case apart from an override of
        // false.
        return json{{"ok", true}, {"reachable", Network::reachable()}, {"override", o ? json(*o) : json(nullptr)},
                    {"system", Network::systemReachable()}};
    });
    // {"do":"clipboard"[,"text":T]}
    driver.addCommand("clipboard", [](const json& r) {
        if (r.contains("text")) {
            if (!r["text"].is_string()) throw std::invalid_argument("\"text\" must be a string");
            ShareSheet::setClipboard(r["text"].get<std::string>());
        }
        return json{{"ok", true}, {"text", ShareSheet::clipboard()}, {"notice", ShareSheet::notice()}};
    });
    // {"do":"links"[,"clear":true]}: every link asked for, opened or refused.
    driver.addCommand("links", [](const json& r) {
        // The list is copied before any clearing, so a request with "clear" still returns the
        // entries it removes.
        json list = json::array();
        for (const Links::Request& q : Links::requests())
            list.push_back({{"url", q.url}, {"allowed", q.allowed}, {"opened", q.opened}, {"reason", q.reason}});
        if (r.value("clear", false)) Links::clearRequests();
        return json{{"ok", true}, {"links", list}};
    });
    // {"do":"material","name":N}: a shared material's colour, as every object that uses it shows it.
    driver.addCommand("material", [](const json& r) {
        // A missing or non-string name throws, while a name that matches no material gets a reply
        // with "ok" false.
        if (!r.contains("name") || !r["name"].is_string()) throw std::invalid_argument("\"name\" must be a string");
        auto m = Assets::get<Material>(r["name"].get<std::string>());
        if (!m) return json{{"ok", false}, {"error", "no material \"" + r["name"].get<std::string>() + "\""}};
        const Color c = m->color;
        return json{{"ok", true}, {"color", {c.r, c.g, c.b, c.a}}};
    });
    // Without a current renderer the render scale is reported as 1, so the request also works
    // before one is installed.
    driver.addCommand("platform", [](const json&) {
        return json{{"ok", true},
                    {"quitRequested", Platform::quitRequested()},
                    {"targetFrameRate", Platform::targetFrameRate()},
                    {"keepScreenAwake", Platform::keepScreenAwake()},
                    {"renderScale", Renderer::tryCurrent() ? Renderer::tryCurrent()->renderScale() : 1.0f}};
    });
}

}  // namespace sk
