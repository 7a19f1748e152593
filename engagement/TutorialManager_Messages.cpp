// The message sequence: the mask fades in, the character pops up, then each text in the
// speech bubble waits for a touch anywhere on the screen.
#include <utility>

#include "engagement/TutorialManager.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"

namespace {

// Stops the tween still running on the same transform first, so a pop and a shrink never drive its
// scale together. A null object is skipped, which lets callers pass a lost reference straight in.
void ScaleTo(engine::GameObject* object, float scale, float seconds, engine::Ease ease) {
    if (!object) return;
    engine::Tween::Kill(object->transform());
    engine::Tween::Scale(object->transform(), scale, seconds).SetEase(ease);
}

}  // namespace

// The keys are taken by value because the coroutine outlives the call that started it.
// ShowMessages learns of the end by polling _IsShowingMessage.
engine::Routine TutorialManager::MessageSequence(std::vector<std::string> keys) {
    // Raised before the first wait, so the sequence counts as running even while an open dialog
    // holds it back.
    _IsShowingMessage = true;
    while (IsDialogOpen()) co_await engine::NextFrame();
    co_await engine::WaitForSeconds(kPrologueSeconds);
    // A panel that opened meanwhile (offline earnings at start-up) is answered first:
    // the mask over it would take the taps meant for its buttons.
    while (IsDialogOpen()) co_await engine::NextFrame();

    SetStateInteractUI(false);
    SetStateInteractGame(false);
    engine::GameObject* layer = _TransformBoardMessage.get();
    if (layer) {
        // The last sequence shrank the layer away; this one shows it at full size again.
        engine::Tween::Kill(layer->transform());
        layer->transform()->SetLocalScale({1, 1, 1});
        layer->SetActive(true);
    }
    if (engine::CanvasGroup* mask = _PanelMaskMessage.get()) {
        engine::Tween::Kill(mask);
        mask->alpha = 0;
        engine::Tween::Fade(mask, 1.0f, kMaskFadeInSeconds);
    }
    co_await engine::WaitForSeconds(kMaskFadeInSeconds);

    engine::GameObject* character = _TransformCars.get();
    // A character already on screen is left as it is and costs no extra wait.
    if (character && !character->activeSelf()) {
        character->transform()->SetLocalScale({0, 0, 0});
        ScaleTo(character, 1, kPopSeconds, engine::Ease::OutBack);
        character->SetActive(true);
        co_await engine::WaitForSeconds(kCharacterSeconds);
    }

    SoundManagerExtension::PlayAudioSound(this, SoundId::ItemTouchTalk);
    engine::GameObject* bubble = _TransformMessagePanel.get();
    if (bubble && !bubble->activeSelf()) {
        // Activated at scale 0, the bubble stays invisible until the first pass of the loop pops
        // it up with its text set.
        bubble->transform()->SetLocalScale({0, 0, 0});
        bubble->SetActive(true);
    }

    for (std::string& key : keys) {
        ScaleTo(_TransformMessagePanel.get(), 1, kPopSeconds, engine::Ease::OutBack);
        message_key_ = std::move(key);
        if (engine::Text* text = _TextMessageDisplay.get()) text->SetText(ApplicationLanguage::GetText(message_key_));
        SoundManagerExtension::PlayAudioSound(this, SoundId::ItemTouchTalk);
        co_await engine::WaitForSeconds(kBeforeTapSeconds);
        // Cleared after the short wait, so a tap made while the bubble was still popping up does
        // not skip the text.
        IsTapAnyWhere = false;
        waiting_for_player_ = true;
        while (!IsTapAnyWhere) co_await engine::NextFrame();
        waiting_for_player_ = false;
        ScaleTo(_TransformMessagePanel.get(), 0, kPopSeconds, engine::Ease::InBack);
        // The wait lasts as long as the shrink, so the next text is set while the bubble is at
        // scale 0.
        co_await engine::WaitForSeconds(kPopSeconds);
    }

    ScaleTo(_TransformBoardMessage.get(), 0, kPopSeconds, engine::Ease::InBack);
    co_await engine::WaitForSeconds(kPopSeconds);
    if (engine::GameObject* object = _TransformCars.get()) object->SetActive(false);
    if (engine::GameObject* object = _TransformMessagePanel.get()) object->SetActive(false);
    if (engine::CanvasGroup* mask = _PanelMaskMessage.get()) engine::Tween::Fade(mask, 0.0f, kPopSeconds);
    co_await engine::WaitForSeconds(kPopSeconds);

    // Input is given back after the layer is gone, and the flag is lowered last, so a waiting
    // script goes on with everything unlocked.
    if (engine::GameObject* object = _TransformBoardMessage.get()) object->SetActive(false);
    SetStateInteractUI(true);
    SetStateInteractGame(true);
    if (engine::Text* text = _TextMessageDisplay.get()) text->SetText({});
    message_key_.clear();
    _IsShowingMessage = false;
}
