/*
 * Runs the new-car reward from opening to payment. UnlockItemLevel draws the bonus, has the view
 * filled, posts the mission event and opens the panel. OnGetReward closes it and pays, and is
 * reached from the view's close button, from DisableHud or from the end of a rewarded video.
 * _IsOpen limits payment to one per opening, while _Level and meiyuan carry the level and the
 * drawn bonus from opening to payment.
 */
#include "progression/UnlockManager.h"

#include "ads/AdManagerExtension.h"
#include "ads/AnalyticsManagerExtension.h"
#include "board/GameManager.h"
#include "board/ItemNodeGroupData.h"
#include "board/ItemNodeImage.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "progression/DollarBonus.h"
#include "progression/ItemShopDetail.h"
#include "progression/UIUnlockManager.h"
#include "ui/ApplicationLanguage.h"
#include "engagement/MissionManagerExtension.h"
#include "online/KessaSDKManager.h"

void UnlockManager::OnDestroy() {
    // The slot is released only while it holds this panel, so another dialog's claim is left alone
    // and the slot does not keep a destroyed object.
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<UnlockManager>::OnDestroy();
}

const ItemNodeGroupData* UnlockManager::Catalogue() const {
    // An asset set on the manager wins over GameData's; with neither the result is null, which
    // UnlockItemLevel accepts.
    if (_ItemNodeGroup) return _ItemNodeGroup;
    GameData* data = GameData::Instance();
    return data ? &data->ItemDataGroup : nullptr;
}

const ItemNodeImage* UnlockManager::Pictures() const {
    if (_ItemNodeImages) return _ItemNodeImages;
    GameData* data = GameData::Instance();
    return data ? &data->ItemNodeIdleImage : nullptr;
}

void UnlockManager::UnlockItemLevel(int item_level) {
    const ItemNodeImage* pictures = Pictures();
    const engine::Sprite* icon = pictures ? pictures->GetIcon(item_level) : nullptr;
    float speed = _ItemShopDetail ? _ItemShopDetail->GetSpeed(item_level) : 0;
    float earning = _ItemShopDetail ? _ItemShopDetail->GetEarning(item_level) : 0;
    _Level = item_level;

    // The bonus is drawn once and kept, so the amount shown is the amount recorded at collection.
    meiyuan = _DollarBonus ? _DollarBonus->Draw(item_level) : 0;
    if (engine::Text* text = my.get()) text->SetText(DollarBonus::Text(meiyuan));

    const ItemNodeGroupData* catalogue = Catalogue();
    const ItemNodeData* item = catalogue ? catalogue->GetDataItemWithLevel(item_level) : nullptr;
    std::string name = ApplicationLanguage::GetItemName(item_level);
    // The localized name comes first; the detail table's name is used only when that one is empty.
    if (name.empty() && _ItemShopDetail) name = _ItemShopDetail->GetName(item_level);
    // The view is filled before EnableHud shows it, so the previous car does not appear for a
    // moment.
    if (UIUnlockManager* view = _UiUnlockManager.get()) view->Init(icon, speed, earning, name, item);
    PostReachCats(item_level);
    EnableHud();
}

void UnlockManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (UIUnlockManager* view = _UiUnlockManager.get()) view->EnableHud();
    // This lock is undone by EnableTouch in OnGetReward, so every way of closing the panel has to
    // go through there.
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
}

// Closing through the dialog interface still pays the single reward, so the player does not lose
// it.
void UnlockManager::DisableHud() { OnGetReward(1); }

void UnlockManager::OnGetReward(int time) {
    // Collected already (a late video completion, or closed by another panel).
    if (!_IsOpen) return;
    // Cleared before the calls below, so if one of them leads back here the check above stops a
    // second payment.
    _IsOpen = false;
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    if (UIUnlockManager* view = _UiUnlockManager.get()) view->Disable();
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();

    // One collect gives 1 x 100 = 100 gems and a doubled one 2 x 100 = 200. The dollar bonus below
    // is recorded as drawn, whatever the multiplier.
    int gems = time * kGemsPerCollect;
    RecordAccount("racerDiamond", gems, "CarDiaCarUp" + std::to_string(_Level));
    if (GameManager* board = GameManager::Instance()) board->FxGem(gems);
    RecordAccount("racerDollar", meiyuan, "CarDolCarUp" + std::to_string(_Level));
    if (time == 2) LogAnalyticsEvent("DoubleNewCar", _Level);
}

void UnlockManager::DoubleReward() {
    if (AdManagerExtension::IsRewardVideoAvailable(this)) {
        // The video may finish after the panel's object is gone; the Ref then tests false and
        // nothing is paid.
        engine::Ref<UnlockManager> self(this);
        AdManagerExtension::ExecuteRewardAds(this, [self] {
            if (self) self->OnGetReward(2);
        });
        return;
    }
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void UnlockManager::RecordAccount(const char* key, double number, const std::string& info) {
    KessaSDKManager* account = KessaSDKManager::Instance();
    if (!account) {
        engine::Log().debug("UnlockManager: no account service for {} {} {}", key, number, info);
        return;
    }
    account->Record(key, number, info);
}

void UnlockManager::PostReachCats(int item_level) {
    MissionManagerExtension::PostMissionEvent(nullptr, MissionId::ReachCats, item_level);
}

// "DoubleNewCar" has no parameter; the level only goes to the debug log.
void UnlockManager::LogAnalyticsEvent(const char* name, int level) {
    engine::Log().debug("UnlockManager: event {} level {}", name, level);
    AnalyticsManagerExtension::LogEvent(name);
}
