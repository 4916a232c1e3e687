/*
 * Plays a rewarded advert locally, with the outcome chosen by next_. The state goes from Idle
 * through Loading, Loaded and Showing to Earned, and closing returns it to Idle; loadRewarded(),
 * showRewarded() and closeAdvert() start moves, while update() runs the timers. Events are queued
 * rather than sent from the call that causes them, and update() delivers them at its end, so the
 * service needs regular updates. The overlay only mirrors this state: without an engine the same
 * states and events occur with no screen. Consent runs apart from the advert, and its answer is
 * kept in Prefs.
 */
#include "engine/services/LocalAdService.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Overlay.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace sk {

namespace {
// One table serves both directions; an outcome left out of it would print as "?" and could not be
// chosen by name.
constexpr std::pair<AdOutcome, const char*> kOutcomeNames[] = {
    {AdOutcome::Fill, "fill"},           {AdOutcome::NoFill, "nofill"},      {AdOutcome::LoadFailure, "loadfail"},
    {AdOutcome::OpenFailure, "openfail"}, {AdOutcome::ClosedEarly, "closed"}, {AdOutcome::Reward, "reward"},
};
}  // namespace

const char* adOutcomeName(AdOutcome o) {
    for (auto& [k, n] : kOutcomeNames)
        if (k == o) return n;
    return "?";
}

std::optional<AdOutcome> adOutcomeFromName(const std::string& name) {
    for (auto& [k, n] : kOutcomeNames)
        if (name == n) return k;
    return std::nullopt;
}

const char* LocalAdService::stateName(State s) {
    switch (s) {
        case State::Idle: return "idle";
        case State::Loading: return "loading";
        case State::Loaded: return "loaded";
        case State::Showing: return "showing";
        case State::Earned: return "earned";
    }
    return "?";
}

// Clears the global pointer only if it still points here, so a service installed later stays in
// place.
LocalAdService::~LocalAdService() {
    if (AdService::tryCurrent() == this) AdService::setCurrent(nullptr);
}

template <class F>
void LocalAdService::emit(F&& pick) {
    // A handler may subscribe or unsubscribe; walk a copy.
    auto subs = subscribers_;
    // With the copy, a subscriber removed by an earlier handler still gets this event, and one
    // added during the walk first hears the next.
    for (auto& [id, ev] : subs) pick(ev);
}

void LocalAdService::initialize() {
    ++initializeCount_;
    if (!consentDialog_) return;
    Prefs* prefs = nullptr;
    try {
        prefs = &Prefs::current();
    } catch (const std::exception&) {
    }
    // Any stored answer, yes or no, means the question is not asked again. If Prefs::current()
    // threw, prefs is null and the player is asked.
    if (prefs && prefs->hasKey(consentKey)) return;
    showConsent();
}

AdService::Subscription LocalAdService::subscribe(RewardedAdEvents events) {
    Subscription id = nextId_++;
    subscribers_.emplace_back(id, std::move(events));
    return id;
}

void LocalAdService::unsubscribe(Subscription id) {
    std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
}

void LocalAdService::loadRewarded() {
    // Counts ignored requests too, so this can exceed the number of loads started.
    ++loadRequests_;
    // One advert at a time: a request while one is loading, loaded or on screen has nothing to add.
    if (state_ != State::Idle) return;
    state_ = State::Loading;
    loadLeft_ = loadSeconds;
}

void LocalAdService::showRewarded() {
    // The caller gets no error directly: the failure arrives as an openFailed event, and a load in
    // progress carries on untouched.
    if (state_ != State::Loaded) {
        queue([this] { emit([](RewardedAdEvents& e) { if (e.openFailed) e.openFailed("No advert is loaded"); }); });
        return;
    }
    if (next_ == AdOutcome::OpenFailure) {
        state_ = State::Idle;  // the loaded advert is spent
        queue([this] { emit([](RewardedAdEvents& e) { if (e.openFailed) e.openFailed("The advert could not be shown"); }); });
        return;
    }
    ++shows_;
    state_ = State::Showing;
    countdown_ = countdownSeconds;
    // The headlines take turns: with three in the list, the fourth show repeats the first one's.
    headline_ = houseAdverts.empty() ? std::string("Skidline") : houseAdverts[advertIndex_++ % houseAdverts.size()];
    // Comes after countdown_ and headline_ are set, since openScreen() writes both into the
    // labels.
    openScreen();
    queue([this] { emit([](RewardedAdEvents& e) { if (e.opened) e.opened(); }); });
}

