/*
 * Runs two views that share one dialog slot: a cover that waits for an account page, and the local
 * invitation panel. Opening either takes the slot, stops board touch and hides the other;
 * DisableHud undoes all of it. The cover ends through callback or through the countdown in Update.
 * The panel's code, gem count and reward status live in DataHelper, and initView copies them to
 * the widgets, so it has to run after each change.
 */
#include "online/InviteManager.h"

#include <cstring>
#include <random>
#include <regex>
#include <utility>

#include "ads/AnalyticsManagerExtension.h"
#include "board/GameManager.h"
#include "engagement/MessageManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "online/KessaSDKManager.h"
#include "online/RedeemManager.h"
#include "state/DataHelper.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"

namespace {

// These spellings are the keys of saved data; changing one would lose the player's code, reward
// status or gem count.
const std::string kKeyCode = "InvitionCode";
const std::string kKeyStatue = "InvitionStatue";
const std::string kKeyTicket = "Ticket";

// Fills the 16 bytes with four 32-bit random words; CodeFromId uses the first eight bytes.
std::array<std::uint8_t, 16> NewRandomId() {
    std::random_device device;
    std::array<std::uint8_t, 16> id{};
    for (std::size_t i = 0; i < id.size(); i += 4) {
        const std::uint32_t word = device();
        std::memcpy(&id[i], &word, 4);
    }
    return id;
}

void Show(engine::GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

}  // namespace

void InviteManager::Awake() {
    Singleton::Awake();
    Show(panel.get(), false);
    Show(invitePanel.get(), false);
}

void InviteManager::OnDestroy() { Singleton::OnDestroy(); }

bool InviteManager::IsCovering() const { return panel && panel->activeSelf(); }

bool InviteManager::IsPanelOpen() const { return invitePanel && invitePanel->activeSelf(); }

// Touch is disabled after the slot is taken, because a panel closed by that step may enable it
// again, as this one's DisableHud does.
void InviteManager::TakeDialog() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
}

void InviteManager::EnableHud(const std::string& str) {
    TakeDialog();
    Show(invitePanel.get(), false);
    Show(panel.get(), true);
    time = kOpenSeconds;
    // Asked for once the cover is up, so an answer that comes at once finds IsCovering true and
    // can close it.
    open(str);
}

void InviteManager::EnableHud() {
    TakeDialog();
    Show(panel.get(), false);
    Show(invitePanel.get(), true);
    initView();
}

void InviteManager::DisableHud() {
    // Read before the two Show calls, which would make both tests false.
    const bool wasOpen = IsCovering() || IsPanelOpen();
    Show(panel.get(), false);
    Show(invitePanel.get(), false);
    if (input) input->focused = false;
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    ApplicationManager* application = ApplicationManager::Instance();
    // Releasing a slot this panel does not hold would clear another panel's open flag.
    if (application && (wasOpen || application->CurrentDialog() == this)) application->UnSetDialog(this);
}

void InviteManager::open(const std::string& str) {
    KessaSDKManager* account = KessaSDKManager::Instance();
    // The cover is not closed here; it stays until the countdown in Update runs out. A name that
    // matches none of the three pages ends the same way.
    if (!account) {
        engine::Log().warn("InviteManager: no account controller for {}", str);
        return;
    }
    // The page may answer after this controller is destroyed; the Ref turns that answer into
    // nothing.
    engine::Ref<InviteManager> self(this);
    auto answer = [self](bool isOk) {
        if (InviteManager* manager = self.get()) manager->callback(isOk);
    };
    if (str == "OpenRedeem")
        account->OpenExchange("racerDiamond", answer);
    else if (str == "OpenGoogle")
        account->OpenExchange("racerDollar", answer);
    else if (str == "OpenInvition")
        account->OpenInvite(answer);
}

void InviteManager::Update() {
    if (!IsCovering()) return;
    // Tested before the countdown, so the cover closes one update after time drops below zero.
    // With steps of 0.5 s, update 14 leaves 0, update 15 leaves -0.5 and update 16 closes.
    if (time < 0) {
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_network_error);
        DisableHud();
        return;
    }
    const float step = static_cast<float>(engine::Time::deltaTime());
    time -= step;
    if (engine::GameObject* turning = spinner.get()) {
        engine::Vector3 angles = turning->transform()->localEulerAngles();
        // Scaled by the frame's step, so the speed does not depend on the frame rate: 0.1 s turns
        // it by 27 degrees.
        angles.z -= _SpinnerDegreesPerSecond * step;
        turning->transform()->SetLocalEulerAngles(angles);
    }
}

