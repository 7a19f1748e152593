// The cash-out panel's scene objects, built from its layout (data/layouts/redeem.json):
// a dimmed backdrop that swallows taps, the board with its title, gem count and close
// control, the list view "exchange" whose "content" holds the entries (one
// data/layouts/redeem_row.json each), and the form view "info" with the tier's picture
// and texts, the e-mail and phone boxes (a tap gives the box's field the keyboard), the
// submit and back controls.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "online/RedeemItem.h"
#include "online/RedeemManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"exchange", Kind::Group},       {"content", Kind::Group},       {"info", Kind::Group},
    {"ticket", Kind::Text},          {"img", Kind::Picture},         {"SpriteCash", Kind::Picture},
    {"SpriteCard", Kind::Picture},   {"money", Kind::Text},          {"InfoTicket", Kind::Text},
    {"EmailBox", Kind::Button},      {"PhoneBox", Kind::Button},
};
constexpr LayoutSchema::Operation kOperations[] = {
    {"Close"}, {"Back"}, {"Redeem"}, {"FocusEmail"}, {"FocusPhone"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

engine::InputField* AddField(engine::GameObject* box) {
    return box ? box->AddComponent<engine::InputField>() : nullptr;
}

void Focus(engine::InputField* on, engine::InputField* off) {
    if (off) off->focused = false;
    if (on) on->focused = true;
}

}  // namespace

const LayoutSchema& RedeemManager::Schema() { return kSchema; }

RedeemManager* RedeemManager::Build(engine::Transform* parent, const Layout& layout, const Layout& rowLayout,
                                    const RedeemManagerData* data) {
    engine::GameObject* root = engine::GameObject::Create("RedeemManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("RedeemPanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* form = root->AddComponent<RedeemInfo>();
    form->img = built.Widget<engine::SpriteRenderer>("img");
    if (const auto* picture = built.Widget<engine::SpriteRenderer>("SpriteCash")) form->cash = picture->sprite;
    if (const auto* picture = built.Widget<engine::SpriteRenderer>("SpriteCard")) form->card = picture->sprite;
    form->money = built.Widget<engine::Text>("money");
    form->ticket = built.Widget<engine::Text>("InfoTicket");
    form->email = AddField(built.Object("EmailBox"));
    form->phone = AddField(built.Object("PhoneBox"));

    auto* manager = root->AddComponent<RedeemManager>();
    manager->panel = shown;
    manager->content = built.Object("content");
    manager->exchange = built.Object("exchange");
    manager->info = built.Object("info");
    manager->ticket = built.Widget<engine::Text>("ticket");
    manager->infoView = form;
    manager->_Data = data;
    const Layout* row = &rowLayout;
    manager->item = [row](engine::Transform* under) { return RedeemItem::CreateRow(under, *row); };

    engine::Ref<RedeemManager> self(manager);
    engine::Ref<RedeemInfo> view(form);
    built.Bind("Close", [self] { if (RedeemManager* m = self.get()) m->Close(); });
    built.Bind("Back", [self] { if (RedeemManager* m = self.get()) m->BackToList(); });
    built.Bind("Redeem", [view] { if (RedeemInfo* f = view.get()) f->redeem(); });
    built.Bind("FocusEmail", [view] { if (RedeemInfo* f = view.get()) Focus(f->email.get(), f->phone.get()); });
    built.Bind("FocusPhone", [view] { if (RedeemInfo* f = view.get()) Focus(f->phone.get(), f->email.get()); });
    return manager;
}
