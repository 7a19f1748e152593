/*
 * Fills the game's text fields from the current language table of the localization service, and
 * refills them when the service reports a change. Awake subscribes LoadLanguage to the service and
 * then selects the stored language. ChangeLanguage goes through the same service, so the refill is
 * left to that subscription, and the choice is stored once the service accepts it. After each
 * refill a RefreshLanguage event is posted for listeners to pick up the new texts. GetText also
 * works without a controller instance, by reading the table of the stored language directly.
 */
#include "ui/ApplicationLanguage.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/Services.h"
#include "frame/ActionManagerExtension.h"
#include "state/PlayerData.h"

namespace {

// Pairs a table key with the static string it fills. The key views a string literal, so it stays
// valid for the whole run.
struct TextField {
    std::string_view key;
    std::string* field;
};

// The key is spelled from the field's own name, so the two cannot drift apart.
#define TEXT_FIELD(name) TextField{#name, &ApplicationLanguage::name}
// LoadLanguage, ClearTexts and SingleKeys all walk this one list, so a field left out is neither
// filled, cleared nor reported. Since the field name is the key, renaming a field also changes
// what is looked up: Text_label_buy reads the entry "Text_label_buy", and the language tables have
// to follow a rename.
const TextField kTextFields[] = {
    TEXT_FIELD(Text_description_no_more_ads),
    TEXT_FIELD(Text_description_coming_soon),
    TEXT_FIELD(Text_description_no_more_park),
    TEXT_FIELD(Text_description_discount_shop),
    TEXT_FIELD(Text_description_earning_shop),
    TEXT_FIELD(Text_description_earning_each_sec),
    TEXT_FIELD(Text_label_language),
    TEXT_FIELD(Text_label_music),
    TEXT_FIELD(Text_label_settings),
    TEXT_FIELD(Text_label_sound),
    TEXT_FIELD(Text_description_welcome_racer),
    TEXT_FIELD(Text_description_racing),
    TEXT_FIELD(Text_description_racing_II),
    TEXT_FIELD(Text_description_go_go),
    TEXT_FIELD(Text_description_tutorial_merge),
    TEXT_FIELD(Text_description_tutorial_earning),
    TEXT_FIELD(Text_description_tutorial_upgrade),
    TEXT_FIELD(Text_description_tutorial_start_game),
    TEXT_FIELD(Text_description_tutorial_speed_up),
    TEXT_FIELD(Text_description_you_earned),
    TEXT_FIELD(Text_label_offline_earning),
    TEXT_FIELD(Text_label_free),
    TEXT_FIELD(Text_label_tap_to_close),
    TEXT_FIELD(Text_label_wheel_lucky),
    TEXT_FIELD(Text_label_speed),
    TEXT_FIELD(Text_label_unlocked),
    TEXT_FIELD(Text_label_earning),
    TEXT_FIELD(Text_label_bonus_reward),
    TEXT_FIELD(Text_description_add_seconds),
    TEXT_FIELD(Text_description_speed_in),
    TEXT_FIELD(Text_label_speed_up),
    TEXT_FIELD(Text_label_shop),
    TEXT_FIELD(Text_label_item),
    TEXT_FIELD(Text_label_other),
    TEXT_FIELD(Text_label_exchange),
    TEXT_FIELD(Text_label_currency_exchange),
    TEXT_FIELD(Text_label_min),
    TEXT_FIELD(Text_label_max),
    TEXT_FIELD(Text_label_diamond_shop),
    TEXT_FIELD(Text_label_owned),
    TEXT_FIELD(Text_description_mission_merge),
    TEXT_FIELD(Text_description_mission_get_bonus),
    TEXT_FIELD(Text_description_mission_upgrade_item),
    TEXT_FIELD(Text_description_mission_buy_item),
    TEXT_FIELD(Text_description_mission_own_item),
    TEXT_FIELD(Text_description_mission_not_complete),
    TEXT_FIELD(Text_description_not_enough_diamonds),
    TEXT_FIELD(Text_description_not_enough_cash),
    TEXT_FIELD(Text_description_not_enough_coca),
    TEXT_FIELD(Text_description_locked),
    TEXT_FIELD(Text_completed_mission),
    TEXT_FIELD(Text_daily_quest_will_back),
    TEXT_FIELD(Text_out_of_mission),
    TEXT_FIELD(Text_label_daily_quest),
    TEXT_FIELD(Text_label_normal_quest),
    TEXT_FIELD(Text_description_revenue_from_ads),
    TEXT_FIELD(Text_description_revenue_from_diamonds),
    TEXT_FIELD(Text_description_get_revenue_for_times),
    TEXT_FIELD(Text_description_will_available_in),
    TEXT_FIELD(Text_description_thank_you),
    TEXT_FIELD(Text_label_back),
    TEXT_FIELD(Text_label_claim),
    TEXT_FIELD(Text_label_buy),
    TEXT_FIELD(Text_description_reach_level),
    TEXT_FIELD(Text_description_rate_me),
    TEXT_FIELD(Text_description_require_level),
    TEXT_FIELD(Text_description_tap_to_open),
    TEXT_FIELD(Text_description_tap_open_chest),
    TEXT_FIELD(Text_label_follow),
    TEXT_FIELD(Text_label_share),
    TEXT_FIELD(Text_label_rate_now),
    TEXT_FIELD(Text_label_update_now),
    TEXT_FIELD(Text_label_your_income),
    TEXT_FIELD(Text_label_upgrade),
    TEXT_FIELD(Text_label_invite_friends),
    TEXT_FIELD(Text_label_handful_of_coins),
    TEXT_FIELD(Text_label_level_up),
    TEXT_FIELD(Text_label_pile_of_coins),
    TEXT_FIELD(Text_label_next_in),
    TEXT_FIELD(Text_description_more_come_soon),
    TEXT_FIELD(Text_description_connect_facebook_failed),
    TEXT_FIELD(Text_description_failed_to_sync_cloud),
    TEXT_FIELD(Text_description_follow_on_twitter),
    TEXT_FIELD(Text_description_increase_exp),
    TEXT_FIELD(Text_description_here_your_reward),
    TEXT_FIELD(Text_description_invite_friend_get_profit_boost),
    TEXT_FIELD(Text_description_mission_like_facebook),
    TEXT_FIELD(Text_label_level_up_upgrade),
    TEXT_FIELD(Text_label_maxed),
    TEXT_FIELD(Text_label_statistics),
    TEXT_FIELD(Text_label_event_end_in),
    TEXT_FIELD(Text_label_give_us_five_stars),
    TEXT_FIELD(Text_label_discount_value),
    TEXT_FIELD(Text_label_daily_event_available),
    TEXT_FIELD(Text_label_discount),
    TEXT_FIELD(Text_label_profit_speed),
    TEXT_FIELD(Text_label_sale_off),
    TEXT_FIELD(Text_label_notification),
    TEXT_FIELD(Text_label_later),
    TEXT_FIELD(Text_label_let_spin),
    TEXT_FIELD(Text_description_you_are_claimed),
    TEXT_FIELD(Text_description_we_are_collected),
    TEXT_FIELD(Text_descriptuon_profit_speed_x),
    TEXT_FIELD(Text_label_booster),
    TEXT_FIELD(Text_label_battery_saver),
    TEXT_FIELD(Text_label_come_back_later_for_spin),
    TEXT_FIELD(Text_label_completed),
    TEXT_FIELD(Text_description_spin_more_and_win),
    TEXT_FIELD(Text_description_ufo_gift),
    TEXT_FIELD(Text_description_time_jump),
    TEXT_FIELD(Text_description_follow_and_talk_us),
    TEXT_FIELD(Text_label_spin_and_win),
    TEXT_FIELD(Text_label_watch_to_spin),
    TEXT_FIELD(Text_label_watch_now),
    TEXT_FIELD(Text_description_lv),
    TEXT_FIELD(Text_label_yeah),
    TEXT_FIELD(Text_description_time_jump_1_day),
    TEXT_FIELD(Text_description_time_jump_14_day),
    TEXT_FIELD(Text_description_time_jump_30_day),
    TEXT_FIELD(Text_description_time_jump_7_day),
    TEXT_FIELD(Text_label_get),
    TEXT_FIELD(Text_label_gimme_that),
    TEXT_FIELD(Text_label_get_x_profit),
    TEXT_FIELD(Text_description_watch_to_get_free),
    TEXT_FIELD(Text_description_equip_discount_buy),
    TEXT_FIELD(Text_description_equip_discount_upgrade),
    TEXT_FIELD(Text_description_equip_earning),
    TEXT_FIELD(Text_description_mission_tap_item),
    TEXT_FIELD(Text_description_mission_tap_box),
    TEXT_FIELD(Text_label_rate_me),
    TEXT_FIELD(Text_description_update_ios),
    TEXT_FIELD(Text_description_update_android),
    TEXT_FIELD(Text_description_reward_needs_whole_video),
    TEXT_FIELD(Text_description_more_cash_full),
    TEXT_FIELD(Text_description_link_failed),
    TEXT_FIELD(Text_description_network_error),
    TEXT_FIELD(Text_description_open_error),
    TEXT_FIELD(Text_description_copy_successful),
    TEXT_FIELD(Text_description_invalid_format),
    TEXT_FIELD(Text_description_get_successful),
    TEXT_FIELD(Text_description_not_sufficient_gem),
    TEXT_FIELD(Text_description_email_invalid),
    TEXT_FIELD(Text_description_phone_null),
    TEXT_FIELD(Text_description_redeem_submitted),
    TEXT_FIELD(Text_label_redeem_cash),
    TEXT_FIELD(Text_description_invite_text),
    TEXT_FIELD(Text_label_code_hint),
    TEXT_FIELD(Text_label_email_hint),
    TEXT_FIELD(Text_label_phone_hint),
    TEXT_FIELD(Text_description_invite_share),
    TEXT_FIELD(Text_description_invite_share_copied),
};
#undef TEXT_FIELD

}  // namespace

