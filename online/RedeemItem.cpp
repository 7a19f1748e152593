/*
 * Builds one list entry and passes its tier on when it is tapped. CreateRow makes the entry and
 * wires its button, but init has to supply the tier and the open action; until then getMoney finds
 * no action and does nothing.
 */
#include "online/RedeemItem.h"

#include "engine/core/GameObject.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

// CreateRow looks the widgets up by these names, so a rename has to be made in both places and in
// the layout.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"Image", Kind::Button}, {"money", Kind::Text},          {"ticket", Kind::Text},
    {"SpriteCash", Kind::Picture}, {"SpriteCard", Kind::Picture},
};
constexpr LayoutSchema::Operation kOperations[] = {{"GetMoney"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

// The two picture widgets serve as holders of their sprites. A missing one gives an empty sprite.
engine::Sprite SpriteOf(const BuiltLayout& built, std::string_view name) {
    const auto* picture = built.Widget<engine::SpriteRenderer>(name);
    return picture ? picture->sprite : engine::Sprite{};
}

}  // namespace

const LayoutSchema& RedeemItem::Schema() { return kSchema; }

engine::GameObject* RedeemItem::CreateRow(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("RedeemItem", parent, false);
    BuiltLayout built(layout, root);
    auto* item = root->AddComponent<RedeemItem>();
    item->cash = SpriteOf(built, "SpriteCash");
    item->card = SpriteOf(built, "SpriteCard");
    item->image = built.Widget<engine::SpriteRenderer>("Image");
    item->getButton = built.Bound("GetMoney");
    item->money = built.Widget<engine::Text>("money");
    item->ticket = built.Widget<engine::Text>("ticket");
    // The button holds a Ref and tests it on each tap, because a raw pointer would dangle once the
    // entry is gone.
    engine::Ref<RedeemItem> self(item);
    built.Bind("GetMoney", [self] { if (RedeemItem* entry = self.get()) entry->getMoney(); });
    return root;
}

void RedeemItem::init(const std::string& label, int price, const std::string& kind, OpenInfo open) {
    if (engine::Text* text = money.get()) text->SetText(label);
    if (engine::Text* text = ticket.get()) text->SetText(std::to_string(price));
    ticketCount = price;
    type = kind;
    openInfo = std::move(open);
    if (engine::SpriteRenderer* picture = image.get()) picture->sprite = kind == "cash" ? cash : card;
}

void RedeemItem::getMoney() {
    // init does not keep the label, so it is read back from the shown text; without a text widget
    // it is empty.
    const std::string label = money ? money->text() : std::string();
    // The action may rebuild the panel; hand it copies.
    OpenInfo open = openInfo;
    if (open) open(label, ticketCount, type);
}
