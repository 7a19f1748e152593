/*
 * Runs the free-car offer from the opening of its panel to the payout. EnableHud draws a car level
 * and shows it, WatchVideo makes sure the board has room before it asks for a rewarded video, and
 * OnWatchVideoCompleted drops the box and closes the panel on success. offered_level carries the
 * drawn level through these steps, so the car shown, checked and delivered is the same one; 0
 * means that none was drawn. DisableHud gives back the dialog slot and the board touch that
 * EnableHud took, so the two belong in pairs.
 */
#include "board/FreeCarManager.h"

#include <string>

#include "ads/AdsManager.h"
#include "ads/MobileAdsHelper.h"
#include "board/BoxBehaviour.h"
#include "board/GameManager.h"
#include "engagement/MessageManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"

void FreeCarManager::Awake() {
    Singleton<FreeCarManager>::Awake();
    if (engine::GameObject* object = panel.get()) object->SetActive(false);
}

void FreeCarManager::Start() {
    // The click handlers hold a Ref and test it, so a click arriving after the manager is
    // destroyed does nothing.
    engine::Ref<FreeCarManager> self(this);
    if (engine::Button* watch = _ButtonWatch.get())
        watch->onClick = [self] {
            if (self) self->WatchVideo();
        };
    if (engine::Button* close = _ButtonClose.get())
        close->onClick = [self] {
            if (self) self->DisableHud();
        };
}

void FreeCarManager::OnDestroy() {
    // The slot is released only if this panel still holds it; another dialog that has taken it
    // since stays registered.
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<FreeCarManager>::OnDestroy();
}

void FreeCarManager::EnableHud() {
    // Drawn before the panel is shown, so the car of an earlier offer is not seen first. Each
    // opening draws anew.
    DrawOffer();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (engine::GameObject* object = panel.get()) object->SetActive(true);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
}

void FreeCarManager::DisableHud() {
    _IsOpen = false;
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    if (engine::GameObject* object = panel.get()) object->SetActive(false);
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
}

void FreeCarManager::WatchVideo() {
    GameManager* board = GameManager::Instance();
    // The last free cell takes only a car that leaves a merge: asked before the video,
    // so no video is watched for a car that cannot be placed.
    const bool fits = board && (offered_level > 0 ? board->CanTakeNewCar(offered_level) : board->IsFreeIndexGrid());
    // A missing board counts as no room. At level 0 there is no car to test for a merge, so any
    // free cell is enough.
    if (!fits) {
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_no_more_park);
        DisableHud();
        return;
    }
    if (MobileAdsHelper::IsRewardedVideoAvailable()) {
        // The answer comes through a callback, possibly after the manager is gone, hence the Ref
        // and its test.
        engine::Ref<FreeCarManager> self(this);
        MobileAdsHelper::ShowRewardedVideo([self](bool success) {
            if (self) self->OnWatchVideoCompleted(success);
        });
        return;
    }
    // No video is ready: loading one now gives a later tap a chance, and the panel stays open for
    // it.
    MobileAdsHelper::PreloadRewardedVideo();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void FreeCarManager::OnWatchVideoCompleted(bool success) {
    if (!success) {
        // The panel stays open for another try; the player learns why nothing came.
        AdsManager::AlertRewardNotPaid();
        return;
    }
    DropFreeBox();
    DisableHud();
}

// The level is drawn from the free-box odds as the box would draw it, only earlier, so
// the panel can show the very car the box will hold.
void FreeCarManager::DrawOffer() {
    ApplicationManager* application = ApplicationManager::Instance();
    // Without the application manager the level is 0, which leaves the picture and the level text
    // empty below.
    offered_level = application ? application->GetRandomItemTouchBox() : 0;
    const GameData* data = GameData::Instance();
    const engine::Sprite* icon = data && offered_level > 0 ? data->ItemNodeIdleImage.GetIcon(offered_level) : nullptr;
    // A missing icon is replaced by an empty sprite, or the picture from the previous offer would
    // stay beside the new name.
    if (engine::SpriteRenderer* picture = _IconCar.get()) picture->sprite = icon ? *icon : engine::Sprite{};
    if (engine::Text* text = _TextName.get()) text->SetText(ApplicationLanguage::GetItemName(offered_level));
    if (engine::Text* text = _TextLevel.get())
        text->SetText(offered_level > 0
                          ? StringExtensions::Format(ApplicationLanguage::Text_description_lv, std::to_string(offered_level))
                          : std::string());
}

void FreeCarManager::DropFreeBox() {
    GameManager* board = GameManager::Instance();
    if (!board) return;
    // A drawn level goes into the box exactly as shown, for example 3 on the panel and 3 in the
    // box. With level 0 the board's own random reward is used instead.
    if (offered_level > 0)
        BoxBehaviour::PlaceBox(*board, offered_level, BoxId::RandomBox);
    else
        board->SetRandomTouchBoxReward();
}
