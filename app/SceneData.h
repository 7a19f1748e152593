#pragma once
// Designer values of the game scene and every data asset it is built from. Load()
// reads data/ once and checks what the controllers take for granted (a path of at
// least two points, a board of at least 2 x 2, icons for every car level ...); a
// broken file throws engine::DataError naming the file and the field, before any
// scene object exists. Tests edit a loaded copy to build a scene from test values.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/BoxData.h"
#include "board/ItemNodeGroupData.h"
#include "board/ItemNodeImage.h"
#include "board/LevelData.h"
#include "board/NumberIcon.h"
#include "board/RandomReward.h"
#include "engine/data/DataLoader.h"
#include "engagement/BonusData.h"
#include "engagement/MissionData.h"
#include "engagement/UIMessageManager.h"
#include "engagement/WheelLuckyData.h"
#include "online/RedeemManagerData.h"
#include "engine/math/Vector3.h"
#include "frame/CurrencyImage.h"
#include "frame/RewardIcon.h"
#include "income/BoostData.h"
#include "income/EquipmentData.h"
#include "income/OfflineData.h"
#include "progression/DiamondsData.h"
#include "progression/DollarBonus.h"
#include "progression/ItemDiamondPrices.h"
#include "progression/ItemShopDetail.h"
#include "progression/RewardLevelup.h"
#include "progression/ShopViews.h"
#include "state/Unit.h"
#include "ui/LanguageIcon.h"
#include "ui/Layout.h"
#include "ui/SoundRegister.h"

namespace carmerge {

// One pool of the scene: how many copies its register makes at start.
struct ScenePool {
    std::int32_t poolId = 0;  // a PoolEnums::PoolId value
    int quantity = 0;
    bool isExpand = true;     // may make more copies when it runs dry
};

// data/scene.json: positions in world units, the camera looking at (0, 0).
struct SceneLayout {
    float orthographicSize = 8;  // half the visible height
    int screenWidth = 540, screenHeight = 960;

    engine::Vector3 boardPosition;  // centre of the grid
    int _MaxColumn = 4, _MaxRow = 5;
    float _WidthOffset = 1.6f, _HeightOffset = 1.4f, _DistanceOffset = 0.15f;

    engine::Vector3 trashPosition;
    engine::Vector2 trashSize{1, 1};  // sprite size at scale 1

    engine::Vector3 trackPosition;  // centre of the globe and of the drop area
    float Width_Earth = 7, Height_Earth = 5;
    int _StartIndexPoint = 0;
    std::vector<engine::Vector3> pathPoints;  // local to the globe, a closed loop
    engine::Vector3 endLine;                  // local to the globe
    engine::Vector3 planetPosition, moonPosition;
    engine::Vector3 counterPosition;          // text of the running-car counter

    engine::Vector3 hudCoins, hudDiamonds, hudExp, hudGems;  // fly-in targets

    bool IsAutoTutorials = false;    // idle hints after a stretch without touches
    float _TimeForRecallBack = 20;   // seconds without touches before a hint

    std::vector<ScenePool> pools;

    // The first row of that pool, or null.
    const ScenePool* FindPool(std::int32_t poolId) const;