void LocalAdService::update(float dt) {
    if (state_ == State::Loading) {
        loadLeft_ -= dt;
        if (loadLeft_ <= 0.0f) {
            // next_ is read when the load ends, not when it was asked for, so changing it while
            // loading still counts. A failed load returns to Idle, from where loadRewarded() can
            // try again.
            if (next_ == AdOutcome::NoFill || next_ == AdOutcome::LoadFailure) {
                state_ = State::Idle;
                std::string error = next_ == AdOutcome::NoFill ? "No fill" : "Network error: the advert server cannot be reached";
                queue([this, error] { emit([&](RewardedAdEvents& e) { if (e.loadFailed) e.loadFailed(error); }); });
            } else {
                state_ = State::Loaded;
                queue([this] { emit([](RewardedAdEvents& e) { if (e.loaded) e.loaded(); }); });
            }
        }
    } else if (state_ == State::Showing) {
        // closeAdvert() leaves Showing at once, so the reward check below fails and an early close
        // earns nothing. For Reward the countdown drops to 0 instead, and the same check pays out
        // in this very update.
        if (next_ == AdOutcome::ClosedEarly) {
            closeAdvert();
        } else if (next_ == AdOutcome::Reward) {
            countdown_ = 0.0f;
        } else {
            countdown_ = std::max(0.0f, countdown_ - dt);
        }
        if (state_ == State::Showing && countdown_ <= 0.0f) {
            // Leaving Showing is what makes the reward count once, as later updates skip this
            // branch. The advert then stays up until it is closed, except for the Reward outcome,
            // where earned is queued ahead of closed.
            state_ = State::Earned;
            ++rewards_;
            queue([this] { emit([](RewardedAdEvents& e) { if (e.earned) e.earned(); }); });
            if (next_ == AdOutcome::Reward) closeAdvert();
        }
        if (Text* t = countdownText_.get()) {
            // Still Showing means countdown_ is above 0, so rounding up never displays 0: 2.1
            // seconds left reads "3 s".
            if (state_ == State::Showing) t->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(countdown_))) + " s";
            else t->text = "Reward earned";
        }
    }
    // The batch is taken out before it runs, because a handler may load or show again and so queue
    // more; those events wait for the next update. The clear() is needed since a moved-from vector
    // has no specified contents.
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& fn : due) fn();
}

void LocalAdService::closeAdvert() {
    // Closing twice sends one closed event, as the first call leaves the state at Idle. Closing
    // during the countdown gives no reward, since only update() grants it.
    if (state_ != State::Showing && state_ != State::Earned) return;
    state_ = State::Idle;
    closeScreen();
    queue([this] { emit([](RewardedAdEvents& e) { if (e.closed) e.closed(); }); });
}

void LocalAdService::answerConsent(bool allowed) {
    // Also before the question is asked: an answer given ahead (by a script) means it is never asked.
    consentPending_ = false;
    try {
        // A refusal is stored as 2 and a yes as 1; either way the key exists, which is all
        // initialize() looks at. If storing fails, the dialog still goes away, but the answer is
        // not remembered.
        Prefs::current().setInt(consentKey, allowed ? 1 : 2);
    } catch (const std::exception& e) {
        Log::warn("The advert consent answer cannot be kept: {}", e.what());
    }
    if (Object* o = consent_.get()) Object::destroy(o);
    consent_.reset();
}

bool LocalAdService::onScreen() const {
    Object* o = screen_.get();
    return o && o->activeInHierarchy();
}

void LocalAdService::openScreen() {
    if (!Engine::tryCurrent()) return;
    // Built on the first show and reused: closeScreen() only hides it, so later shows just refresh
    // the texts.
    if (!screen_.get()) {
        Object* s = overlay::screen("Advert", 1000, {0.04f, 0.05f, 0.08f, 0.97f});
        overlay::label(s, "Sponsor", "ADVERT", 26, {0.5f, 1}, {0.5f, 1}, {0, -50}, {400, 40});
        Text* head = overlay::label(s, "Headline", "", 64, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {1100, 220});
        head->bold = true;
        countdownText_.reset(overlay::label(s, "Countdown", "", 34, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {600, 60}));
        closeButton_.reset(overlay::button(s, "Close", "X", {0.8f, 0.15f, 0.12f, 1}, {1, 1}, {-60, -60}, {72, 72},
                                           [this] { closeAdvert(); }));
        screen_.reset(s);
    }
    screen_->setActive(true);
    // Finds the headline by position: it is the second label made above, so a new element placed
    // before it would shift the index.
    if (Object* head = screen_->child(1))
        if (auto* t = head->getComponent<Text>()) t->text = headline_;
    if (Text* t = countdownText_.get()) t->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(countdown_))) + " s";
}

void LocalAdService::closeScreen() {
    if (Object* s = screen_.get()) s->setActive(false);
}

void LocalAdService::showConsent() {
    consentPending_ = true;
    // consentPending_ is already set here, so the question counts as open even with no engine to
    // display it. A repeated initialize() does not stack a second dialog on one still up.
    if (!Engine::tryCurrent() || consent_.get()) return;
    Object* s = overlay::screen("Advert Consent", 999, {0, 0, 0, 0.6f});
    Object* box = overlay::panel(s, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 360}, {0.12f, 0.14f, 0.2f, 1});
    overlay::label(box, "Question", "Free rewards come from short adverts. May they be chosen for you?", 30, {0, 0.4f},
                   {1, 1}, {0, 0}, {-60, -30});
    overlay::button(box, "Allow", "Allow", {0.16f, 0.6f, 0.28f, 1}, {0.3f, 0.2f}, {0, 0}, {240, 80},
                    [this] { answerConsent(true); });
    overlay::button(box, "Not Now", "Not now", {0.35f, 0.37f, 0.42f, 1}, {0.7f, 0.2f}, {0, 0}, {240, 80},
                    [this] { answerConsent(false); });
    consent_.reset(s);
}

}  // namespace sk
