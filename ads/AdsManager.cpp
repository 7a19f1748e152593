#include "ads/AdsManager.h"

#include "engine/core/Log.h"

void AdsManager::ShowBanner() { engine::Log().debug("AdsManager: ShowBanner"); }

void AdsManager::HideBanner() { engine::Log().debug("AdsManager: HideBanner"); }

void AdsManager::ShowInterstitial() { engine::Log().debug("AdsManager: ShowInterstitial"); }