    static SceneLayout LoadFile(const std::filesystem::path& file);
    static SceneLayout Parse(const nlohmann::json& document, const engine::DataContext& at);
};

struct SceneData {
    SceneLayout layout;
    ItemNodeGroupData catalogue;
    LevelData levels;
    EquipmentGroupData equipment;
    EquipmentData multiReward;
    ItemNodeImage boardIcons, movingIcons, idleIcons;
    NumberIcon numberIcon;
    CurrencyImage currencyImage;
    RewardIcon rewardIcon;
    Unit units;
    std::optional<RandomReward> randomReward, randomTouchBox;  // data/rewards.json, when shipped
    std::optional<Layout> hud;                         // data/layouts/hud.json, when shipped
    std::optional<BoxData> boxes;                      // data/boxes.json, when shipped
    std::optional<ItemShopDetail> shopDetail;          // data/shop.json, when shipped
    std::optional<ItemDiamondPrices> diamondPrices;
    std::optional<ShopLayouts> shopLayout;             // data/layouts/shop_*.json, when shipped
    std::optional<RewardLevelup> rewardLevelup;        // data/levelup.json, when shipped
    std::optional<DollarBonus> dollarLevelUp, dollarUnlock;
    std::optional<Layout> levelUpLayout, unlockLayout;  // data/layouts/level_up.json, unlock.json
    std::optional<Layout> freeCarLayout;               // data/layouts/free_car.json
    std::optional<Layout> moreCashLayout;              // data/layouts/more_cash.json
    std::optional<Layout> toastLayout;                 // data/layouts/toast.json
    std::optional<Layout> openingAdLayout;             // data/layouts/opening_ad.json
    std::optional<Layout> loadingLayout;               // data/layouts/loading.json
    std::optional<MessageLayouts> messageLayouts;      // toast.json and data/layouts/message_*.json
    std::optional<Layout> speedUpLayout;               // data/layouts/speed_up.json
    std::optional<BoostData> boosts;                   // data/boosts.json
    std::optional<Layout> boostLayout, boostRowLayout;  // data/layouts/boost.json, boost_row.json
    std::optional<OfflineData> offline;                // data/offline.json, when shipped
    std::optional<Layout> offlineLayout;               // data/layouts/offline.json
    std::optional<DiamondsData> diamonds;              // data/diamonds.json, when shipped
    std::optional<Layout> diamondShopLayout, cocaExchangeLayout;  // data/layouts/diamond_shop.json, coca_exchange.json
    std::optional<Layout> tutorialLayout;              // data/layouts/tutorial.json
    std::optional<Layout> settingsLayout;              // data/layouts/settings.json
    std::optional<Layout> languageLayout, languageRowLayout;  // data/layouts/language.json, language_row.json
    std::optional<LanguageIcon> languageIcon;          // data/lang/flags.json, when shipped
    std::optional<MissionTable> missions;              // data/missions.json, when shipped
    std::optional<Layout> missionsLayout, missionRowLayout;  // data/layouts/missions.json, mission_row.json
    std::optional<BonusData> bonus;                    // data/bonus.json, when shipped
    std::optional<Layout> bonusLayout;                 // data/layouts/bonus.json
    std::optional<WheelLuckyData> wheel;               // data/wheel.json, when shipped
    std::optional<Layout> wheelLayout;                 // data/layouts/wheel.json
    std::optional<Layout> inviteLayout;                // data/layouts/invite.json
    std::optional<RedeemManagerData> redeem;           // data/redeem.json, when shipped
    std::optional<Layout> redeemLayout, redeemRowLayout;  // data/layouts/redeem.json, redeem_row.json
    std::optional<Layout> gemLayout;                   // data/layouts/gem.json
    std::vector<SoundProperties> sounds;  // data/sound/register.json, when shipped
    std::vector<MusicProperties> music;

    // Every shipped layout of the scenes' panels and widgets (HUD, shop, level-up,
    // unlock, free car, more cash, toast, the message layer, opening screen, loading
    // screen, speed-up, boosts and their rows, welcome back, diamond shop, coca
    // exchange, tutorial, settings, language panel and its rows, missions and their
    // rows, bonus offer, lucky wheel, invitation, cash-out and its rows), each file once, in no particular order.
    std::vector<const Layout*> PanelLayouts() const;

    // Reads every file under the data root and checks them one by one, then together.
    static SceneData Load();
    // The checks across files (levels against the board size, icons against the
    // catalogue, discounts below 100 %); throws engine::DataError.
    void Validate() const;
};

// Pool ids by name as data/scene.json writes them ("BaseItemGrid"); -1 for none.
std::int32_t PoolIdFromName(const std::string& name);

}  // namespace carmerge
