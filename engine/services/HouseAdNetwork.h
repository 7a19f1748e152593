#pragma once
// The desktop ad network ("house ads"): it fills its slots with the creatives of
// data/ads/ after a load latency, at a fill rate, and draws the ads itself with engine
// widgets in the current world:
//   rewarded video  a full-screen overlay with a count-down of the seconds left and a
//                   close button; closing before the end earns nothing (closed only),
//                   reaching the end gives rewarded, and the overlay stays until closed;
//   interstitial    a full-screen overlay that can be closed after a few seconds;
//   banner          a strip along the bottom edge, shown and hidden on request;
//   native          each load hands out the fields of a creative for the game's panels.
// A tap on a call to action (or a registered native view) opens the creative's link
// through Services::Links(). Full-screen overlays hold the pointer (InputDevice::Capture),
// so the game underneath sees no pointer while one shows.
//
// Time is the current world's unscaled frame time, read in Poll() (once per frame), so
// a paused game does not freeze a video and a headless run watches a 15 s video in 15
// simulated seconds. Fill draws come from the world's random numbers.
//
// Objects (for scripts and tests): the overlay's root "AdOverlay" with "AdClose",
// "AdCallToAction" and "AdCountDown"; the banner's root "AdBanner". Both roots survive
// scene changes.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/services/AdCreatives.h"
#include "engine/services/AdNetwork.h"

namespace engine {

class GameObject;
class Image;
class Settings;
class Text;
class World;

// The network's settings: ad_network ("house" or "none"), ad_fill_rate (0..1),
// ad_load_seconds, ad_rewarded_seconds, ad_interstitial_close_seconds.
struct HouseAdSettings {
    bool fills = true;  // false for "none": every load answers no fill
    double fillRate = 1;
    double loadSeconds = 1.5;
    double rewardedSeconds = 15;
    double interstitialCloseSeconds = 3;

    // Absent keys keep the defaults above; a value that is not allowed throws a
    // DataError naming where it came from and the key.
    static HouseAdSettings FromSettings(const Settings& settings);
};

class HouseAdNetwork final : public IAdNetwork {
public:
    // What the ad says when its link does not open (the ad's own text, like its count-down).
    static constexpr const char* kLinkFailedText = "This link cannot be opened.";
    static constexpr const char* kOverlayName = "AdOverlay";
    static constexpr const char* kCloseName = "AdClose";
    static constexpr const char* kCallToActionName = "AdCallToAction";
    static constexpr const char* kCountDownName = "AdCountDown";
    static constexpr const char* kBannerName = "AdBanner";
    // Above every panel and message of a game.
    static constexpr int kOverlayOrder = 20000;
    static constexpr int kBannerOrder = 19000;

    HouseAdNetwork(std::vector<AdCreative> creatives, HouseAdSettings settings);
    ~HouseAdNetwork() override;
    HouseAdNetwork(const HouseAdNetwork&) = delete;
    HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

    // The network the settings ask for, with the creatives of <data root>/ads (none are
    // read for "none"); throws a DataError for a bad setting or creative.
    static std::unique_ptr<HouseAdNetwork> FromSettings(const Settings& settings);

    void SetHandlers(AdFormat format, AdHandlers handlers) override;
    void Load(AdFormat format, const std::string& unitId) override;
    bool IsLoaded(AdFormat format) const override;
    void Show(AdFormat format) override;
    void Hide(AdFormat format) override;
    bool IsShowingFullScreen() const override { return showing_.has_value(); }
    void Poll() override;

    bool BannerVisible() const;
    const HouseAdSettings& settings() const { return settings_; }
    const std::vector<AdCreative>& creatives() const { return creatives_; }

private:
    struct PendingLoad {
        AdFormat format;
        double due;  // network seconds
    };
    struct Slot {
        const AdCreative* creative = nullptr;  // loaded when set
    };
    struct FullScreen {
        AdFormat format;
        const AdCreative* creative;
        double started;  // network seconds
        bool rewarded = false;
        bool mayClose = false;
        Ref<GameObject> root, close, countDown;
        Ref<Text> countDownText;
        Ref<Image> progress;
    };

    static int Index(AdFormat format) { return static_cast<int>(format); }
    void Queue(std::function<void()> event) { queue_.push_back(std::move(event)); }
    // Runs `action` only while this network exists (widgets may outlive it).
    std::function<void()> Guarded(std::function<void()> action) const;
    void AdvanceClock();
    void ResolveLoads();
    void Resolve(AdFormat format);
    const AdCreative* NextCreative(AdFormat format);
    bool Fills();
    void RunFullScreen();
    void OpenFullScreen(AdFormat format);
    void CloseFullScreen();
    void BuildFullScreen(FullScreen& ad);
    void ShowBanner();
    void DropBanner();
    void OpenLink(const AdCreative& creative) const;
    static std::shared_ptr<NativeAd> MakeNativeAd(const AdCreative& creative);
    // Hides at once (no pointer capture, nothing drawn) and frees at the frame's end.
    static void Drop(Ref<GameObject>& object);

    std::vector<AdCreative> creatives_;
    HouseAdSettings settings_;
    AdHandlers handlers_[kAdFormatCount];
    Slot slots_[kAdFormatCount];
    std::size_t nextCreative_[kAdFormatCount] = {};
    std::vector<PendingLoad> pending_;
    std::deque<std::function<void()>> queue_;
    std::optional<FullScreen> showing_;
    Ref<GameObject> banner_;
    const AdCreative* bannerCreative_ = nullptr;
    RandomSource fallbackRandom_;  // when no world is current

    double now_ = 0;  // network seconds: the sum of the frame times it has seen
    const World* clockWorld_ = nullptr;
    double clockWorldTime_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace engine
