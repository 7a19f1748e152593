/*
 * Runs the mission window: it lists daily and permanent missions in pooled rows and keeps their
 * texts, progress and countdown current. Start builds the rows and subscribes to the mission and
 * language events, which then refill the lists or touch up single rows. The number of daily rows
 * listed decides whether the notice for an empty list is shown. EnableHud and DisableHud open and
 * close the window and pair up the dialog slot, the board's touch and the time callback.
 */
#include "engagement/UIMissionManager.h"

#include "board/GameManager.h"
#include "engagement/MissionManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "ui/ApplicationLanguage.h"
#include "ui/LayoutWidgets.h"
#include "ui/SoundManagerExtension.h"

namespace {

using ActionEnums::ActionID;

// Skips the call when the state already matches, so repeated refreshes do not switch objects
// needlessly.
void SetShown(engine::GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

// Rows come from a pool and may carry a transform from earlier use, so position and scale are
// reset after the parent is set. A null parent leaves the object where it is; the object itself
// must not be null.
void PlaceInList(engine::GameObject* object, engine::GameObject* parent) {
    if (parent) object->transform()->SetParent(parent->transform(), false);
    object->transform()->SetLocalPosition({0, 0, 0});
    object->transform()->SetLocalScale({1, 1, 1});
}

// Does nothing for a list without a UILayoutStack, so the stack is optional.
void Arrange(engine::GameObject* list) {
    if (!list) return;
    if (auto* stack = list->GetComponent<UILayoutStack>()) stack->Arrange();
}

}  // namespace

// Hides the window and takes the notice's state from the scene, so that RefreshOutOfDailyQuest
// starts from what is really on screen.
void UIMissionManager::Awake() {
    Singleton<UIMissionManager>::Awake();
    SetShown(_TransformHub.get(), false);
    if (engine::Text* notice = _OutOfDailyQuest.get()) IsEnableNoticeOutOfDailyQuest = notice->gameObject()->activeSelf();
}

void UIMissionManager::Start() {
    engine::Ref<UIMissionManager> self(this);
    if (engine::Button* close = _ButtonClose.get())
        close->onClick = [self] {
            if (self) self->Close();
        };
    // An object that is not the registered instance stops here, so it takes no rows from the pool
    // and does not listen to events.
    if (!IsRegisteredInstance()) return;
    InitDailyMission();
    RefreshOutOfDailyQuest();
    RefreshLanguage();
    RegisterListeners();
}

// Undoes what Start and EnableHud set up, for the registered instance alone. The base class comes
// last because the check relies on this object still being registered.
void UIMissionManager::OnDestroy() {
    if (IsRegisteredInstance()) {
        RemoveListeners();
        UnRegisterMissionEvent();
        // The dialog slot is cleared only while it holds this window, so another dialog opened
        // since then keeps it.
        if (ApplicationManager* application = ApplicationManager::Instance())
            if (application->CurrentDialog() == this) application->UnSetDialog(this);
    }
    Singleton<UIMissionManager>::OnDestroy();
}

// The listening_ flag keeps a second call from registering the handlers twice and lets
// RemoveListeners run safely without a prior registration.
void UIMissionManager::RegisterListeners() {
    if (listening_) return;
    listening_ = true;
    using ActionManagerExtension::RegisterActionEvent;
    RegisterActionEvent(this, ActionID::RefreshLayoutMission,
                        ActionCallback::Bind(this, &UIMissionManager::HandleRefreshLayoutMission));
    RegisterActionEvent(this, ActionID::UpdateMissionValue,
                        ActionCallback::Bind(this, &UIMissionManager::HandleUpdateMissionValue));
    RegisterActionEvent(this, ActionID::RefreshLanguage, ActionCallback::Bind(this, &UIMissionManager::HandleRefreshLanguage));
}

void UIMissionManager::RemoveListeners() {
    if (!listening_) return;
    listening_ = false;
    using ActionManagerExtension::RemoveActionEvent;
    // The callbacks are bound anew, so removal depends on two of them matching when object and
    // method are the same. The list must mirror the one in RegisterListeners.
    RemoveActionEvent(this, ActionID::RefreshLayoutMission,
                      ActionCallback::Bind(this, &UIMissionManager::HandleRefreshLayoutMission));
    RemoveActionEvent(this, ActionID::UpdateMissionValue,
                      ActionCallback::Bind(this, &UIMissionManager::HandleUpdateMissionValue));
    RemoveActionEvent(this, ActionID::RefreshLanguage, ActionCallback::Bind(this, &UIMissionManager::HandleRefreshLanguage));
}

// Refilling comes first, because the notice depends on the daily count it produces.
void UIMissionManager::HandleRefreshLayoutMission(const ActionParam&) {
    InitDailyMission();
    RefreshOutOfDailyQuest();
}

void UIMissionManager::HandleUpdateMissionValue(const ActionParam& param) { OnUpdateMissionValue(UnboxInt(param, 0)); }

void UIMissionManager::HandleRefreshLanguage(const ActionParam&) { RefreshLanguage(); }

// Adds rows up to count and never takes any away; FillRows hides the surplus. With withAd and no
// rows yet, five missions give two rows, the card, then three more rows. With just two missions
// the loop ends before the card is placed.
void UIMissionManager::GrowRows(std::vector<engine::Ref<MissionItems>>& rows, std::size_t count,
                                engine::GameObject* parent, bool withAd) {
    while (rows.size() < count) {
        // The designer's card goes in once, between the second and the third row.
        if (withAd && rows.size() == 2 && !adPlaced_) {
            if (engine::GameObject* card = ad.get()) {
                PlaceInList(card, parent);
                card->SetActive(true);
            }
            // Set even when there is no card, so the placement is tried once and later calls skip
            // it.
            adPlaced_ = true;
        }
        engine::GameObject* object = PoolExtension::GetPool(PoolEnums::PoolId::Mission_Layout, false);
        // If the pool gives nothing the list stays shorter than asked for. FillRows copes, as it
        // also stops at the number of rows.
        if (!object) return;
        auto* row = object->GetComponent<MissionItems>();
        if (!row) {
            engine::Log().warn("UIMissionManager: a row of the pool Mission_Layout has no MissionItems");
            // Handed back to the pool, since the row is not in the list and nothing else here
            // would return it.
            PoolExtension::SetPool(PoolEnums::PoolId::Mission_Layout, object);
            return;
        }
        PlaceInList(object, parent);
        rows.emplace_back(row);
    }
}

// Hides all rows, then gives mission i the row i and returns how many were shown. A skipped
// mission leaves its row hidden instead of moving the others up: of three missions where the
// second has Level -1, rows 0 and 2 are shown and the result is 2.
int UIMissionManager::FillRows(std::vector<engine::Ref<MissionItems>>& rows, const std::vector<::MissionData>& missions) {
    for (const engine::Ref<MissionItems>& row : rows)
        if (MissionItems* item = row.get()) item->Disable();
    MissionManager* manager = MissionManager::Instance();
    if (!manager) return 0;
    int listed = 0;
    for (std::size_t i = 0; i < missions.size() && i < rows.size(); ++i) {
        MissionItems* item = rows[i].get();
        const int id = static_cast<int>(missions[i].GetId());
        const Mission* entry = manager->GetMissionData(id);
        // Skips a lost row, a mission the manager has no entry for, and one with a negative level.
        if (!item || !entry || entry->MissionProperty.Level < 0) continue;
        item->SetDescription(manager->GetDescription(id, entry->MissionProperty))
            ->SetQuantityTarget(entry->MissionProperty.QuantityTarget)
            ->SetProcess(entry->Quantity)
            ->SetIcon(manager->MissionIcon.GetIcon(missions[i].GetId()))
            ->SetId(id)
            ->RefreshStatus();
        item->Enable();
        ++listed;
    }
    return listed;
}

// The count is zeroed first, so without a MissionManager the daily list counts as empty. Safe to
// repeat: existing rows are reused and refilled.
void UIMissionManager::InitDailyMission() {
    _QuantityDailyQuest = 0;
    MissionManager* manager = MissionManager::Instance();
    if (!manager) return;
    GrowRows(_DailyMissionItems, manager->DailyQuest.size(), _TransformViewDailyMission.get(), true);
    _QuantityDailyQuest = FillRows(_DailyMissionItems, manager->DailyQuest);
    Arrange(_TransformViewDailyMission.get());
    // The permanent missions are listed too, so each one that completes can be claimed.
    if (engine::GameObject* list = _TransformViewMission.get()) {
        GrowRows(_MissionItems, manager->MissionData.size(), list, false);
        const int listed = FillRows(_MissionItems, manager->MissionData);
        // The heading goes away when no permanent mission is listed, so it does not stand over an
        // empty list.
        SetShown(label_normal_quest_object.get(), listed > 0);
        Arrange(list);
    }
}

// Acts only when the count and the notice disagree: no daily rows with the notice hidden shows it,
// one or more rows with it visible hides it. Otherwise nothing is touched, so repeated calls are
// cheap.
void UIMissionManager::RefreshOutOfDailyQuest() {
    engine::GameObject* notice = _OutOfDailyQuest ? _OutOfDailyQuest->gameObject() : nullptr;
    engine::GameObject* time = _TextTimeDailyReset ? _TextTimeDailyReset->gameObject() : nullptr;
    if (_QuantityDailyQuest == 0 && !IsEnableNoticeOutOfDailyQuest) {
        SetShown(notice, true);
        SetShown(time, true);
        IsEnableNoticeOutOfDailyQuest = true;
        if (MissionManager* manager = MissionManager::Instance()) {
            // The time is refreshed before its text is read, so the label starts with a current
            // value.
            manager->RefreshTime(true);
            if (engine::Text* text = _TextTimeDailyReset.get()) text->SetText(manager->GetTimeDailyQuest());
        }
    } else if (_QuantityDailyQuest > 0 && IsEnableNoticeOutOfDailyQuest) {
        SetShown(notice, false);
        SetShown(time, false);
        IsEnableNoticeOutOfDailyQuest = false;
    }
}

// Runs at start, on a language change and at each opening. Hidden rows are left out, as FillRows
// writes their description when it shows them.
void UIMissionManager::RefreshLanguage() {
    if (engine::Text* notice = _OutOfDailyQuest.get()) notice->SetText(ApplicationLanguage::Text_daily_quest_will_back);
    if (engine::Text* title = label_daily_quest.get()) title->SetText(ApplicationLanguage::Text_label_daily_quest);
    MissionManager* manager = MissionManager::Instance();
    if (!manager) return;
    for (const std::vector<engine::Ref<MissionItems>>* rows : {&_DailyMissionItems, &_MissionItems})
        for (const engine::Ref<MissionItems>& row : *rows) {
            MissionItems* item = row.get();
            const Mission* entry = item && item->IsShown() ? manager->GetMissionData(item->GetId()) : nullptr;
            if (entry) item->SetDescription(manager->GetDescription(entry->MissionId, entry->MissionProperty));
        }
}

// Updates the rows that show this mission without rebuilding the lists. Hidden rows are passed
// over because they may still hold the id of an earlier mission. The progress is set before the
// status is refreshed, so the status is based on the new value.
void UIMissionManager::OnUpdateMissionValue(int id) {
    MissionManager* manager = MissionManager::Instance();
    if (!manager) return;
    for (const std::vector<engine::Ref<MissionItems>>* rows : {&_DailyMissionItems, &_MissionItems})
        for (const engine::Ref<MissionItems>& row : *rows) {
            MissionItems* item = row.get();
            if (item && item->IsShown() && item->GetId() == id) item->SetProcess(manager->GetQuantity(id))->RefreshStatus();
        }
}

void UIMissionManager::RegisterMissionEvent() {
    MissionManager* manager = MissionManager::Instance();
    if (!manager) return;
    engine::Ref<UIMissionManager> self(this);
    // The manager is given the address of this member, not a copy. The callback must therefore
    // stay in place until UnRegisterMissionEvent passes the same address, which OnDestroy also
    // sees to.
    timeCallback_ = [self](const std::string& text) {
        if (self && self->_TextTimeDailyReset) self->_TextTimeDailyReset->SetText(text);
    };
    manager->RegisterUpdateTime(&timeCallback_);
}

void UIMissionManager::UnRegisterMissionEvent() {
    if (MissionManager* manager = MissionManager::Instance()) manager->UnRegisterUpdateTime(&timeCallback_);
}

// Opens the window: it claims the dialog slot, shows the hub and turns off the board's touch so
// taps do not reach the cars behind it. DisableHud must follow to give these back.
void UIMissionManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    SetShown(_TransformHub.get(), true);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
    RefreshLanguage();
    RegisterMissionEvent();
    if (MissionManager* manager = MissionManager::Instance())
        if (engine::Text* text = _TextTimeDailyReset.get()) text->SetText(manager->GetTimeDailyQuest());
}

