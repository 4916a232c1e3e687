#include "app/ServiceCommands.h"

#include <stdexcept>

#include "app/Driver.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFile.h"
#include "engine/services/LocalAdService.h"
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

void applySettings(LocalAdService& ads) {
    json s;
    try {
        s = readAssetJson("settings.json");
    } catch (const std::exception& e) {
        Log::warn("No game settings ({}); the store link is not set", e.what());
        return;
    }
    StoreLink::url = s.value("storeLink", std::string());
    if (s.contains("adverts") && s["adverts"].is_object()) {
        const json& a = s["adverts"];
        ads.loadSeconds = a.value("loadSeconds", ads.loadSeconds);
        ads.countdownSeconds = a.value("countdownSeconds", ads.countdownSeconds);
        if (a.contains("houseAdverts") && a["houseAdverts"].is_array() && !a["houseAdverts"].empty())
            ads.houseAdverts = a["houseAdverts"].get<std::vector<std::string>>();
    }
}

LocalAdService& localAds() {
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

float positive(const json& r, const char* key) {
    if (!r[key].is_number() || r[key].get<double>() < 0) throw std::invalid_argument(std::string("\"") + key + "\" must be a number of seconds, 0 or more");
    return r[key].get<float>();
}

}  // namespace

void installPlatformServices(Engine& engine, const AppOptions& options) {
    LocalAdService& ads = installServices(engine, options.headless);
    applySettings(ads);
    StoreLink::opener = [](const std::string& url) { Links::open(url); };
#ifdef SKIDLINE_HAVE_WINDOW
    if (!options.headless) {
        Platform::setQuitHandler([] {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        });
        Platform::setFrameRateHandler([](int fps) { setTargetFrameRate(fps); });
        Platform::setScreenAwakeHandler([](bool awake) { awake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); });
    }
#endif
}

void addServiceCommands(Driver& driver) {
    // {"do":"ads"[,"next":"fill|nofill|loadfail|openfail|closed|reward"][,"loadSeconds":S][,"countdownSeconds":S]
    //  [,"consent":true|false][,"close":true]}
    driver.addCommand("ads", [](const json& r) {
        LocalAdService& a = localAds();
        if (r.contains("next")) {
            auto o = r["next"].is_string() ? adOutcomeFromName(r["next"].get<std::string>()) : std::nullopt;
            if (!o) throw std::invalid_argument("\"next\" must be fill, nofill, loadfail, openfail, closed or reward");
            a.setNext(*o);
        }
        if (r.contains("loadSeconds")) a.loadSeconds = positive(r, "loadSeconds");
        if (r.contains("countdownSeconds")) a.countdownSeconds = positive(r, "countdownSeconds");
        if (r.contains("consent")) {
            if (!r["consent"].is_boolean()) throw std::invalid_argument("\"consent\" must be true or false");
            a.answerConsent(r["consent"].get<bool>());
        }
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
        json list = json::array();
        for (const Links::Request& q : Links::requests())
            list.push_back({{"url", q.url}, {"allowed", q.allowed}, {"opened", q.opened}, {"reason", q.reason}});
        if (r.value("clear", false)) Links::clearRequests();
        return json{{"ok", true}, {"links", list}};
    });
    driver.addCommand("platform", [](const json&) {
        return json{{"ok", true},
                    {"quitRequested", Platform::quitRequested()},
                    {"targetFrameRate", Platform::targetFrameRate()},
                    {"keepScreenAwake", Platform::keepScreenAwake()}};
    });
}

}  // namespace sk
