#include "app/GameScene.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ads/AdsManager.h"
#include "ads/AnalyticsManager.h"
#include "board/BoxBehaviour.h"
#include "board/FXCoin.h"
#include "board/FreeCarManager.h"
#include "board/FxLevelUp.h"
#include "board/GameActionManager.h"
#include "board/GameIdleAction.h"
#include "board/GameManager.h"
#include "board/Gem.h"
#include "board/GemFx.h"
#include "board/NodeGridComponent.h"
#include "engagement/BonusManager.h"
#include "engagement/MissionEventDispatcher.h"
#include "engagement/MissionItems.h"
#include "engagement/MissionManager.h"
#include "engagement/MoreCashManager.h"
#include "engagement/TutorialManager.h"
#include "engagement/UIMissionManager.h"
#include "engagement/UIMessageManager.h"
#include "engagement/UIMoreCashHub.h"
#include "engagement/WheelLuckyManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionEventDispatcher.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "frame/PoolComponent.h"
#include "frame/PoolEnums.h"
#include "frame/PoolManager.h"
#include "frame/PoolRegister.h"
#include "income/BasePlaneComponent.h"
#include "income/BasePlaneMoving.h"
#include "income/BoostManager.h"
#include "income/BoostProperty.h"
#include "income/EarningManager.h"
#include "income/GameMovingManager.h"
#include "income/SpeedUpManager.h"
#include "income/UISpeedUpHub.h"
#include "income/OfflineManager.h"
#include "online/InviteManager.h"
#include "online/RedeemManager.h"
#include "online/RemoteServicesManager.h"
#include "online/ShowExchange.h"
#include "progression/CocaManager.h"
#include "progression/DiamondManager.h"
#include "progression/LevelPlayerManager.h"
#include "progression/ShopManager.h"
#include "progression/ShopViews.h"
#include "progression/UnlockManager.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SettingManager.h"
#include "ui/UIGameManager.h"
#include "ui/UILanguageManager.h"
#include "ui/SoundManager.h"
#include "ui/SoundRegister.h"
#include "ui/ToastView.h"

