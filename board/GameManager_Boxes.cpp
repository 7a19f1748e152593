// Gift boxes on the board: the three placers and opening every box at once.
#include "board/BoxBehaviour.h"
#include "board/GameManager.h"
#include "frame/ApplicationManager.h"
#include "frame/PoolEnums.h"

namespace {

// The item level of a drawn box while the application manager is absent.
constexpr int kFallbackItemLevel = 1;

}  // namespace

void GameManager::SetBoxReward(int item_level) { BoxBehaviour::PlaceBox(*this, item_level, BoxId::ShopBox); }

void GameManager::SetRandomReward() {
    ApplicationManager* application = ApplicationManager::Instance();
    BoxBehaviour::PlaceBox(*this, application ? application->GetRandomItemReward() : kFallbackItemLevel,
                           BoxId::RewardBox);
}

void GameManager::SetRandomTouchBoxReward() {
    ApplicationManager* application = ApplicationManager::Instance();
    BoxBehaviour::PlaceBox(*this, application ? application->GetRandomItemTouchBox() : kFallbackItemLevel,
                           BoxId::RandomBox);
}

void GameManager::ForceUnlockAllBoxes() {
    constexpr auto kBoxPool = static_cast<std::int32_t>(PoolEnums::PoolId::BaseItemBox);
    for (int x = 0; x < _Column; ++x)
        for (int y = 0; y < _Row; ++y)
            if (NodeComponent* item = GetNodeInGrid(x, y); item && item->GetPoolId() == kBoxPool) item->TouchBusy();
}
