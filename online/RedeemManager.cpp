/*
 * Shows and hides the cash-out panel and switches it between list and form. EnableHud only opens
 * the panel; initView fills the list and is called separately. A tapped entry comes back through
 * OpenInfo, which prepares the form and swaps the views. DisableHud undoes EnableHud, and Close
 * adds the one-time `_OnClosed` action to it.
 */
#include "online/RedeemManager.h"

#include <utility>

#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "online/RedeemItem.h"
#include "state/DataHelper.h"
#include "ui/SoundManagerExtension.h"

void RedeemManager::Awake() {
    Singleton::Awake();
    if (engine::GameObject* shown = panel.get()) shown->SetActive(false);
}

void RedeemManager::OnDestroy() { Singleton::OnDestroy(); }

bool RedeemManager::IsOpen() const { return panel && panel->activeSelf(); }

bool RedeemManager::IsFormShown() const { return IsOpen() && info && info->activeSelf(); }

void RedeemManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (engine::GameObject* shown = panel.get()) shown->SetActive(true);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
}

void RedeemManager::DisableHud() {
    // Read before the panel is hidden, since IsOpen() is false afterwards and the slot would then
    // look as if it were not held.
    const bool wasOpen = IsOpen();
    if (engine::GameObject* shown = panel.get()) shown->SetActive(false);
    if (RedeemInfo* form = infoView.get()) {
        // A hidden form must not keep the keyboard.
        if (form->email) form->email->focused = false;
        if (form->phone) form->phone->focused = false;
    }
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    ApplicationManager* application = ApplicationManager::Instance();
    // Releasing a slot this panel does not hold would clear another panel's open flag.
    if (application && (wasOpen || application->CurrentDialog() == this)) application->UnSetDialog(this);
}

int RedeemManager::getTicket() {
    const int gems = DataHelper::GetInt("Ticket", 0);
    DataHelper::SetInt("Ticket", gems);
    return gems;
}

void RedeemManager::initView() {
    if (engine::GameObject* list = exchange.get()) list->SetActive(true);
    if (engine::GameObject* form = info.get()) form->SetActive(false);
    if (engine::Text* text = ticket.get()) text->SetText(std::to_string(getTicket()));
    engine::GameObject* parent = content.get();
    // Children under `content` mean the entries exist already. The views and the gem count above
    // are refreshed on every call, the entries are not made twice.
    if (!parent || parent->transform()->childCount() > 0 || !item || !_Data) return;
    engine::Ref<RedeemManager> self(this);
    int index = 0;
    for (const RedeemTier& tier : _Data->Tiers) {
        engine::GameObject* entry = item(parent->transform());
        if (!entry) break;
        entry->transform()->SetLocalScale({_Data->Scale, _Data->Scale, 0});
        entry->transform()->SetLocalPosition(_Data->PositionOf(index++));
        // CreateRow returns the entry hidden; it is shown once it has its scale and place.
        entry->SetActive(true);
        if (auto* row = entry->GetComponent<RedeemItem>())
            row->init(tier.Label, tier.Price, tier.Kind, [self](const std::string& money, int price, const std::string& type) {
                if (RedeemManager* manager = self.get()) manager->OpenInfo(money, price, type);
            });
    }
}

void RedeemManager::OpenInfo(const std::string& money, int price, const std::string& type) {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    engine::Ref<RedeemManager> self(this);
    // The form is filled before it is shown. Its closing action is DisableHud, so a submitted
    // request hides the panel without running `_OnClosed`.
    if (RedeemInfo* form = infoView.get())
        form->init(money, price, type, [self] { if (RedeemManager* manager = self.get()) manager->DisableHud(); });
    if (engine::GameObject* list = exchange.get()) list->SetActive(false);
    if (engine::GameObject* form = info.get()) form->SetActive(true);
}

void RedeemManager::BackToList() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // initView does the whole switch back: list on, form off, gem count read again.
    initView();
}

void RedeemManager::Close() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    DisableHud();
    // The member is emptied before the action runs, so it fires once, and an action that sets a
    // new `_OnClosed` does not have it wiped. DisableHud comes first so the dialog slot is free by
    // then.
    std::function<void()> back = std::exchange(_OnClosed, {});
    if (back) back();
}
