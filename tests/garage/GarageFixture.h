/*
 * Runs the garage's components on a simulated clock, so tests can step adverts, tweens and
 * per-frame refreshes by an exact number of 1/60 s frames. Construction installs the engine
 * modules, puts process-wide statics into a known state and makes a new store current; destruction
 * takes the overrides and the store pointer back out. Tests build objects with the helpers, fill
 * in the component fields, then usually step a frame so the components start before anything is
 * checked.
 */
#pragma once
// A headless engine with input, tweens, UI, audio and the platform services, an empty in-memory store, and
// builders for the garage's buttons, labels and panels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Modules.h"
#include "engine/anim/Module.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/Module.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Material.h"
#include "engine/services/LocalAdService.h"
#include "engine/services/Links.h"
#include "engine/services/Module.h"
#include "engine/services/Network.h"
#include "engine/services/ShareSheet.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Module.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/garage/DialogPanel.h"
#include "game/garage/Manager.h"
#include "game/garage/Watch3Ads.h"
#include "game/garage/carSelection.h"
#include "game/play/StoreLink.h"

namespace sk::test {

struct GarageFixture : ::testing::Test {
    static constexpr double kFrame = 1.0 / 60.0;

    GarageFixture() {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerAllTypes();
        Input::reset();
        installInput(engine);
        installAnim(engine);
        installUi(engine);
        installAudio(engine, true);
        ads = &installServices(engine, true);
        // A load takes about 6 frames at this setting, which the 12 frames stepped in adManager()
        // cover.
        ads->loadSeconds = 0.1f;
        ads->countdownSeconds = 1.0f;
        openStore();
        // These are statics, so a value left by one test would otherwise reach the next one in the
        // same process.
        Watch3Ads::rewarded = false;
        Manager::canshow = true;
        DialogPanel::RateUsboolcheck = false;
        AdManager::instance.reset();
        carSelection::carCurrentIndex = 0;
        Links::clearRequests();
        ShareSheet::reset();
        Network::setOverride(true);
        StoreLink::url = "https://skidline.game/store";
        StoreLink::opener = [](const std::string& u) { Links::open(u); };
        Time::setTimeScale(1.0f);
        Log::setEcho(false);
        // Taken last, so logged() searches only entries written after this setup.
        logStart = Log::count();
    }
    ~GarageFixture() override {
        Log::setEcho(true);
        Input::reset();
        Network::setOverride(std::nullopt);
        StoreLink::opener = nullptr;
        StoreLink::url.clear();
        Links::clearRequests();
        // The members are destroyed after this body, prefs before engine, so the global pointer is
        // cleared while the store still exists.
        Prefs::setCurrent(nullptr);
    }

    // A fresh store, or the one a restart finds (reopen = keep its contents).
    void openStore() {
        prefs = Prefs::open(":memory:");
        Prefs::setCurrent(prefs.get());
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame: 0.9 s gives 54 even if the division lands just under
    // it and the cast would cut it to 53.
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

    int balance() const { return prefs->getInt("Currency"); }
    void setBalance(int v) { prefs->setInt("Currency", v); }

    // The wrapper, started, with the consent question answered and an advert loaded.
    AdManager& adManager() {
        Object* o = engine.createObject("Ad Manager");
        auto* a = o->addComponent<AdManager>();
        // The component gets a frame to start before the consent answer arrives.
        frames(1);
        ads->answerConsent(true);
        seconds(0.2);
        return *a;
    }
    // Runs an advert through with the given outcome; the next one is loaded afterwards.
    void watchAdvert(AdOutcome outcome) {
        // Requests no advert itself: the outcome is set first, then 18 frames pass.
        ads->setNext(outcome);
        seconds(0.3);
    }

    Object* object(const std::string& name, Object* parent = nullptr) {
        Object* o = engine.createObject(name, parent);
        o->addComponent<RectTransform>();
        return o;
    }
    Text* label(const std::string& name, Object* parent = nullptr) { return object(name, parent)->addComponent<Text>(); }
    // A button with a label below it.
    Button* button(const std::string& name, Object* parent = nullptr) {
        Object* o = object(name, parent);
        auto* b = o->addComponent<Button>();
        // The label becomes child 0, so whatever a test adds to the button afterwards starts at
        // child 1.
        label("Label", o);
        return b;
    }
    // The default y scale of 0 makes a flattened, closed panel; tests read a height of 1 as fully
    // open.
    RectTransform* panel(const std::string& name, glm::vec3 scale = {1, 0, 1}) {
        Object* o = object(name);
        o->transform().setLocalScale(scale);
        return o->getComponent<RectTransform>();
    }
    std::shared_ptr<Material> material(Color c = {0.5f, 0.5f, 0.5f, 1}) {
        auto m = std::make_shared<Material>();
        m->setColor(c);
        return m;
    }

    bool logged(const std::string& needle, LogLevel level = LogLevel::Debug) const { return Log::contains(needle, logStart, level); }

    Engine engine;
    std::unique_ptr<Prefs> prefs;
    LocalAdService* ads = nullptr;
    std::size_t logStart = 0;
};

}  // namespace sk::test