namespace carmerge {

namespace {

using engine::GameObject;
using engine::Vector3;
using PoolEnums::PoolId;

constexpr float kEffectSeconds = 1.0f;  // a burst gives itself back after this long

GameObject* MakeSprite(std::string name, engine::Transform* parent, Vector3 localPosition,
                       std::string art, engine::Vector2 size, int sortingOrder) {
    GameObject* object = GameObject::Create(std::move(name), parent);
    object->transform()->SetLocalPosition(localPosition);
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    renderer->sprite.name = std::move(art);
    renderer->size = size;
    renderer->sortingOrder = sortingOrder;
    return object;
}

std::string EffectArt(std::int32_t poolId) {
    switch (static_cast<PoolId>(poolId)) {
        case PoolId::FxItem_Coins: return "fx/coin";
        case PoolId::FxItem_Diamond: return "fx/diamond";
        case PoolId::FxStarExp: return "fx/star";
        default: return "fx/burst";
    }
}

// Flying pieces are given back by the flight that moves them; bursts return by themselves.
bool ReturnsByItself(std::int32_t poolId) {
    switch (static_cast<PoolId>(poolId)) {
        case PoolId::FxItem_Coins:
        case PoolId::FxItem_Diamond:
        case PoolId::FxStarExp: return false;
        default: return true;
    }
}

PoolTemplate PlainEffectTemplate(std::int32_t poolId) {
    return [poolId](engine::Transform* parent) {
        GameObject* object = GameObject::Create("Fx-" + PoolEnums::GetPoolKey(poolId), parent, false);
        auto* renderer = object->AddComponent<engine::SpriteRenderer>();
        renderer->sprite.name = EffectArt(poolId);
        renderer->size = {0.6f, 0.6f};
        renderer->sortingOrder = 40;
        auto* particles = object->AddComponent<engine::ParticleEffect>();
        particles->duration = kEffectSeconds;
        if (ReturnsByItself(poolId)) object->AddComponent<PoolComponent>(poolId, kEffectSeconds);
        return object;
    };
}

void BuildCamera(const SceneLayout& layout) {
    engine::World::Current().SetScreenSize(layout.screenWidth, layout.screenHeight);
    GameObject* object = GameObject::Create(std::string(GameScene::kCameraName));
    object->transform()->SetPosition({0, 0, -10});
    auto* camera = object->AddComponent<engine::Camera>();
    camera->orthographicSize = layout.orthographicSize;
}

// The bus normally lives on the persistent holder of the first scene; a game scene
// started on its own (tests, the headless run) brings one.
void BuildActionBus() {
    if (ActionEventDispatcher::InstanceAwake()) return;
    GameObject::Create("[ActionEventDispatcher]")->AddComponent<ActionEventDispatcher>();
}

// The mission bus comes first: the board and the shop post to it from their first frame.
void BuildMissionBus() {
    if (MissionEventDispatcher::InstanceAwake()) return;
    GameObject::Create("[MissionEventDispatcher]")->AddComponent<MissionEventDispatcher>();
}

void BuildGameData(const SceneData& data) {
    GameObject* object = GameObject::Create("GameData");
    auto* gameData = object->AddComponent<GameData>();
    gameData->ItemDataGroup = data.catalogue;
    gameData->ItemNodeImage = data.boardIcons;
    gameData->ItemMoving = data.movingIcons;
    gameData->ItemNodeIdleImage = data.idleIcons;
    gameData->EquipmentData = data.equipment;
    gameData->MultiRewardData = data.multiReward;
    gameData->NumberIcon = data.numberIcon;
    gameData->CurrencyIcon = data.currencyImage;
}

// Its start-up runs in Awake and reads the designer fields, so they are set while the
// object is still inactive.
void BuildApplicationManager(const SceneData& data) {
    GameObject* object = GameObject::Create("ApplicationManager", nullptr, false);
    auto* manager = object->AddComponent<ApplicationManager>();
    manager->_LevelData = data.levels;
    manager->_ItemNodeGroupData = data.catalogue;
    manager->_Unit = data.units;
    manager->_RewardIcon = data.rewardIcon;
    if (data.randomReward) manager->_RandomReward = *data.randomReward;
    if (data.randomTouchBox) manager->_RandomTouchBox = *data.randomTouchBox;
    object->SetActive(true);
}

// The sound manager outlives scenes in the full game; a game scene started on its own
// brings one, and its register adds the clips of data/sound/register.json.
void BuildSound(const SceneData& data) {
    if (!SoundManager::InstanceAwake()) GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    GameObject* object = GameObject::Create("SoundRegister", nullptr, false);
    auto* clips = object->AddComponent<SoundRegister>();
    clips->soundItems = data.sounds;
    clips->musicItems = data.music;
    clips->IsAutomaticClear = true;
    object->SetActive(true);
}

// The ad placements outlive scene changes; one that came from an earlier scene keeps
// its place and this copy destroys itself.
// Lives for the run (its update check is once per run); a later game scene finds it.
void BuildRemoteServices() {
    if (RemoteServicesManager::InstanceAwake()) return;
    GameObject* object = GameObject::Create("RemoteServicesManager", nullptr, false);
    object->AddComponent<RemoteServicesManager>()->_IsPersistent = true;
    object->SetActive(true);
}

void BuildAds() { GameObject::Create("AdsManager")->AddComponent<AdsManager>(); }

void BuildPools(const SceneData& data) {
    GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    std::vector<PoolData> rows;
    for (const ScenePool& pool : data.layout.pools) {
        PoolData row;
        row.poolID = pool.poolId;
        row.prefab = GameScene::TemplateFor(pool.poolId, data);
        row.quantity = pool.quantity;
        row.IsExpand = pool.isExpand;
        rows.push_back(std::move(row));
    }
    GameObject::Create(std::string(GameScene::kPoolsName))->AddComponent<PoolRegister>(std::move(rows));
}

struct TrackObjects {
    GameObject* earth = nullptr;
    GameObject* endLine = nullptr;
    GameObject* planet = nullptr;
    GameObject* moon = nullptr;
    std::vector<GameObject*> pathPoints;
    GameObject* counter = nullptr;
};

TrackObjects BuildTrackObjects(const SceneLayout& layout, bool withCounter) {
    TrackObjects track;
    track.planet = MakeSprite("Planet", nullptr, layout.planetPosition, "track/planet", {1.3f, 1.3f}, 0);
    track.moon = MakeSprite("Moon", nullptr, layout.moonPosition, "track/moon", {0.7f, 0.7f}, 0);
    float diameter = 0;
    for (const Vector3& p : layout.pathPoints) diameter = std::max(diameter, 2 * p.Magnitude());
    track.earth = MakeSprite(std::string(GameScene::kEarthName), nullptr, layout.trackPosition, "track/globe",
                             {diameter * 0.8f, diameter * 0.8f}, 1);
    // The road picture's centre line runs at 80 % of its half width: the loop then
    // sits on the middle of the road.
    MakeSprite("Road", track.earth->transform(), {}, "track/road", {diameter / 0.8f, diameter / 0.8f}, 2);
    for (std::size_t i = 0; i < layout.pathPoints.size(); ++i) {
        GameObject* point = GameObject::Create("PathPoint-" + std::to_string(i), track.earth->transform());
        point->transform()->SetLocalPosition(layout.pathPoints[i]);
        track.pathPoints.push_back(point);
    }
    track.endLine = MakeSprite(std::string(GameScene::kEndLineName), track.earth->transform(), layout.endLine,
                               "track/finish_line", {0.3f, 0.9f}, 3);
    auto* burst = track.endLine->AddComponent<engine::ParticleEffect>();
    burst->duration = 0.6f;

    // The HUD brings its own counter; without one the track shows it.
    if (withCounter) {
        track.counter = GameObject::Create(std::string(GameScene::kCounterName));
        track.counter->transform()->SetLocalPosition(layout.counterPosition);
        auto* text = track.counter->AddComponent<engine::Text>();
        text->fontSize = 0.45f;
        text->sortingOrder = 30;
    }
    return track;
}

// The earning sums, the reward flights and the idle schedule; the gem shower flies to
// the account's gem counter, where its object stands.
void BuildEarnings(const SceneLayout& layout) {
    GameObject::Create("EarningManager")->AddComponent<EarningManager>();
    auto* actions = GameObject::Create("GameActionManager")->AddComponent<GameActionManager>();
    actions->_PositionHubCoins = layout.hudCoins;
    actions->_PositionHubDiamonds = layout.hudDiamonds;
    GameObject::Create("GameIdleAction")->AddComponent<GameIdleAction>();
    GameObject* gems = GameObject::Create("GemFx");
    gems->transform()->SetPosition(layout.hudGems);
    gems->AddComponent<GemFx>();
}

void BuildTrack(const SceneLayout& layout, const TrackObjects& objects) {
    auto* track = GameObject::Create(std::string(GameScene::kTrackName))->AddComponent<GameMovingManager>();
    for (GameObject* point : objects.pathPoints) track->_TransformsPathMoving.emplace_back(point);
    track->_StartIndexPoint = layout._StartIndexPoint;
    track->transform_earth = objects.earth;
    track->transform_planet = objects.planet;
    track->transform_moon = objects.moon;
}

void BuildBoard(const SceneData& data, const TrackObjects& track) {
    const SceneLayout& layout = data.layout;
    GameObject* object = GameObject::Create(std::string(GameScene::kBoardName));
    GameObject* centre = GameObject::Create(std::string(GameScene::kGridCentreName), object->transform());
    centre->transform()->SetPosition(layout.boardPosition);

    GameObject* trash = MakeSprite(std::string(GameScene::kTrashName), object->transform(), layout.trashPosition,
                                   "board/trash", layout.trashSize, 20);
    auto* trashAnimation = trash->AddComponent<engine::ClipAnimation>();
    trashAnimation->clip = "trash_open";

    auto* board = object->AddComponent<GameManager>();
    engine::Vector2 cellSize{layout._WidthOffset, layout._HeightOffset};
    board->_TransformNode = [cellSize](engine::Transform* parent) {
        return NodeGridComponent::CreateTemplate(parent, cellSize);
    };
    board->_TransformStartPosition = centre;
    board->_MaxRow = layout._MaxRow;
    board->_MaxColumn = layout._MaxColumn;
    board->_DistanceOffset = layout._DistanceOffset;
    board->_WidthOffset = layout._WidthOffset;
    board->_HeightOffset = layout._HeightOffset;
    board->_ItemNodeGroupData = &GameData::Instance()->ItemDataGroup;
    board->_LevelData = &ApplicationManager::Instance()->_LevelData;
    board->transform_earth = track.earth;
    board->Width_Earth = layout.Width_Earth;
    board->Height_Earth = layout.Height_Earth;
    board->_TransformEndLine = track.endLine;
    board->_FxExploseGold = track.endLine->GetComponent<engine::ParticleEffect>();
    if (track.counter) board->_TextBaseActive = track.counter->GetComponent<engine::Text>();
    board->transform_delete_house = trash->GetComponent<engine::SpriteRenderer>();
    board->animation_delete_house = trashAnimation;
    board->_PositionHubExp = layout.hudExp;
}

// The language texts of the alerts, the free-car offer and the shop (each when its data
// is shipped). A language controller that outlived the previous scene is kept.
void BuildShop(const SceneData& data) {
    if (!ApplicationLanguage::InstanceAwake()) GameObject::Create("Language")->AddComponent<ApplicationLanguage>();
    if (data.freeCarLayout) FreeCarManager::Build(nullptr, *data.freeCarLayout);
    if (!data.shopDetail || !data.diamondPrices) return;
    auto* shop = GameObject::Create("Shop")->AddComponent<ShopManager>();
    shop->_ItemShopDetail = &*data.shopDetail;
    shop->_ItemDiamondPrices = &*data.diamondPrices;
    // The visible panels; the shop's start-up reads the fields they set.
    if (data.shopLayout) ShopViews::Build(*shop, *data.shopLayout);
}

// The HUD, over everything else: its counters become the board's running-car counter
// and the targets of the coin, diamond and experience fly-ins.
void BuildHud(const SceneData& data, GameObject* canvas) {
    if (!data.hud) return;
    UIGameManager* hud = UIGameManager::Build(canvas->transform(), *data.hud);
    if (!hud) return;
    if (GameManager* board = GameManager::Instance()) {
        if (hud->_TextBaseActive) board->_TextBaseActive = hud->_TextBaseActive;
        board->_PositionHubExp = hud->GetPositionHubExp();
    }
    if (GameActionManager* actions = GameActionManager::Instance()) {
        actions->_PositionHubCoins = hud->GetPositionHubCoins();
        actions->_PositionHubDiamonds = hud->GetPositionHubDiamonds();
    }
}

// The level-up and unlock panels (hidden until a level-up or a new car level), over
// the HUD on the same canvas.
void BuildLevelPanels(const SceneData& data, GameObject* canvas) {
    if (!data.rewardLevelup || !data.dollarLevelUp || !data.dollarUnlock) return;
    if (data.levelUpLayout)
        LevelPlayerManager::Build(canvas->transform(), *data.levelUpLayout, &*data.rewardLevelup, &*data.dollarLevelUp);
    if (data.unlockLayout)
        UnlockManager::Build(canvas->transform(), *data.unlockLayout, data.shopDetail ? &*data.shopDetail : nullptr,
                             &*data.dollarUnlock);
}

// The speed-up dialog with its indicator on the HUD's speed-up button, and the boost
// panel with its time jumps; each when its layout is shipped.
void BuildSpeedUpAndBoosts(const SceneData& data, GameObject* canvas) {
    if (data.speedUpLayout) {
        SpeedUpManager::Build(canvas->transform(), *data.speedUpLayout);
        if (UIGameManager* hud = UIGameManager::Instance()) UISpeedUpHub::Attach(hud->transform_speed_up_button.get());
    }
    if (data.boostLayout && data.boosts) BoostManager::Build(canvas->transform(), *data.boostLayout, &*data.boosts);
}

// The more-cash panel (hidden until the HUD's button opens it) and the HUD's time
// label under that button; the controller comes first, so the label finds it.
void BuildMoreCash(const SceneData& data, GameObject* canvas) {
    if (!data.moreCashLayout) return;
    MoreCashManager::Build(canvas->transform(), *data.moreCashLayout);
    if (UIGameManager* hud = UIGameManager::Instance()) UIMoreCashHub::Attach(hud->gameObject());
}

// The mission counters and the missions panel (hidden until the HUD's button opens it).
void BuildMissions(const SceneData& data, GameObject* canvas) {
    if (!data.missions) return;
    MissionManager::Build(*data.missions);
    if (data.missionsLayout) UIMissionManager::Build(canvas->transform(), *data.missionsLayout);
}

// The welcome-back panel (hidden until the board offers the offline earnings).
void BuildOffline(const SceneData& data, GameObject* canvas) {
    if (!data.offline || !data.offlineLayout) return;
    OfflineManager::Build(canvas->transform(), *data.offlineLayout, &*data.offline);
}

// The diamond shop and the coca exchange (hidden until the HUD's counters open them).
void BuildCurrencies(const SceneData& data, GameObject* canvas) {
    if (!data.diamonds) return;
    if (data.diamondShopLayout) DiamondManager::Build(canvas->transform(), *data.diamondShopLayout, data.diamonds->FreeDiamonds);
    if (data.cocaExchangeLayout) CocaManager::Build(canvas->transform(), *data.cocaExchangeLayout, data.diamonds->CocaExchange);
}

// The settings panel and the language panel it opens (both hidden until the HUD's
// settings button), each when its layout is shipped.
void BuildSettings(const SceneData& data, GameObject* canvas) {
    const LanguageIcon* flags = data.languageIcon ? &*data.languageIcon : nullptr;
    if (data.settingsLayout) SettingManager::Build(canvas->transform(), *data.settingsLayout, flags);
    if (data.languageLayout && data.languageRowLayout)
        UILanguageManager::Build(canvas->transform(), *data.languageLayout, *data.languageRowLayout, flags);
}

// The drifting bonus item in the sky and its offer panel (hidden until a tap on the
// item opens it).
void BuildBonus(const SceneData& data, GameObject* canvas) {
    if (!data.bonus || !data.bonusLayout) return;
    BonusManager::Build(canvas->transform(), *data.bonusLayout, &*data.bonus);
}

// The lucky wheel's panel (hidden until the HUD's wheel button opens it).
void BuildWheelLucky(const SceneData& data, GameObject* canvas) {
    if (!data.wheel || !data.wheelLayout) return;
    WheelLuckyManager::Build(canvas->transform(), *data.wheelLayout, &*data.wheel);
}

GameObject* FindUnder(engine::Transform* node, const std::string& name) {
    if (node->gameObject()->name() == name) return node->gameObject();
    for (engine::Transform* child : node->children())
        if (GameObject* found = FindUnder(child, name)) return found;
    return nullptr;
}

// The account pages' cover and the invitation panel (hidden until the HUD's entrances or
// the settings' account button open them), and the gate on each of the HUD's account
// entrances.
void BuildInvite(const SceneData& data, GameObject* canvas) {
    if (data.inviteLayout) InviteManager::Build(canvas->transform(), *data.inviteLayout);
    UIGameManager* hud = UIGameManager::Instance();
    if (!hud || !data.hud) return;
    for (const LayoutElement& element : data.hud->elements) {
        if (element.click != "OpenInvition" && element.click != "OpenRedeem" && element.click != "OpenGoogle") continue;
        if (GameObject* entrance = FindUnder(hud->transform(), element.name))
            entrance->AddComponent<ShowExchange>()->icon = entrance;
    }
}

// The cash-out panel (hidden until the invitation panel opens it).
void BuildRedeem(const SceneData& data, GameObject* canvas) {
    if (!data.redeem || !data.redeemLayout || !data.redeemRowLayout) return;
    RedeemManager::Build(canvas->transform(), *data.redeemLayout, *data.redeemRowLayout, &*data.redeem);
}

// The account's gem balance beside the HUD's top bar.
void BuildGem(const SceneData& data, GameObject* canvas) {
    if (data.gemLayout) Gem::Build(canvas->transform(), *data.gemLayout);
}

// The message layer over every panel; it also shows the platform's toasts, so a scene
// with it needs no plain toast drawer.
void BuildMessages(const SceneData& data, GameObject* canvas) {
    if (data.messageLayouts)
        UIMessageManager::Build(canvas->transform(), *data.messageLayouts);
    else if (data.toastLayout)
        ToastView::Build(canvas->transform(), *data.toastLayout);
}

// The tutorial's hand and message layer, over the HUD and the panels the hand points
// into; with its idle-hint values from data/scene.json.
void BuildTutorial(const SceneData& data, GameObject* canvas) {
    if (!data.tutorialLayout) return;
    TutorialManager* tutorial = TutorialManager::Build(canvas->transform(), *data.tutorialLayout);
    tutorial->IsAutoTutorials = data.layout.IsAutoTutorials;
    tutorial->_TimeForRecallBack = data.layout._TimeForRecallBack;
    tutorial->gameObject()->SetActive(true);
}

}  // namespace

PoolTemplate GameScene::TemplateFor(std::int32_t poolId, const SceneData& data) {
    switch (static_cast<PoolId>(poolId)) {
        case PoolId::BaseItemGrid: return [](engine::Transform* parent) { return BasePlaneComponent::CreateTemplate(parent); };
        case PoolId::BaseItemMoving: return [](engine::Transform* parent) { return BasePlaneMoving::CreateTemplate(parent); };
        case PoolId::BaseItemBox: {
            // The builder's data outlives the scene's pools, so its pictures may be shared.
            if (!data.boxes) return {};
            const BoxData* pictures = &*data.boxes;
            return [pictures](engine::Transform* parent) { return BoxBehaviour::CreateTemplate(parent, *pictures); };
        }
        case PoolId::InteractEquipmentView: {
            if (data.shopLayout) {
                const ShopLayouts* layout = &*data.shopLayout;
                return [layout](engine::Transform* parent) { return ShopViews::CreateEquipmentRow(parent, *layout); };
            }
            // A bare row: the shop adds its equipment view when it takes one.
            return [](engine::Transform* parent) { return GameObject::Create("EquipmentRow", parent, false); };
        }
        case PoolId::InteractBoostView: {
            if (data.boostRowLayout) {
                const Layout* layout = &*data.boostRowLayout;
                return [layout](engine::Transform* parent) { return BoostProperty::CreateRow(parent, *layout); };
            }
            // A bare row: its texts and button are skipped.
            return [](engine::Transform* parent) {
                GameObject* row = GameObject::Create("BoostRow", parent, false);
                row->AddComponent<BoostProperty>();
                return row;
            };
        }
        case PoolId::Mission_Layout: {
            if (data.missionRowLayout) {
                const Layout* layout = &*data.missionRowLayout;
                return [layout](engine::Transform* parent) { return MissionItems::CreateRow(parent, *layout); };
            }
            // A bare row: its widgets are skipped.
            return [](engine::Transform* parent) {
                GameObject* row = GameObject::Create("MissionRow", parent, false);
                row->AddComponent<MissionItems>();
                return row;
            };
        }
        case PoolId::FxRaiseGold:
        case PoolId::FxUIRaiseGold:
            return [poolId](engine::Transform* parent) {
                return FXCoin::CreateTemplate(parent, static_cast<PoolId>(poolId));
            };
        case PoolId::FxLevelUp:
        case PoolId::FxLevelUpItem:
            return [poolId](engine::Transform* parent) {
                return FxLevelUp::CreateTemplate(parent, static_cast<PoolId>(poolId));
            };
        default: return PlainEffectTemplate(poolId);
    }
}

void GameScene::Register(std::shared_ptr<const SceneData> data) {
    engine::SceneManager::RegisterScene(std::string(kSceneName), [data] { Build(*data); });
}

void GameScene::Build(const SceneData& data) {
    BuildCamera(data.layout);
    BuildActionBus();
    BuildMissionBus();
    if (!AnalyticsManager::InstanceAwake()) GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    BuildRemoteServices();
    BuildGameData(data);
    BuildApplicationManager(data);
    BuildSound(data);
    BuildAds();
    BuildPools(data);
    BuildEarnings(data.layout);
    TrackObjects track = BuildTrackObjects(data.layout, !data.hud);
    BuildTrack(data.layout, track);
    BuildBoard(data, track);
    BuildShop(data);
    GameObject* canvas = GameObject::Create("Hud");
    BuildHud(data, canvas);
    BuildLevelPanels(data, canvas);
    BuildSpeedUpAndBoosts(data, canvas);
    BuildMoreCash(data, canvas);
    BuildMissions(data, canvas);
    BuildOffline(data, canvas);
    BuildCurrencies(data, canvas);
    BuildTutorial(data, canvas);
    BuildSettings(data, canvas);
    BuildBonus(data, canvas);
    BuildWheelLucky(data, canvas);
    BuildInvite(data, canvas);
    BuildRedeem(data, canvas);
    BuildGem(data, canvas);
    BuildMessages(data, canvas);
}

}  // namespace carmerge
