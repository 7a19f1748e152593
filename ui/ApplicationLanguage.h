#pragma once
// The current language's texts, kept in static fields named exactly like their keys so
// that panels read them directly. On every language change of the localization
// service it reloads them all and posts RefreshLanguage on the action bus. The
// player's choice is stored in PlayerData::DefaultLanguage.
//
// Built when its scene object is created (Awake): takes the localization service,
// loads the available languages, subscribes to the change event and switches to the
// stored language. The service must outlive this component.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Localization.h"
#include "frame/Singleton.h"
#include "ui/LanguageEnums.h"

class ApplicationLanguage : public Singleton<ApplicationLanguage> {
public:
    static constexpr int kItemNameCount = 30;  // car levels 1 to 30

    void Awake() override;
    void OnDestroy() override;

    // ChangeLanguage(GetLanguageKey(id)).
    bool ChangeLanguage(int id);
    // Switches the service to `code` and stores the choice; false (nothing stored)
    // when the service does not support the code.
    bool ChangeLanguage(const std::string& code);
    // Number and list of the languages the service supports.
    int GetSizeLanguage() const;
    const std::vector<engine::LanguageInfo>& GetSupportLanguage() const;

    // Sets every static text from the current language and posts RefreshLanguage
    // (the change event's handler).
    void LoadLanguage();

    // The current language's text of any key (layout texts). Without a language
    // controller (screens before the game scene), the stored language's text, read from
    // the service's tables. The key itself when the tables lack it.
    static std::string GetText(std::string_view key);
    // The name of car level `level` (1 to 30); empty outside that range.
    static std::string GetItemName(int level);
    // A uniformly random notification title / description; empty when there is none.
    static std::string GetRandomTitleNotification();
    static std::string GetRandomDescriptionNotification();

    // Every static text back to empty, as before any language was loaded.
    static void ClearTexts();

    // The keys of the single static texts, in declaration order.
    static std::vector<std::string_view> SingleKeys();

    engine::Localization* share_instance = nullptr;  // the localization service
    int size_title_notification = 5;        // scene: titles "Text_title_notification_1".. in the tables
    int size_description_notification = 5;  // scene: descriptions "Text_description_notification_1"..

