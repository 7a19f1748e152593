// The account pages' cover and the invitation panel, built from data/layouts/invite.json.
// The cover "Cover" dims the whole screen (its shade swallows taps) with a turning
// "Spinner", the loading line and a cancel control. The panel "InvitePanel": a dimmed
// backdrop, the board with the own code "code" and the link "link" with their copy
// controls, the invite control, the friend's code box "getPanel" (a tap on "InputBox"
// gives its field the keyboard), the gem count "ticket", the way on to the cash-out and
// the close control.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "online/InviteManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"Cover", Kind::Group},        {"Spinner", Kind::Picture}, {"InvitePanel", Kind::Group},
    {"getPanel", Kind::Group},     {"ticket", Kind::Text},     {"code", Kind::Text},
    {"link", Kind::Text},          {"InputBox", Kind::Button},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"},  {"CopyCode"},   {"CopyLink"},  {"Invite"},
                                                   {"Get"},    {"FocusInput"}, {"OpenRedeem"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& InviteManager::Schema() { return kSchema; }

InviteManager* InviteManager::Build(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("InviteManager", parent);
    // Hidden while it is built, so the Awake below finds its views.
    engine::GameObject* views = engine::GameObject::Create("InviteViews", root->transform());
    BuiltLayout built(layout, views);

    root->SetActive(false);
    auto* manager = root->AddComponent<InviteManager>();
    manager->panel = built.Object("Cover");
    manager->invitePanel = built.Object("InvitePanel");
    manager->getPanel = built.Object("getPanel");
    manager->spinner = built.Object("Spinner");
    manager->ticket = built.Widget<engine::Text>("ticket");
    manager->code = built.Widget<engine::Text>("code");
    manager->link = built.Widget<engine::Text>("link");
    if (engine::GameObject* box = built.Object("InputBox")) manager->input = box->AddComponent<engine::InputField>();

    engine::Ref<InviteManager> self(manager);
    auto bind = [&built, self](std::string_view operation, void (InviteManager::*action)()) {
        built.Bind(operation, [self, action] { if (InviteManager* m = self.get()) (m->*action)(); });
    };
    // One close operation: the cover's cancel control and the panel's close control.
    built.Bind("Close", [self] {
        InviteManager* m = self.get();
        if (!m) return;
        if (m->IsCovering())
            m->DisableHud();
        else
            m->Close();
    });
    bind("CopyCode", &InviteManager::CopyCode);
    bind("CopyLink", &InviteManager::CopyLink);
    bind("Invite", &InviteManager::Invite);
    bind("Get", &InviteManager::Get);
    bind("OpenRedeem", &InviteManager::OpenRedeem);
    built.Bind("FocusInput", [self] {
        if (InviteManager* m = self.get(); m && m->input) m->input->focused = true;
    });
    root->SetActive(true);
    return manager;
}
