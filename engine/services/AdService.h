#pragma once
// engine/services: the advertising service — initialisation with a consent dialog, and one rewarded advert that is
// loaded, asked about, shown, and reports loaded, load failed, opened, open failed, closed and reward earned.
#include <cstdint>
#include <functional>
#include <string>

namespace sk {

// The events of the rewarded advert. Any handler may be empty.
struct RewardedAdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> loadFailed;
    std::function<void()> opened;
    std::function<void(const std::string& error)> openFailed;
    std::function<void()> closed;
    std::function<void()> earned;
};

class AdService {
public:
    using Subscription = std::uint64_t;
    virtual ~AdService() = default;

    // Build configuration: ask the player for consent at the first initialisation.
    virtual void setConsentDialog(bool enabled) = 0;
    virtual void initialize() = 0;
    virtual int initializeCount() const = 0;

    // The single rewarded advert. Events are delivered on the main thread, from the frame loop.
    virtual Subscription subscribe(RewardedAdEvents events) = 0;
    virtual void unsubscribe(Subscription id) = 0;
    virtual void loadRewarded() = 0;
    virtual bool isRewardedLoaded() const = 0;
    virtual void showRewarded() = 0;

    // The service the game uses. Throws std::logic_error when none is installed.
    static AdService& current();
    static AdService* tryCurrent();
    static void setCurrent(AdService* service);
};

}  // namespace sk
