// The board's calls into controllers that may be absent from the scene; each is
// skipped when its controller is missing.
#include "board/FXCoin.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "board/GemFx.h"
#include "engagement/BonusManager.h"
#include "engagement/MissionManagerExtension.h"
#include "engagement/TutorialManagerExtension.h"
#include "engine/core/GameObject.h"
#include "frame/ApplicationManager.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "progression/UnlockManager.h"
#include "state/PlayerData.h"
#include "ui/SoundManagerExtension.h"
#include "ui/UIGameManager.h"

// Board-side calls into the tutorial, mission, sound, HUD, pool and effect code, so the rest of
// the board needs no knowledge of who is present. Tutorial, mission and sound calls go through
// extension helpers, while the singletons are fetched on the spot and tested for null before use.
// Unlocking a new top level is the one longer chain: it stores the level first, then tells the
// unlock manager, the HUD and the application manager in turn.
bool GameManager::IsHowToPlayCompleted() {
    return TutorialManagerExtension::IsTutorialCompleted(nullptr, TutorialId::HowToPlayGame);
}

void GameManager::PostTapAnyWhere() { TutorialManagerExtension::PostTapAnyWhere(this); }

void GameManager::PostCompletedHowToPlay() { TutorialManagerExtension::PostCompletedTutorial(this, TutorialId::HowToPlayGame); }

void GameManager::ExecuteHowToPlay() { TutorialManagerExtension::ExecuteTutorial(this, TutorialId::HowToPlayGame); }

// True means the bonus manager took the point; OnPress then gives up the press, so a coin lying
// over a car wins.
bool GameManager::IsBonusPickUp(engine::Vector3 point) {
    BonusManager* bonus = BonusManager::Instance();
    return bonus && bonus->PostPositionBonusCoins(point.x, point.y, point.z);
}

void GameManager::PostMissionMerge() { MissionManagerExtension::PostMissionEvent(this, MissionId::Merge); }

// Prefers the position the HUD reports and falls back on the board's own field when there is no
// HUD.
engine::Vector3 GameManager::GetPositionHubExp() const {
    if (UIGameManager* hud = UIGameManager::Instance()) return hud->GetPositionHubExp();
    return _PositionHubExp;
}

void GameManager::PlaySound(SoundId id) { SoundManagerExtension::PlayAudioSound(this, id); }

void GameManager::SetGameReady() { ApplicationManager::IsGameReady = true; }

// The level is stored without comparing it with the previous one, so callers must pass a level
// that really is the new highest.
void GameManager::SetUnlockHighItem(int level) {
    // SaveUnlockItemLevel takes no argument, so the new level has to be in PlayerData before it is
    // called.
    PlayerData::LastLevelUnlocked = level;
    PlayerData::SaveUnlockItemLevel();
    if (UnlockManager* unlock = UnlockManager::Instance()) unlock->UnlockItemLevel(level);
    // A new highest car may raise the level the quick-buy sells.
    if (UIGameManager* hud = UIGameManager::Instance()) hud->InitDataBuy(hud->level_buying);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->CheckUnlockLevelRate();
}

void GameManager::AddMergeExp(int exp) {
    if (GameActionManager* actions = GameActionManager::Instance()) actions->SetExp(exp);
}

void GameManager::InstanceFxTapFlower(engine::Vector3 position) {
    if (GameActionManager* actions = GameActionManager::Instance())
        actions->InstanceFxTapFlower(position.x, position.y, position.z);
}

void GameManager::InstanceFxLevelUpItems(engine::Vector3 position) {
    if (GameActionManager* actions = GameActionManager::Instance())
        actions->InstanceFxLevelUpItems(position.x, position.y, position.z);
}

void GameManager::InstanceFxFireWork(engine::Vector3 position) {
    if (GameActionManager* actions = GameActionManager::Instance())
        actions->InstanceFxFireWork(position.x, position.y, position.z);
}

// Takes an object from the pool and hands the position and text to its FXCoin; with an empty pool
// the text is simply not shown.
void GameManager::FxDisplayGold(float x, float y, float z, const std::string& text) {
    engine::GameObject* object = PoolExtension::GetPool(PoolEnums::PoolId::FxRaiseGold, false);
    if (!object) return;
    // An object without the FXCoin component goes straight back, otherwise the pool would lose it.
    if (FXCoin* coin = object->GetComponent<FXCoin>())
        coin->Enable(x, y, z, text);
    else
        PoolExtension::SetPool(PoolEnums::PoolId::FxRaiseGold, object);
}

// Integer division gives one gem on screen per 20 earned: 50 shows 2, and anything below 20 passes
// 0.
void GameManager::FxGem(int count) {
    if (GemFx* gems = GemFx::Instance()) gems->fx(0, 0, 0, count / 20);
}