void InviteManager::callback(bool isOk) {
    if (!isOk) MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_open_error);
    // An answer after the cover has closed must not run DisableHud, which would close an open
    // invitation panel as well.
    if (IsCovering()) DisableHud();
}

std::string InviteManager::CodeFromId(const std::array<std::uint8_t, 16>& id) {
    std::uint64_t bits = 0;
    // Goes from byte 7 down to byte 0, so byte 0 ends up lowest. The bytes 0, 1 and then zeros
    // give 256; eight bytes of 255 give -1.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | id[static_cast<std::size_t>(i)];
    return std::to_string(static_cast<std::int64_t>(bits));
}

std::string InviteManager::getCode() {
    const std::string stored = DataHelper::GetString(kKeyCode, "");
    const std::string value = stored.empty() ? CodeFromId(NewRandomId()) : stored;
    // Storing the value on the first call is what fixes the code; later calls write the same text
    // back.
    DataHelper::SetString(kKeyCode, value);
    return value;
}

std::string InviteManager::getLink() { return engine::Services::Settings().GetString("download_link"); }

int InviteManager::getTicket() {
    const int gems = DataHelper::GetInt(kKeyTicket, 0);
    DataHelper::SetInt(kKeyTicket, gems);
    return gems;
}

void InviteManager::initView() {
    if (engine::Text* text = code.get()) text->SetText(getCode());
    if (engine::Text* text = link.get()) text->SetText(getLink());
    if (engine::Text* text = ticket.get()) text->SetText(std::to_string(getTicket()));
    if (engine::InputField* field = input.get()) field->placeholder = ApplicationLanguage::Text_label_code_hint;
    // The box is only ever hidden here, once Get has stored status 1.
    if (DataHelper::GetInt(kKeyStatue, 0) == 1) Show(getPanel.get(), false);
}

void InviteManager::copy(const std::string& str) {
    if (!engine::Services::Clipboard().SetText(str)) engine::Log().warn("InviteManager: the clipboard refused the text");
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_copy_successful);
}

void InviteManager::CopyCode() { copy(getCode()); }

void InviteManager::CopyLink() { copy(getLink()); }

void InviteManager::Invite() {
    // The link comes first and the code second; the localized text's placeholders have to keep
    // that order.
    copy(StringExtensions::Format(ApplicationLanguage::Text_description_invite_text, {getLink(), getCode()}));
    AnalyticsManagerExtension::LogEvent("InvireFriend");
}

void InviteManager::Get() {
    static const std::regex digits("^[0-9]*$");
    const std::string entered = input ? input->text : std::string();
    // The pattern also accepts an empty text, so the length test is what rejects it. "123" passes
    // the pattern but fails on its length of 3, and the player's own code is refused too.
    if (!std::regex_search(entered, digits) || entered.size() != kCodeLength || entered == getCode()) {
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_invalid_format);
        return;
    }
    DataHelper::SetInt(kKeyStatue, 1);
    AnalyticsManagerExtension::LogEvent("InvireCodeGet", {{"Code", entered}});
    DataHelper::SetInt(kKeyTicket, DataHelper::GetInt(kKeyTicket, 0) + kInvitationReward);
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_get_successful);
    // Shows the raised count, for example 300 after 0, and hides the box now that the status is 1.
    initView();
}

void InviteManager::OpenRedeem() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    RedeemManager* redeem = RedeemManager::Instance();
    if (!redeem) {
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_coming_soon);
        return;
    }
    // The cash-out takes the slot, which closes this panel; its close control brings
    // this one back with the new gem count.
    std::function<void()> back = std::exchange(_OnClosed, {});
    // Finds the panel through Instance when it runs, not through a captured pointer. Putting
    // `back` into _OnClosed again lets this panel's own Close still return to whoever opened it.
    redeem->_OnClosed = [back] {
        if (InviteManager* invite = InviteManager::Instance()) {
            invite->_OnClosed = back;
            invite->EnableHud();
        }
    };
    redeem->EnableHud();
    redeem->initView();
}

void InviteManager::Close() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    DisableHud();
    // Emptied before the call, so it runs once and may itself set a new _OnClosed. DisableHud
    // comes first so that a panel opened by `back` is not followed by this one's release of the
    // slot and board touch.
    std::function<void()> back = std::exchange(_OnClosed, {});
    if (back) back();
}
