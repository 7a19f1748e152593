/*
 * Shows one shop offer and passes a press on to the shop, which decides whether it pays. The lock
 * is kept both as a flag and as the button's state.
 */
#include "progression/DiamondItemView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/DiamondManager.h"
#include "ui/SoundManagerExtension.h"

void DiamondItemView::Init(const std::string& caption, int diamonds, const std::string& saleText) {
    if (engine::Text* text = _TextPrices.get()) text->SetText(caption);
    if (engine::Text* text = _TextValue.get()) text->SetText(std::to_string(diamonds));
    if (engine::Text* text = _TextSalePercents.get()) text->SetText(saleText);
    if (engine::GameObject* sale = _TransformSale.get()) sale->SetActive(!saleText.empty());
    if (engine::Button* button = _ButtonBuy.get()) {
        // The button may outlive the card, so the handler checks a Ref before calling it.
        engine::Ref<DiamondItemView> self(this);
        button->onClick = [self] {
            if (self) self->DoBuy();
        };
    }
    // Filling the card always unlocks it; a caller that refills a waiting offer must restore the
    // lock, as DiamondManager::FillOffer does.
    SetLocked(false);
}

void DiamondItemView::SetLocked(bool locked) {
    IsLocked = locked;
    if (engine::Button* button = _ButtonBuy.get()) button->interactable = !locked;
}

void DiamondItemView::DoBuy() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // Tested again here because DoBuy can be called without the button.
    if (IsLocked) return;
    if (DiamondManager* shop = DiamondManager::Instance()) shop->TakeFreeOffer();
}