    inline static std::string Text_description_no_more_ads;
    inline static std::string Text_description_coming_soon;
    inline static std::string Text_description_no_more_park;
    inline static std::string Text_description_discount_shop;
    inline static std::string Text_description_earning_shop;
    inline static std::string Text_description_earning_each_sec;
    inline static std::string Text_label_language;
    inline static std::string Text_label_music;
    inline static std::string Text_label_settings;
    inline static std::string Text_label_sound;
    inline static std::string Text_description_welcome_racer;
    inline static std::string Text_description_racing;
    inline static std::string Text_description_racing_II;
    inline static std::string Text_description_go_go;
    inline static std::string Text_description_tutorial_merge;
    inline static std::string Text_description_tutorial_earning;
    inline static std::string Text_description_tutorial_upgrade;
    inline static std::string Text_description_tutorial_start_game;
    inline static std::string Text_description_tutorial_speed_up;
    inline static std::string Text_description_you_earned;
    inline static std::string Text_label_offline_earning;
    inline static std::string Text_label_free;
    inline static std::string Text_label_tap_to_close;
    inline static std::string Text_label_wheel_lucky;
    inline static std::string Text_label_speed;
    inline static std::string Text_label_unlocked;
    inline static std::string Text_label_earning;
    inline static std::string Text_label_bonus_reward;
    inline static std::string Text_description_add_seconds;
    inline static std::string Text_description_speed_in;
    inline static std::string Text_label_speed_up;
    inline static std::string Text_label_shop;
    inline static std::string Text_label_item;
    inline static std::string Text_label_other;
    inline static std::string Text_label_exchange;
    inline static std::string Text_label_currency_exchange;
    inline static std::string Text_label_min;
    inline static std::string Text_label_max;
    inline static std::string Text_label_diamond_shop;
    inline static std::string Text_label_owned;
    inline static std::string Text_description_mission_merge;
    inline static std::string Text_description_mission_get_bonus;
    inline static std::string Text_description_mission_upgrade_item;
    inline static std::string Text_description_mission_buy_item;
    inline static std::string Text_description_mission_own_item;
    inline static std::string Text_description_mission_not_complete;
    inline static std::string Text_description_not_enough_diamonds;
    inline static std::string Text_description_not_enough_cash;
    inline static std::string Text_description_not_enough_coca;
    inline static std::string Text_description_locked;
    inline static std::string Text_completed_mission;
    inline static std::string Text_daily_quest_will_back;
    inline static std::string Text_out_of_mission;
    inline static std::string Text_label_daily_quest;
    inline static std::string Text_label_normal_quest;
    inline static std::string Text_description_revenue_from_ads;
    inline static std::string Text_description_revenue_from_diamonds;
    inline static std::string Text_description_get_revenue_for_times;
    inline static std::string Text_description_will_available_in;
    inline static std::string Text_description_thank_you;
    inline static std::string Text_label_back;
    inline static std::string Text_label_claim;
    inline static std::string Text_label_buy;
    inline static std::string Text_description_reach_level;
    inline static std::string Text_description_rate_me;
    inline static std::string Text_description_require_level;
    inline static std::string Text_description_tap_to_open;
    inline static std::string Text_description_tap_open_chest;
    inline static std::string Text_label_follow;
    inline static std::string Text_label_share;
    inline static std::string Text_label_rate_now;
    inline static std::string Text_label_update_now;
    inline static std::string Text_label_your_income;
    inline static std::string Text_label_upgrade;
    inline static std::string Text_label_invite_friends;
    inline static std::string Text_label_handful_of_coins;
    inline static std::string Text_label_level_up;
    inline static std::string Text_label_pile_of_coins;
    inline static std::string Text_label_next_in;
    inline static std::string Text_description_more_come_soon;
    inline static std::string Text_description_connect_facebook_failed;
    inline static std::string Text_description_failed_to_sync_cloud;
    inline static std::string Text_description_follow_on_twitter;
    inline static std::string Text_description_increase_exp;
    inline static std::string Text_description_here_your_reward;
    inline static std::string Text_description_invite_friend_get_profit_boost;
    inline static std::string Text_description_mission_like_facebook;
    inline static std::string Text_label_level_up_upgrade;
    inline static std::string Text_label_maxed;
    inline static std::string Text_label_statistics;
    inline static std::string Text_label_event_end_in;
    inline static std::string Text_label_give_us_five_stars;
    inline static std::string Text_label_discount_value;
    inline static std::string Text_label_daily_event_available;
    inline static std::string Text_label_discount;
    inline static std::string Text_label_profit_speed;
    inline static std::string Text_label_sale_off;
    inline static std::string Text_label_notification;
    inline static std::string Text_label_later;
    inline static std::string Text_label_let_spin;
    inline static std::string Text_description_you_are_claimed;
    inline static std::string Text_description_we_are_collected;
    inline static std::string Text_descriptuon_profit_speed_x;
    inline static std::string Text_label_booster;
    inline static std::string Text_label_battery_saver;
    inline static std::string Text_label_come_back_later_for_spin;
    inline static std::string Text_label_completed;
    inline static std::string Text_description_spin_more_and_win;
    inline static std::string Text_description_ufo_gift;
    inline static std::string Text_description_time_jump;
    inline static std::string Text_description_follow_and_talk_us;
    inline static std::string Text_label_spin_and_win;
    inline static std::string Text_label_watch_to_spin;
    inline static std::string Text_label_watch_now;
    inline static std::string Text_description_lv;
    inline static std::string Text_label_yeah;
    inline static std::string Text_description_time_jump_1_day;
    inline static std::string Text_description_time_jump_14_day;
    inline static std::string Text_description_time_jump_30_day;
    inline static std::string Text_description_time_jump_7_day;
    inline static std::string Text_label_get;
    inline static std::string Text_label_gimme_that;
    inline static std::string Text_label_get_x_profit;
    inline static std::string Text_description_watch_to_get_free;
    inline static std::string Text_description_equip_discount_buy;
    inline static std::string Text_description_equip_discount_upgrade;
    inline static std::string Text_description_equip_earning;
    inline static std::string Text_description_mission_tap_item;
    inline static std::string Text_description_mission_tap_box;
    inline static std::string Text_label_rate_me;
    inline static std::string Text_description_update_ios;
    inline static std::string Text_description_update_android;
    inline static std::string Text_description_reward_needs_whole_video;
    inline static std::string Text_description_more_cash_full;
    inline static std::string Text_description_link_failed;
    // The account pages, the invitation panel and the cash-out.
    inline static std::string Text_description_network_error;
    inline static std::string Text_description_open_error;
    inline static std::string Text_description_copy_successful;
    inline static std::string Text_description_invalid_format;
    inline static std::string Text_description_get_successful;
    inline static std::string Text_description_not_sufficient_gem;
    inline static std::string Text_description_email_invalid;
    inline static std::string Text_description_phone_null;
    inline static std::string Text_description_redeem_submitted;
    inline static std::string Text_label_redeem_cash;
    inline static std::string Text_description_invite_text;
    inline static std::string Text_label_code_hint;
    inline static std::string Text_label_email_hint;
    inline static std::string Text_label_phone_hint;
    inline static std::string Text_description_invite_share;
    inline static std::string Text_description_invite_share_copied;

    // Entry i is the text of "Text_label_item_name_{i + 1}".
    inline static std::array<std::string, kItemNameCount> Text_label_item_name;
    // Entry i is the text of "Text_title_notification_{i + 1}" / "Text_description_notification_{i + 1}".
    inline static std::vector<std::string> Text_title_notification;
    inline static std::vector<std::string> Text_description_notification;

private:
    static std::string GetRandomEntry(const std::vector<std::string>& entries);
    void FillNumbered(std::vector<std::string>& entries, const char* keyPrefix, int size);

    int changeToken_ = 0;  // change-event subscription, 0 when none
};
