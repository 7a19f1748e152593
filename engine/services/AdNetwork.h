#pragma once
// The advertising network: four formats (banner, interstitial, rewarded video, native
// ad), each loaded by unit identifier, asked whether it is loaded, shown and hidden.
// What happens to a load or a show comes back as events through the handlers the
// caller set for that format. Events never arrive inside the call that caused them:
// they are queued and delivered by Poll() on the main thread (Services::PollAll, once
// per frame), the way a real network hands its callbacks over to the game's thread.
//
// One load request gets exactly one answer (loaded or failed to load). A shown
// rewarded video ends with closed; rewarded comes before closed when the video was
// watched to the end. A show that cannot happen answers failed to show.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"

namespace engine {

class GameObject;

enum class AdFormat { Banner = 0, Interstitial = 1, RewardedVideo = 2, Native = 3 };

inline constexpr int kAdFormatCount = 4;

// "banner", "interstitial", "rewarded", "native" (the names settings and files use).
const char* AdFormatName(AdFormat format);

// The parts of a native ad a game's own panel may register as the ad's views.
enum class NativeAdView { Headline, Body, CallToAction, Icon, Image };

// A loaded native ad: the fields the game draws in its own panel. Registering a
// panel's object as one of the ad's views makes a tap on it count as a click on the ad.
class NativeAd {
public:
    virtual ~NativeAd() = default;

    std::string headline, body, callToAction;
    Sprite icon;
    std::vector<Sprite> images;  // the main picture first

    // False when the view cannot be registered (no object, or the ad is spent).
    virtual bool RegisterView(NativeAdView which, GameObject* view) = 0;
};

// The events of one format. Any handler may be empty.
struct AdHandlers {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void()> rewarded;  // rewarded video only
    std::function<void(const std::string& message)> failedToShow;
    std::function<void(std::shared_ptr<NativeAd> ad)> nativeLoaded;  // native only, before loaded
};

class IAdNetwork {
public:
    virtual ~IAdNetwork() = default;

    // Replaces the handlers of that format.
    virtual void SetHandlers(AdFormat format, AdHandlers handlers) = 0;
    // Starts one load; its answer comes on a later Poll. A native load delivers a new
    // ad each time; the other formats reload the same slot.
    virtual void Load(AdFormat format, const std::string& unitId) = 0;
    // Whether the slot of that format holds a loaded ad (native: not asked).
    virtual bool IsLoaded(AdFormat format) const = 0;
    // Shows the loaded interstitial, rewarded video or banner; a show spends the
    // interstitial and the rewarded video (they must be loaded again).
    virtual void Show(AdFormat format) = 0;
    // Hides the banner (other formats close themselves).
    virtual void Hide(AdFormat format) = 0;
    // True while a full-screen ad (interstitial, rewarded video) is on screen.
    virtual bool IsShowingFullScreen() const = 0;
    // Delivers the queued events; runs the network's own timers.
    virtual void Poll() = 0;
};

// The ad network of tests: each load and show is answered from a script, with no
// delay beyond the next Poll. What the game asked is recorded.
class ScriptedAdNetwork final : public IAdNetwork {
public:
    enum class LoadAnswer { Fill, NoFill, Fail };
    enum class ShowAnswer {
        Rewarded,     // opened, rewarded, closed
        ClosedEarly,  // opened, closed
        FailToShow,   // failed to show
        Opened,       // opened only: the ad stays on screen until Finish()
    };

    ScriptedAdNetwork();

    // The answer to every following load of that format (Fill by default).
    void SetLoadAnswer(AdFormat format, LoadAnswer answer) { loadAnswer_[Index(format)] = answer; }
    // The answer to every following show (Rewarded by default).
    void SetShowAnswer(ShowAnswer answer) { showAnswer_ = answer; }
    // Ends an ad left open by ShowAnswer::Opened: rewarded (if asked) and closed, at the next Poll.
    void Finish(bool rewarded);

    void SetHandlers(AdFormat format, AdHandlers handlers) override;
    void Load(AdFormat format, const std::string& unitId) override;
    bool IsLoaded(AdFormat format) const override { return loaded_[Index(format)]; }
    void Show(AdFormat format) override;
    void Hide(AdFormat format) override;
    bool IsShowingFullScreen() const override { return showing_; }
    void Poll() override;

    // Records, for tests.
    int LoadCount(AdFormat format) const { return loads_[Index(format)]; }
    int ShowCount(AdFormat format) const { return shows_[Index(format)]; }
    int HideCount(AdFormat format) const { return hides_[Index(format)]; }
    bool BannerVisible() const { return bannerVisible_; }
    const std::vector<std::string>& UnitIds() const { return unitIds_; }
    // Views registered with the native ads handed out, in order.
    const std::vector<NativeAdView>& RegisteredViews() const { return *registered_; }

    // The fields of every native ad a load delivers.
    std::string nativeHeadline = "Test headline", nativeBody = "Test body", nativeCallToAction = "Install";

private:
    static int Index(AdFormat format) { return static_cast<int>(format); }
    void Queue(std::function<void()> event) { queue_.push_back(std::move(event)); }

    AdHandlers handlers_[kAdFormatCount];
    LoadAnswer loadAnswer_[kAdFormatCount];
    ShowAnswer showAnswer_ = ShowAnswer::Rewarded;
    bool loaded_[kAdFormatCount] = {};
    int loads_[kAdFormatCount] = {};
    int shows_[kAdFormatCount] = {};
    int hides_[kAdFormatCount] = {};
    bool bannerVisible_ = false;
    bool showing_ = false;
    AdFormat showingFormat_ = AdFormat::RewardedVideo;
    std::vector<std::string> unitIds_;
    std::shared_ptr<std::vector<NativeAdView>> registered_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace engine
