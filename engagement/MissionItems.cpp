/*
 * One row of the mission list: it shows icon, text and progress, and handles the tap on its reward
 * button. The row is filled through chainable setters, and RefreshStatus then compares the stored
 * counter with the stored target, so it belongs after them. Reaching the target raises a notice
 * and moves the row to the top; a tap then hands the mission id to MissionManager for the reward.
 */
#include "engagement/MissionItems.h"

#include <algorithm>

#include "engagement/MessageManagerExtension.h"
#include "engagement/MissionManager.h"
#include "engine/core/GameObject.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "ui/ApplicationLanguage.h"
#include "ui/LayoutBuilder.h"
#include "ui/LayoutWidgets.h"
#include "ui/SoundManagerExtension.h"

namespace {

using Kind = LayoutKind;

// CreateRow fetches its widgets by these same names, so a rename has to be made in both places.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"_ProcessMission", Kind::Bar},
    {"_ValueMission", Kind::Text},
    {"_MissionIcon", Kind::Picture},
    {"_DescriptionMission", Kind::Text},
};
constexpr LayoutSchema::Operation kOperations[] = {{"ReceiveReward"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& MissionItems::Schema() { return kSchema; }

engine::GameObject* MissionItems::CreateRow(engine::Transform* parent, const Layout& layout) {
    // Created inactive, so the row stays unseen until Enable is called.
    engine::GameObject* row = engine::GameObject::Create("MissionRow", parent, false);
    BuiltLayout built(layout, row);
    auto* item = row->AddComponent<MissionItems>();
    item->_ProcessMission = built.Widget<engine::Image>("_ProcessMission");
    item->_ValueMission = built.Widget<engine::Text>("_ValueMission");
    item->_MissionIcon = built.Widget<engine::SpriteRenderer>("_MissionIcon");
    item->_DescriptionMission = built.Widget<engine::Text>("_DescriptionMission");
    item->_ButtonReceiveReward = built.Bound("ReceiveReward");
    // The button's callback holds a Ref and tests it, so a tap that comes after the row is gone
    // does nothing.
    engine::Ref<MissionItems> self(item);
    built.Bind("ReceiveReward", [self] {
        if (self) self->OnTouchReceiveReward();
    });
    return row;
}

MissionItems* MissionItems::SetId(int id) {
    _MissionId = id;
    return this;
}

MissionItems* MissionItems::SetDescription(const std::string& text) {
    if (engine::Text* description = _DescriptionMission.get()) description->SetText(text);
    return this;
}

MissionItems* MissionItems::SetIcon(const engine::Sprite* icon) {
    // Keeps its own copy, because RefreshStatus later passes the icon to the notice.
    icon_ = icon ? *icon : engine::Sprite{};
    if (engine::SpriteRenderer* picture = _MissionIcon.get()) picture->sprite = icon_;
    return this;
}

MissionItems* MissionItems::SetQuantityTarget(int target) {
    _QuantityTarget = target;
    return this;
}

// Uses the target already stored, so SetQuantityTarget comes first. A count of 3 with target 10
// fills 0.3 of the bar and reads "3/10"; a count of 12 fills it to 1 but still reads "12/10". A
// target of 0 gives an empty bar instead of a division by zero.
MissionItems* MissionItems::SetProcess(int current) {
    _Quantity = current;
    if (engine::Image* bar = _ProcessMission.get())
        bar->fillAmount = _QuantityTarget > 0 ? std::clamp(static_cast<float>(current) / _QuantityTarget, 0.0f, 1.0f) : 0;
    if (engine::Text* value = _ValueMission.get())
        value->SetText(std::to_string(current) + "/" + std::to_string(_QuantityTarget));
    return this;
}

MissionItems* MissionItems::RefreshStatus() {
    if (_Quantity != _QuantityTarget) {
        // Resets the mark when the row moves on to a new target, so the next completion is
        // announced again.
        IsCompletedMission = false;
        return this;
    }
    // Repeated refreshes of a finished mission stop here, so the event and the notice come once
    // per completion.
    if (IsCompletedMission) return this;
    IsCompletedMission = true;
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICompleteMission);
    MessageManagerExtension::ShowNotice(this, ApplicationLanguage::Text_completed_mission, &icon_);
    transform()->SetAsFirstSibling();
    // The new sibling order needs a fresh layout pass; a parent without a UILayoutStack is left as
    // it is.
    if (engine::Transform* list = transform()->parent())
        if (auto* stack = list->gameObject()->GetComponent<UILayoutStack>()) stack->Arrange();
    return this;
}

void MissionItems::Enable() { gameObject()->SetActive(true); }

void MissionItems::Disable() { gameObject()->SetActive(false); }

bool MissionItems::IsShown() const { return gameObject()->activeSelf(); }

void MissionItems::OnTouchReceiveReward() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // A tap on an unfinished mission only brings up an alert and never reaches OnGetReward.
    if (!IsCompletedMission) {
        if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertCompletedMission();
        return;
    }
    SoundManagerExtension::PlayAudioSound(this, SoundId::ClaimReward);
    if (MissionManager* missions = MissionManager::Instance()) missions->OnGetReward(_MissionId);
    // Posted after OnGetReward, so listeners run once the claim has been handed over.
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICompleteMission);
}
