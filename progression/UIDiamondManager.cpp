/*
 * Shows and hides the diamond panel, fills in its localized title and offer line, and passes the
 * close tap on to DiamondManager. Unassigned widgets are skipped.
 */
#include "progression/UIDiamondManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/DiamondManager.h"
#include "state/Helper.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"

void UIDiamondManager::Start() {
    if (engine::Button* close = _ButtonClose.get()) {
        engine::Ref<UIDiamondManager> self(this);
        close->onClick = [self] {
            if (self) self->Close();
        };
    }
}

void UIDiamondManager::Show() {
    if (engine::GameObject* hud = _TransformHud.get()) hud->SetActive(true);
    RefreshLanguage();
}

void UIDiamondManager::Hide() {
    if (engine::GameObject* hud = _TransformHud.get()) hud->SetActive(false);
}

void UIDiamondManager::RefreshLanguage() {
    if (engine::Text* title = _LabelDiamondShop.get()) title->SetText(ApplicationLanguage::Text_label_diamond_shop);
}

// Zero and negative values both select the watch label, so a count-down that overshoots never
// shows a negative time.
void UIDiamondManager::ShowWaiting(int seconds) {
    engine::Text* text = _TextNextTimeViewFree.get();
    if (!text) return;
    text->SetText(seconds > 0 ? Helper::ConvertToTime(seconds) : ApplicationLanguage::Text_label_watch_now);
}

// The panel is not hidden here: closing is left to DisableHud, so without a DiamondManager the tap
// only sounds.
void UIDiamondManager::Close() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (DiamondManager* shop = DiamondManager::Instance()) shop->DisableHud();
}