// Gives back what EnableHud took: the board's touch, the dialog slot and the time callback. The
// rows stay built, so the next opening can reuse them.
void UIMissionManager::DisableHud() {
    _IsOpen = false;
    SetShown(_TransformHub.get(), false);
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    UnRegisterMissionEvent();
}

void UIMissionManager::Close() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    DisableHud();
}

// Searches the daily rows first, then the permanent ones, and returns the first visible match.
// Hidden rows do not count, whatever id they hold.
MissionItems* UIMissionManager::ListedRow(int id) const {
    for (const std::vector<engine::Ref<MissionItems>>* rows : {&_DailyMissionItems, &_MissionItems})
        for (const engine::Ref<MissionItems>& row : *rows)
            if (MissionItems* item = row.get(); item && item->IsShown() && item->GetId() == id) return item;
    return nullptr;
}

// Gives the position of the claim button in the row listed for this mission. Without such a row or
// button it returns false and leaves point unchanged, so callers must check the result before
// using it.
bool UIMissionManager::ClaimButtonPoint(int id, engine::Vector3& point) const {
    MissionItems* row = ListedRow(id);
    engine::Button* button = row ? row->_ButtonReceiveReward.get() : nullptr;
    if (!button) return false;
    point = button->transform()->position();
    return true;
}
