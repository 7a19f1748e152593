/*
 * Makes one row per supported language at start, then repaints those rows whenever the choice
 * changes. A tap passes the row's code to ApplicationLanguage, and the marks are worked out again
 * from PlayerData::DefaultLanguage, so taps and RefreshLanguage events both end in RefreshItem.
 * The rows in _ListLanguages are the shared state, and InstanceId is an index into them. EnableHud
 * and DisableHud pair up over the dialog slot, the panel root and the board's touch.
 */
#include "ui/UILanguageManager.h"

#include <utility>

#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/Services.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/LanguageEnums.h"
#include "ui/LanguageIcon.h"
#include "ui/LayoutBuilder.h"
#include "ui/LayoutWidgets.h"
#include "ui/SoundManagerExtension.h"

using ActionEnums::ActionID;

void UILanguageManager::Awake() {
    Singleton<UILanguageManager>::Awake();
    // Build makes the hub a child of the object that carries this component, so hiding it leaves
    // the component active and Start still runs.
    if (engine::GameObject* hub = _TransformHub.get()) hub->SetActive(false);
}

void UILanguageManager::Start() {
    engine::Ref<UILanguageManager> self(this);
    if (engine::Button* close = _ButtonClose.get())
        close->onClick = [self] {
            if (self) self->Close();
        };
    CreateButtons();
    ActionManagerExtension::RegisterActionEvent(
        this, ActionID::RefreshLanguage, ActionCallback::Bind(this, &UILanguageManager::HandleRefreshLanguage));
    _Listening = true;
}

void UILanguageManager::OnDestroy() {
    // An object destroyed before Start has registered nothing, so there is nothing to remove.
    if (_Listening)
        ActionManagerExtension::RemoveActionEvent(
            this, ActionID::RefreshLanguage, ActionCallback::Bind(this, &UILanguageManager::HandleRefreshLanguage));
    _Listening = false;
    // Another dialog may hold the slot by now; it is released only when it still points at this
    // panel.
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<UILanguageManager>::OnDestroy();
}

void UILanguageManager::CreateButtons() {
    engine::GameObject* group = _GroupButtonLanguage.get();
    // Without a group or a template the list stays empty and InstanceId stays -1.
    if (!group || !_TransformButtonLanguage) return;
    ApplicationLanguage* language = ApplicationLanguage::Instance();
    const std::vector<engine::LanguageInfo>& languages =
        language ? language->GetSupportLanguage() : engine::Services::Localization().SupportedLanguages();
    engine::Ref<UILanguageManager> self(this);
    for (const engine::LanguageInfo& info : languages) {
        engine::GameObject* object = engine::GameObject::Create("Language-" + info.code, group->transform());
        BuiltLayout built(*_TransformButtonLanguage, object);
        LanguageButton row;
        row.code = info.code;
        row.object = object;
        row.button = built.Bound("ChangeLanguage");
        row.flag = built.Widget<engine::SpriteRenderer>("Flag");
        row.name = built.Widget<engine::Text>("LabelName");
        row.selected = built.Object("Selected");
        if (engine::SpriteRenderer* flag = row.flag.get(); flag && _LanguageIcon)
            flag->sprite = _LanguageIcon->GetIcon(LanguageEnums::GetLanguageId(info.code));
        // A language without a name shows its code: code "fr" with an empty name reads "fr".
        if (engine::Text* name = row.name.get()) name->SetText(info.name.empty() ? info.code : info.name);
        // The code is copied into the handler because the handler outlives this loop and its row
        // variable.
        built.Bind("ChangeLanguage", [self, code = info.code] {
            if (self) self->ChangeLanguage(code);
        });
        _ListLanguages.push_back(std::move(row));
    }
    // Rows added to a list that is already shown are stacked now; a hidden one stacks
    // them when it is shown.
    if (auto* stack = group->GetComponent<UILayoutStack>()) stack->Arrange();
    RefreshItem();
}

void UILanguageManager::EnableHud() {
    // The slot comes before the touch lock: a dialog that closes on losing the slot may enable
    // touch again, as DisableHud does here, which would undo an earlier lock.
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (engine::GameObject* hub = _TransformHub.get()) hub->SetActive(true);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
    RefreshLanguage();
    RefreshItem();
}

void UILanguageManager::DisableHud() {
    _IsOpen = false;
    if (engine::GameObject* hub = _TransformHub.get()) hub->SetActive(false);
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
}

void UILanguageManager::Close() {
    DisableHud();
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // Emptying the member before the call makes the callback run once, and lets it store a new one
    // that is not wiped afterwards.
    std::function<void()> back = std::exchange(_OnClosed, {});
    if (back) back();
}

void UILanguageManager::RefreshLanguage() {
    if (engine::Text* title = _LabelLanguage.get()) title->SetText(ApplicationLanguage::Text_label_language);
}

// The stored choice decides which button is current, so a switch made elsewhere (the
// tutorial's move to the device language) shows here too.
void UILanguageManager::RefreshItem() {
    // With rows en, fr, de and "fr" stored, InstanceId becomes 1, so row 1 is marked and locked.
    // With no match it stays -1, which equals no row index, so every row can be tapped and none is
    // marked.
    InstanceId = -1;
    for (std::size_t i = 0; i < _ListLanguages.size(); ++i)
        if (_ListLanguages[i].code == PlayerData::DefaultLanguage) InstanceId = static_cast<int>(i);
    for (std::size_t i = 0; i < _ListLanguages.size(); ++i) {
        const bool current = static_cast<int>(i) == InstanceId;
        LanguageButton& row = _ListLanguages[i];
        if (engine::Button* button = row.button.get()) button->interactable = !current;
        if (engine::GameObject* mark = row.selected.get()) mark->SetActive(current);
    }
}

void UILanguageManager::ChangeLanguage(const std::string& code) {
    if (ApplicationLanguage* language = ApplicationLanguage::Instance()) language->ChangeLanguage(code);
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // Must follow the switch, since it reads the stored choice and not the tapped code.
    RefreshItem();
    RefreshLanguage();
}

void UILanguageManager::HandleRefreshLanguage(const ActionParam&) {
    RefreshItem();
    // A hidden panel can skip its title because EnableHud sets it on opening; the marks are
    // updated either way.
    if (_IsOpen) RefreshLanguage();
}
