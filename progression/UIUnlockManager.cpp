/*
 * Fills and animates the panel for a newly reached car and passes its two button taps on to
 * UnlockManager. UnlockManager calls Init first, which writes the widgets and starts the Animation
 * routine, and then EnableHud, which shows the root. The flag is_running_unlocked links them: Init
 * sets it, Animation clears it at its end, and in between Init, Close and WatchAdsDoubleReward
 * return at once. Widgets are optional, so each is tested before use.
 */
#include "progression/UIUnlockManager.h"

#include <string>

#include "ads/AnalyticsManagerExtension.h"
#include "board/GameActionManager.h"
#include "board/ItemNodeData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "progression/UnlockManager.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"

void UIUnlockManager::Start() {
    // The handlers hold a Ref and test it at tap time, so a tap that comes after the view is
    // destroyed does nothing.
    engine::Ref<UIUnlockManager> self(this);
    if (engine::Button* close = _ButtonClose.get())
        close->onClick = [self] {
            if (self) self->Close();
        };
    if (engine::Button* twice = _ButtonDouble.get())
        twice->onClick = [self] {
            if (self) self->WatchAdsDoubleReward();
        };
}

void UIUnlockManager::Init(const engine::Sprite* icon, float speed, float earning, const std::string& itemName,
                           const ItemNodeData* item) {
    // A call during the animation is dropped whole: the widgets keep the earlier car, and no
    // second routine starts scaling the same picture.
    if (is_running_unlocked) return;
    is_running_unlocked = true;
    // A null icon assigns an empty sprite, so the previous car's picture is not left on the panel.
    if (engine::SpriteRenderer* picture = image_icon.get()) picture->sprite = icon ? *icon : engine::Sprite{};
    if (engine::Image* bar = _ProcessBarEarning.get()) bar->fillAmount = earning;
    if (engine::Image* bar = _ProcessBarSpeed.get()) bar->fillAmount = speed;
    if (engine::Text* text = _NameItem.get()) text->SetText(itemName);
    // The new car's own level: a fixed "0" read "Lv.0" for every new car.
    if (engine::Text* text = label_level.get())
        text->SetText(item ? StringExtensions::Format(ApplicationLanguage::Text_description_lv, std::to_string(item->Level))
                           : std::string());
    if (engine::Text* text = label_earning_coin_value.get()) {
        std::string amount;
        // Without an item the amount stays empty but the sentence is still written; without the
        // application manager the plain number is shown without its unit.
        if (item) {
            ApplicationManager* application = ApplicationManager::Instance();
            amount = application ? application->AppendFromCashUnit(item->ProfitPerSec, item->ProfitPerSecUnit)
                                 : std::to_string(item->ProfitPerSec);
        }
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_description_earning_each_sec, amount));
    }
    // The routine belongs to this always-active object, so it runs whether the panel
    // root is shown yet or not.
    StartCoroutine(Animation());
}

engine::Routine UIUnlockManager::Animation() {
    // The picture starts at scale zero, so it stays invisible through the first wait and then
    // grows to 1.2.
    if (engine::SpriteRenderer* picture = image_icon.get()) picture->transform()->SetLocalScale({0, 0, 0});
    co_await engine::WaitForSeconds(kBeforeIconSeconds);
    SoundManagerExtension::PlayAudioSound(this, SoundId::NewItems);
    if (engine::SpriteRenderer* picture = image_icon.get())
        engine::Tween::Scale(picture->transform(), kIconScale, kIconScaleSeconds).SetEase(engine::Ease::OutBack);
    // This waits exactly as long as the tween, so the bursts play once the picture has its full
    // size, 0.5 + 0.2 = 0.7 seconds after the start.
    co_await engine::WaitForSeconds(kIconScaleSeconds);
    if (GameActionManager* actions = GameActionManager::Instance()) {
        engine::Vector3 at = image_icon ? image_icon->transform()->position() : transform()->position();
        actions->InstanceFxTapFlower(at.x, at.y, at.z);
        actions->InstanceFxTapBox(at.x, at.y, at.z);
    }
    // Both buttons stay dead until this line runs, so any early exit added to the routine must
    // clear the flag too.
    is_running_unlocked = false;
}

void UIUnlockManager::EnableHud() {
    if (engine::GameObject* root = _TransformUnlockHud.get()) root->SetActive(true);
    // The labels are read again at each opening, so a language changed since the last one shows
    // up.
    RefreshLanguage();
}

void UIUnlockManager::Disable() {
    if (engine::GameObject* root = _TransformUnlockHud.get()) root->SetActive(false);
}

void UIUnlockManager::RefreshLanguage() {
    if (engine::Text* text = _LabelEarning.get()) text->SetText(ApplicationLanguage::Text_label_earning);
    if (engine::Text* text = _LabelSpeed.get()) text->SetText(ApplicationLanguage::Text_label_speed);
    if (engine::Text* text = _LabelUnlocked.get()) text->SetText(ApplicationLanguage::Text_label_unlocked);
    if (engine::Text* text = label_share.get())
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_description_revenue_from_ads, "2"));
}

void UIUnlockManager::Close() {
    if (is_running_unlocked) return;
    // The argument 1 asks for the single reward; OnGetReward then hides this view through Disable.
    if (UnlockManager* unlock = UnlockManager::Instance()) unlock->OnGetReward(1);
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
}

void UIUnlockManager::WatchAdsDoubleReward() {
    if (is_running_unlocked) return;
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // The panel stays open here. It closes only when the finished video leads to OnGetReward(2),
    // so a player without a video can still collect the single reward.
    if (UnlockManager* unlock = UnlockManager::Instance()) unlock->DoubleReward();
    RecordTouchButton("double_reward_unlock_item");
}

void UIUnlockManager::SetShareFacebook(const std::string& value) {
    if (engine::Text* text = label_value_share.get()) text->SetText(value);
}

void UIUnlockManager::RecordTouchButton(const char* name) { AnalyticsManagerExtension::RecordTouchButton(nullptr, name); }
