/*
 * Turns taps on the exchange panel into calls on CocaManager and writes the resulting figures back
 * as finished strings. Start wires the buttons once; after that each handler looks the controller
 * up afresh, so a tap without one still sounds but changes no amount. No amount is computed or
 * checked here.
 */
#include "progression/UICocaManager.h"

#include "engine/core/GameObject.h"
#include "progression/CocaManager.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"

namespace {

// The click handler holds a Ref, not the bare pointer, and resolves it at each tap, so a view that
// is gone is skipped. An unassigned button is left out.
void Connect(const engine::Ref<engine::Button>& button, UICocaManager* view, void (UICocaManager::*operation)()) {
    engine::Button* target = button.get();
    if (!target) return;
    engine::Ref<UICocaManager> self(view);
    target->onClick = [self, operation] {
        if (UICocaManager* live = self.get()) (live->*operation)();
    };
}

void TapSound(const engine::Component* view) { SoundManagerExtension::PlayAudioSound(view, SoundId::TapOnButton); }

}  // namespace

void UICocaManager::Start() {
    Connect(_ButtonMin, this, &UICocaManager::Min);
    Connect(_ButtonMinus, this, &UICocaManager::Minus);
    Connect(_ButtonPlus, this, &UICocaManager::Plus);
    Connect(_ButtonMax, this, &UICocaManager::Max);
    Connect(_ButtonExchange, this, &UICocaManager::Exchange);
    Connect(_ButtonClose, this, &UICocaManager::Close);
}

void UICocaManager::Show() {
    if (engine::GameObject* hud = _TransformHud.get()) hud->SetActive(true);
    RefreshLanguage();
}

void UICocaManager::Hide() {
    if (engine::GameObject* hud = _TransformHud.get()) hud->SetActive(false);
}

void UICocaManager::RefreshLanguage() {
    if (engine::Text* text = _LabelCurrencyExchange.get()) text->SetText(ApplicationLanguage::Text_label_currency_exchange);
    if (engine::Text* text = _LabelExchange.get()) text->SetText(ApplicationLanguage::Text_label_exchange);
    if (engine::Text* text = _LabelMax.get()) text->SetText(ApplicationLanguage::Text_label_max);
    if (engine::Text* text = _LabelMin.get()) text->SetText(ApplicationLanguage::Text_label_min);
}

// The flag is stored before any widget is touched, so ShowsAffordable answers correctly even when
// the amount field is unassigned. Only the amount changes colour; the cost keeps its own.
void UICocaManager::ShowExchange(const std::string& coca, const std::string& coins, bool affordable) {
    showsAffordable_ = affordable;
    if (engine::Text* field = _IPValueExchange.get()) {
        field->SetText(coca);
        field->color = affordable ? _ColorAffordable : _ColorUnaffordable;
    }
    if (engine::Text* cost = _TextCoinsExchange.get()) cost->SetText(coins);
}

void UICocaManager::Min() {
    TapSound(this);
    if (CocaManager* exchange = CocaManager::Instance()) exchange->MinValue();
}

void UICocaManager::Minus() {
    TapSound(this);
    if (CocaManager* exchange = CocaManager::Instance()) exchange->MinusValue();
}

void UICocaManager::Plus() {
    TapSound(this);
    if (CocaManager* exchange = CocaManager::Instance()) exchange->PlusValue();
}

void UICocaManager::Max() {
    TapSound(this);
    if (CocaManager* exchange = CocaManager::Instance()) exchange->MaxValue();
}

// The tap is forwarded even while the amount is shown as unaffordable, because showsAffordable_ is
// not consulted here.
void UICocaManager::Exchange() {
    TapSound(this);
    if (CocaManager* exchange = CocaManager::Instance()) exchange->ExchangeValue();
}

// Hiding comes first and does not depend on the controller, so the panel closes even when
// CocaManager is absent.
void UICocaManager::Close() {
    TapSound(this);
    Hide();
    if (CocaManager* exchange = CocaManager::Instance()) exchange->DisableHud();
}
