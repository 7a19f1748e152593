#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/HudLayout.h"
#include "ui/TopSafeArea.h"
#include "ui/UIGameManager.h"

namespace {

using engine::GameObject;

constexpr int kHudSortingOrder = 60;  // above the board, the track and their effects

using Operation = void (UIGameManager::*)();

struct ButtonBinding {
    std::string_view name;
    Operation operation;
};

// The shop button opens the car panel: that is the tutorial's first target and where
// the shop badge points.
constexpr std::array<ButtonBinding, 16> kButtons = {{
    {"QuickBuy", &UIGameManager::InteractBuyItems},
    {"CocaBox", &UIGameManager::OpenTradeCoca},
    {"DiamondsBox", &UIGameManager::OpenDiamondsShop},
    {"Shop", &UIGameManager::OpenKittyShop},
    {"ShopAll", &UIGameManager::OpenShop},
    {"Upgrade", &UIGameManager::OpenUpgradeShop},
    {"SpeedUp", &UIGameManager::OpenSpeedUp},
    {"Wheel", &UIGameManager::OpenWheelLucky},
    {"Mission", &UIGameManager::OpenMission},
    {"Boost", &UIGameManager::InteractBoostShop},
    {"MoreCash", &UIGameManager::InteractMoreCash},
    {"Settings", &UIGameManager::OpenSettings},
    {"FoodShop", &UIGameManager::InteractFoodShop},
    {"Invite", &UIGameManager::OpenInvition},
    {"Redeem", &UIGameManager::OpenRedeem},
    {"Google", &UIGameManager::OpenGoogle},
}};

Operation OperationFor(std::string_view name) {
    for (const ButtonBinding& binding : kButtons)
        if (binding.name == name) return binding.operation;
    return nullptr;
}

engine::SpriteRenderer* AddPicture(GameObject* object, const HudElement& element, int order) {
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    renderer->sprite.name = element.sprite;
    renderer->size = element.size;
    renderer->sortingOrder = order;
    return renderer;
}

}  // namespace

UIGameManager* UIGameManager::Build(engine::Transform* canvas, const HudLayout& layout) {
    GameObject* bar = GameObject::Create(std::string(HudLayout::kTopBar), canvas);
    bar->transform()->SetLocalPosition(layout.topBarPosition);
    auto* barPicture = bar->AddComponent<engine::SpriteRenderer>();
    barPicture->sprite.name = layout.topBarSprite;
    barPicture->size = layout.topBarSize;
    barPicture->sortingOrder = kHudSortingOrder - 1;
    bar->AddComponent<TopSafeArea>()->_TransformArea = bar;

    auto* manager = GameObject::Create("UIGameManager", canvas)->AddComponent<UIGameManager>();
    engine::Ref<UIGameManager> owner = manager;

    struct Built {
        GameObject* object;
        int order;
    };
    std::map<std::string, Built, std::less<>> built;
    for (const HudElement& element : layout.elements) {
        engine::Transform* parent = canvas;
        int order = kHudSortingOrder;
        if (element.parent == HudLayout::kTopBar) {
            parent = bar->transform();
        } else if (auto found = built.find(element.parent); found != built.end()) {
            parent = found->second.object->transform();
            order = found->second.order + 1;
        }
        if (element.sortingOrder != 0) order = element.sortingOrder;
        GameObject* object = GameObject::Create(element.name, parent);
        object->transform()->SetLocalPosition(element.position);
        built.emplace(element.name, Built{object, order});

        switch (element.kind) {
            case HudKind::Panel:
            case HudKind::Decor:
            case HudKind::Mark: AddPicture(object, element, order); break;
            case HudKind::Button: {
                AddPicture(object, element, order);
                auto* button = object->AddComponent<engine::Button>();
                button->size = element.size;
                button->sortingOrder = order;
                if (Operation operation = OperationFor(element.name))
                    button->onClick = [owner, operation] {
                        if (UIGameManager* hud = owner.get()) (hud->*operation)();
                    };
                break;
            }
            case HudKind::Text: {
                auto* text = object->AddComponent<engine::Text>();
                text->fontSize = element.fontSize;
                text->sortingOrder = order;
                break;
            }
            case HudKind::Bar: {
                auto* image = object->AddComponent<engine::Image>();
                image->sprite.name = element.sprite;
                image->size = element.size;
                image->filled = true;
                image->fillAmount = 0;
                image->sortingOrder = order;
                break;
            }
            case HudKind::Effect: {
                auto* effect = object->AddComponent<engine::ParticleEffect>();
                effect->loop = true;
                break;
            }
        }
    }

    auto object = [&built](std::string_view name) -> GameObject* {
        auto found = built.find(name);
        return found == built.end() ? nullptr : found->second.object;
    };
    auto text = [&object](std::string_view name) -> engine::Text* {
        GameObject* o = object(name);
        return o ? o->GetComponent<engine::Text>() : nullptr;
    };
    auto effect = [&object](std::string_view name) -> engine::ParticleEffect* {
        GameObject* o = object(name);
        return o ? o->GetComponent<engine::ParticleEffect>() : nullptr;
    };
    manager->_TextCoins = text("Coins");
    manager->_TextCoca = text("Coca");
    manager->_TextDiamonds = text("Diamonds");
    manager->_TextLevel = text("Level");
    manager->_TextExp = text("Exp");
    manager->_TextProfitPerSec = text("ProfitPerSec");
    manager->_TextBaseActive = text("BaseActive");
    manager->item_price_buy = text("QuickBuyPrice");
    if (GameObject* expBar = object("ExpBar")) manager->_LevelProcess = expBar->GetComponent<engine::Image>();
    if (GameObject* icon = object("QuickBuyIcon")) manager->item_icon = icon->GetComponent<engine::SpriteRenderer>();
    manager->transform_box = object("QuickBuy");
    manager->transform_diamonds = object("DiamondsBox");
    manager->_TransformHubLevel = object("Level");
    manager->_TransformHubDiamonds = object("Diamonds");
    manager->_TransformHubCoca = object("Coca");
    manager->transform_shop_button = object("Shop");
    manager->transform_equipments_button = object("Upgrade");
    manager->transform_speed_up_button = object("SpeedUp");
    manager->transform_notice_shop = object("NoticeShop");
    manager->transform_notice_equipments = object("NoticeEquipments");
    manager->_FxMissionAura = object("MissionAura");
    manager->icon_new_mission = object("NewMission");
    manager->FxMultiCoins = effect("FxMultiCoins");
    manager->FxSpeedUp = effect("FxSpeedUp");
    manager->FxX5Coins = effect("FxX5Coins");
    if (GameObject* wheel = object("Wheel")) {
        manager->transform_icon_lucky_wheel = wheel;
        manager->animation_control_icon_lucky_wheel = wheel->AddComponent<engine::ClipAnimation>();
    }
    // Badges and hints wait hidden until their rule raises them.
    for (std::string_view hidden : {"NoticeShop", "NoticeEquipments", "MissionAura", "NewMission"})
        if (GameObject* o = object(hidden)) o->SetActive(false);
    return manager;
}