void ApplicationLanguage::Awake() {
    Singleton::Awake();
    // An instance that did not become the registered one stops here, before it can subscribe and
    // refill the same shared fields a second time.
    if (!IsRegisteredInstance()) return;

    share_instance = &engine::Services::Localization();
    share_instance->LoadAvailableLanguages();
    // Subscribing has to come before the SetLanguage call below: on success Awake returns without
    // calling LoadLanguage itself, so the first fill depends on this callback. The callback
    // ignores the code it is given, because LoadLanguage asks the service for its texts. It
    // captures this, so it must be removed before the object goes away.
    changeToken_ = share_instance->Subscribe([this](const std::string&) { LoadLanguage(); });
    // The stored code is already in PlayerData, so success needs no save. The fallback below goes
    // through ChangeLanguage instead, which does save.
    if (share_instance->SetLanguage(PlayerData::DefaultLanguage)) return;
    // A stored code this build no longer has: fall back and remember that instead.
    if (ChangeLanguage(share_instance->FallbackLanguage())) return;
    // No table at all: the texts read as their keys, which at least names the gap.
    engine::Log().error("ApplicationLanguage: no language could be loaded");
    // Called directly because no language was accepted, so no change notice can be counted on to
    // fill the fields.
    LoadLanguage();
}

void ApplicationLanguage::OnDestroy() {
    // Drops the callback that holds this pointer; a later language change would otherwise call
    // into a destroyed object. Token 0 stands for no subscription, and resetting to it makes a
    // repeated call harmless.
    if (share_instance && changeToken_ != 0) share_instance->Unsubscribe(changeToken_);
    changeToken_ = 0;
    Singleton::OnDestroy();
}

