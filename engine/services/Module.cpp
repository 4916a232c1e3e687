/*
 * Ties the desktop services into the engine. One system owns the advertising service, registers it
 * as the current one from construction to destruction, and advances it and the share notice; the
 * installer then chooses SDL or in-memory behaviour and returns a reference into that system.
 */
#include "engine/services/Module.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/System.h"
#include "engine/services/LocalAdService.h"
#include "engine/services/Links.h"
#include "engine/services/ShareSheet.h"

namespace sk {

namespace {

class ServicesSystem : public System {
public:
    ServicesSystem() { AdService::setCurrent(&ads); }
    ~ServicesSystem() override {
        // Clears the pointer only while it is still ours, so a service installed since then stays
        // current.
        if (AdService::tryCurrent() == &ads) AdService::setCurrent(nullptr);
    }
    // Adverts and notices keep real time, so they run on while the game is paused.
    void animate(float, float unscaled) override {
        ads.update(unscaled);
        ShareSheet::update(unscaled);
    }
    LocalAdService ads;
};

}  // namespace

LocalAdService& installServices(Engine& engine, bool headless) {
    auto* s = engine.addSystem(std::make_unique<ServicesSystem>());
    Links::setBackend(headless ? std::function<bool(const std::string&)>() : &Links::openWithSdl);
    ShareSheet::useSdlClipboard(!headless);
    return s->ads;
}

}  // namespace sk
