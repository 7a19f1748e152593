#include "ads/AdsManager.h"

#include <string>
#include <utility>

#include "ads/MobileAdsHelper.h"
#include "engagement/MessageManagerExtension.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "ui/ApplicationLanguage.h"

namespace {

// More requests than this only count; the next one shows.
constexpr std::int32_t kInterstitialEvery = 2;

std::string UnitId(const char* key) { return engine::Services::Settings().GetString(key); }

}  // namespace

AdsManager::AdsManager() { _IsPersistent = true; }

void AdsManager::Awake() {
    Singleton<AdsManager>::Awake();
    if (!IsRegisteredInstance()) return;
    // The same identifier serves both platforms.
    const std::string banner = UnitId(kBannerUnitKey);
    MobileAdsHelper::InitializeBanner(banner, banner);
    const std::string interstitial = UnitId(kInterstitialUnitKey);
    MobileAdsHelper::InitializeInterstitial(interstitial, interstitial);
    const std::string rewarded = UnitId(kRewardedUnitKey);
    MobileAdsHelper::InitializeRewardedVideo(rewarded, rewarded);
    const std::string native = UnitId(kNativeUnitKey);
    MobileAdsHelper::InitializeNativeAd(native, native);
}

void AdsManager::ShowRewardVideo() {
    engine::Ref<AdsManager> self(this);
    MobileAdsHelper::ShowRewardedVideo([self](bool rewarded) {
        if (!self) return;
        // Taken out before it runs, so an action that asks for the next video keeps
        // the callbacks it sets.
        if (rewarded) {
            if (Action action = std::exchange(self->OnCompletedRewardVideo, nullptr)) action();
            return;
        }
        if (Action action = std::exchange(self->OnFailedRewardVideo, nullptr)) action();
        AlertRewardNotPaid();
    });
}

bool AdsManager::IsRewardVideoAvailable() const { return MobileAdsHelper::IsRewardedVideoAvailable(); }

void AdsManager::RefreshRewardVideo() { MobileAdsHelper::PreloadRewardedVideo(); }

void AdsManager::ShowBanner() {
    engine::Log().info("显示横幅");
    MobileAdsHelper::ShowBanner();
}

void AdsManager::HideBanner() { MobileAdsHelper::HideBanner(); }

void AdsManager::ShowInterstitial() {
    if (InterstitialCount > kInterstitialEvery) {
        MobileAdsHelper::ShowInterstitial();
        InterstitialCount = 0;
        return;
    }
    ++InterstitialCount;
}

// A video the network could not show would otherwise leave a button that does nothing.
void AdsManager::AlertRewardNotPaid() {
    if (MobileAdsHelper::_LastShowFailed) {
        if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
        return;
    }
    MessageManagerExtension::ShowMessage(nullptr, ApplicationLanguage::Text_description_reward_needs_whole_video);
}
