#pragma once
// engine/services: the advertising service of a desktop, which has no advertising network — house adverts that
// promote the game's own cars and scenes, shown full screen with a countdown and a close button; the reward is
// earned when the countdown ends. Loads take a short, settable time. The first initialisation asks for consent
// once, remembered in the store under the service's own key. Tests and the driver can set what happens next.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/services/AdService.h"

namespace sk {

class Object;
class Text;

// What the next loads and shows do (it stays until changed).
enum class AdOutcome {
    Fill,         // loads; the advert waits for its countdown and the player's close
    NoFill,       // the load fails with "No fill"
    LoadFailure,  // the load fails with a network error
    OpenFailure,  // loads, but showing it fails
    ClosedEarly,  // shows, and is closed before the reward
    Reward,       // shows, the reward is earned at once, then it closes
};
const char* adOutcomeName(AdOutcome o);                        // "fill", "nofill", "loadfail", "openfail", "closed", "reward"
std::optional<AdOutcome> adOutcomeFromName(const std::string& name);

class LocalAdService : public AdService {
public:
    enum class State { Idle, Loading, Loaded, Showing, Earned };
    static const char* stateName(State s);

    float loadSeconds = 0.5f;       // from a load request to loaded (real time)
    float countdownSeconds = 5.0f;  // on screen before the reward is earned
    std::string consentKey = "ads.consent";     // 1 allowed, 2 declined
    std::vector<std::string> houseAdverts{"Skidline"};  // headlines, shown in turn

    ~LocalAdService() override;

    void setConsentDialog(bool enabled) override { consentDialog_ = enabled; }
    void initialize() override;
    int initializeCount() const override { return initializeCount_; }
    Subscription subscribe(RewardedAdEvents events) override;
    void unsubscribe(Subscription id) override;
    void loadRewarded() override;
    bool isRewardedLoaded() const override { return state_ == State::Loaded; }
    void showRewarded() override;

    // Advances loads and the countdown and delivers the events due. The frame loop calls it with real time.
    void update(float unscaledSeconds);
    // The advert's close button.
    void closeAdvert();
    // The consent panel's buttons.
    void answerConsent(bool allowed);
    bool consentPending() const { return consentPending_; }

    void setNext(AdOutcome o) { next_ = o; }
    AdOutcome next() const { return next_; }
    State state() const { return state_; }
    float countdownLeft() const { return countdown_; }
    const std::string& headline() const { return headline_; }
    std::uint64_t loadRequests() const { return loadRequests_; }
    std::uint64_t shows() const { return shows_; }
    std::uint64_t rewards() const { return rewards_; }
    // Whether the advert's screen is up (also headless: the objects exist, nothing is drawn without a window).
    bool onScreen() const;

private:
    template <class F> void emit(F&& pick);
    void queue(std::function<void()> fn) { pending_.push_back(std::move(fn)); }
    void openScreen();
    void closeScreen();
    void showConsent();

    bool consentDialog_ = false;
    bool consentPending_ = false;
    int initializeCount_ = 0;
    State state_ = State::Idle;
    AdOutcome next_ = AdOutcome::Fill;
    float loadLeft_ = 0.0f;
    float countdown_ = 0.0f;
    std::size_t advertIndex_ = 0;
    std::string headline_;
    std::uint64_t loadRequests_ = 0, shows_ = 0, rewards_ = 0;
    Subscription nextId_ = 1;
    std::vector<std::pair<Subscription, RewardedAdEvents>> subscribers_;
    std::vector<std::function<void()>> pending_;
    Ref<Object> screen_;
    Ref<Text> countdownText_;
    Ref<Object> closeButton_;
    Ref<Object> consent_;
};

}  // namespace sk
