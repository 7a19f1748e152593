#include "engagement/MoreCashManager.h"

#include "engine/core/Log.h"

void MoreCashManager::RefreshMultiRewardCoins() { engine::Log().debug("MoreCashManager: RefreshMultiRewardCoins"); }