bool ApplicationLanguage::ChangeLanguage(int id) { return ChangeLanguage(LanguageEnums::GetLanguageKey(id)); }

// Returns false, with the stored choice untouched, when Awake has not connected the service or the
// service refuses the code. PlayerData::DefaultLanguage still holds the old code while SetLanguage
// runs, so code called from there must not take it for the new one.
bool ApplicationLanguage::ChangeLanguage(const std::string& code) {
    if (!share_instance || !share_instance->SetLanguage(code)) return false;
    PlayerData::DefaultLanguage = code;
    PlayerData::SaveDefaultLanguage();
    return true;
}

int ApplicationLanguage::GetSizeLanguage() const { return share_instance ? share_instance->SupportedCount() : 0; }

const std::vector<engine::LanguageInfo>& ApplicationLanguage::GetSupportLanguage() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::vector<engine::LanguageInfo> none;
    return share_instance ? share_instance->SupportedLanguages() : none;
}

void ApplicationLanguage::LoadLanguage() {
    if (!share_instance) return;
    for (const TextField& text : kTextFields) *text.field = share_instance->GetText(text.key);
    // Keys count from 1 and slots from 0: slot 0 takes "Text_label_item_name_1", and the last slot
    // takes the key numbered kItemNameCount.
    for (int i = 0; i < kItemNameCount; ++i) {
        Text_label_item_name[static_cast<std::size_t>(i)] =
            share_instance->GetText("Text_label_item_name_" + std::to_string(i + 1));
    }
    FillNumbered(Text_title_notification, "Text_title_notification_", size_title_notification);
    FillNumbered(Text_description_notification, "Text_description_notification_", size_description_notification);
    // Posted last, so that a listener reading the fields finds them all in the new language.
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshLanguage);
}

