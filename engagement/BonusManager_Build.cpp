// The bonus panel's scene objects, built from its layout (data/layouts/bonus.json): a
// dimmed backdrop that swallows taps, the board with its title, the currency picture and
// the amount offered, the caption, the watch button and the close button. The drifting
// item is a world object built from data/bonus.json: the ship with the offer's picture
// and a currency badge, moved by FxMoving between the two ends of its path.
#include "board/FxMoving.h"
#include "engagement/BonusManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"LabelTitle", Kind::Text},
    {"LabelValue", Kind::Text},
    {"LabelDescription", Kind::Text},
    {"IconCurrency", Kind::Picture},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"WatchAds"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

engine::SpriteRenderer* MakePicture(const char* name, engine::Transform* parent, const BonusItemPicture& picture,
                                    int sortingOrder) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->transform()->SetLocalPosition(picture.position);
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    renderer->size = picture.size;
    renderer->sortingOrder = sortingOrder;
    return renderer;
}

}  // namespace

const LayoutSchema& BonusManager::Schema() { return kSchema; }

BonusManager* BonusManager::Build(engine::Transform* canvas, const Layout& layout, const BonusData* data) {
    engine::GameObject* root = engine::GameObject::Create("BonusManager", canvas);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("BonusPanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* manager = root->AddComponent<BonusManager>();
    manager->transform_hub_reward = shown;
    manager->label_bonus_reward = built.Widget<engine::Text>("LabelTitle");
    manager->label_value_get = built.Widget<engine::Text>("LabelValue");
    manager->description_watch_ads = built.Widget<engine::Text>("LabelDescription");
    manager->icon_currency_ui = built.Widget<engine::SpriteRenderer>("IconCurrency");
    manager->button_watch_ads = built.Bound("WatchAds");
    manager->button_close = built.Bound("Close");
    manager->_CurrencyData = data;
    if (!data) return manager;

    const BonusItemLayout& look = data->item;
    manager->width_bonus_currency = look.width_bonus_currency;
    manager->height_bonus_currency = look.height_bonus_currency;
    // Unseen until the appear routine first shows it.
    engine::GameObject* item = engine::GameObject::Create("BonusCurrency", nullptr, false);
    item->transform()->SetLocalPosition(look.driftStart);
    item->transform()->SetLocalScale({0, 0, 0});
    auto* ship = item->AddComponent<engine::SpriteRenderer>();
    ship->sprite = look.sprite;
    ship->size = look.size;
    ship->sortingOrder = look.sortingOrder;
    manager->icon_reward = MakePicture("IconReward", item->transform(), look.rewardIcon, look.sortingOrder + 1);
    manager->icon_currency = MakePicture("IconCurrency", item->transform(), look.currencyIcon, look.sortingOrder + 2);

    auto* drift = item->AddComponent<FxMoving>();
    drift->_PositionStart = look.driftStart;
    drift->_PositionEnd = look.driftEnd;
    drift->_OffsetRandomUp = {0, look.driftUp, 0};
    drift->_OffsetRandomDown = {0, look.driftDown, 0};
    // Enabled once its path is set: the drift starts at one of its ends.
    item->SetActive(true);
    manager->fx_moving_bonus = drift;
    manager->transform_bonus_coins = item;
    return manager;
}