// Rebuilds the list from numbered keys: a size of 3 reads the prefix followed by 1, 2 and 3. Old
// entries are dropped first, and a negative size counts as zero and leaves the list empty. The
// service pointer is not checked here, so callers must have done that, as LoadLanguage does.
void ApplicationLanguage::FillNumbered(std::vector<std::string>& entries, const char* keyPrefix, int size) {
    entries.assign(static_cast<std::size_t>(std::max(size, 0)), std::string());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = share_instance->GetText(keyPrefix + std::to_string(i + 1));
    }
}

std::string ApplicationLanguage::GetText(std::string_view key) {
    ApplicationLanguage* language = Instance();
    if (language && language->share_instance) return language->share_instance->GetText(key);
    // The screens before the game scene (loading, opening) have no language controller:
    // read the stored choice's table directly, without switching the service.
    engine::Localization& service = engine::Services::Localization();
    // Nothing may have loaded the languages this early, and GetTable needs them; a count of zero
    // triggers the load once.
    if (service.SupportedCount() == 0) service.LoadAvailableLanguages();
    if (const engine::Localization::Table* table = service.GetTable(PlayerData::DefaultLanguage)) {
        if (auto found = table->find(key); found != table->end()) return found->second;
    }
    // Reached when the stored language has no table or its table lacks the key; the service then
    // answers from its own current state.
    return service.GetText(key);
}

// Levels count from 1, so level 1 reads slot 0. A level outside 1 to kItemNameCount gives an empty
// string.
std::string ApplicationLanguage::GetItemName(int level) {
    if (level < 1 || level > kItemNameCount) return {};
    return Text_label_item_name[static_cast<std::size_t>(level - 1)];
}

std::string ApplicationLanguage::GetRandomEntry(const std::vector<std::string>& entries) {
    if (entries.empty()) return {};
    // The index relies on Range leaving out its upper bound: with three entries it may be 0, 1 or
    // 2. The empty list is handled above, as it has no valid index.
    return entries[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(entries.size())))];
}

std::string ApplicationLanguage::GetRandomTitleNotification() { return GetRandomEntry(Text_title_notification); }

std::string ApplicationLanguage::GetRandomDescriptionNotification() {
    return GetRandomEntry(Text_description_notification);
}

// The item names keep their slots and become empty strings, while the notification lists lose
// their entries, so the random getters return an empty string until the next LoadLanguage. No
// event is posted, so listeners are not told.
void ApplicationLanguage::ClearTexts() {
    for (const TextField& text : kTextFields) text.field->clear();
    for (std::string& name : Text_label_item_name) name.clear();
    Text_title_notification.clear();
    Text_description_notification.clear();
}

// Lists the keys that have one field each, in table order. The numbered keys of item names and
// notifications are built at run time and are not included.
std::vector<std::string_view> ApplicationLanguage::SingleKeys() {
    std::vector<std::string_view> keys;
    keys.reserve(std::size(kTextFields));
    for (const TextField& text : kTextFields) keys.push_back(text.key);
    return keys;
}
