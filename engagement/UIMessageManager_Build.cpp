// The message layer's scene objects, built from its layouts: the toast strip
// (toast.json), the notice strip (message_notice.json), the forced message and the rate
// prompt (message_force.json, message_rate.json), each a dimmed shade that swallows
// taps around a board with its buttons.
#include "engagement/MessageManager.h"
#include "engagement/UIMessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"

namespace {

using engine::GameObject;
using Kind = LayoutKind;

// These names are the keys Build looks widgets up by, so a name changed here must change in the
// layout file and in Build as well.
constexpr LayoutSchema::Widget kToastWidgets[] = {
    {"MessageHud", Kind::Picture},
    {"MessageText", Kind::Text},
};
constexpr LayoutSchema kToastSchema{kToastWidgets, {}};

// NoticeIcon is declared as a picture because Build fetches it as a SpriteRenderer, while
// NoticeText is fetched as a Text.
constexpr LayoutSchema::Widget kNoticeWidgets[] = {
    {"NoticeHud", Kind::Picture},
    {"NoticeIcon", Kind::Picture},
    {"NoticeText", Kind::Text},
};
constexpr LayoutSchema kNoticeSchema{kNoticeWidgets, {}};

constexpr LayoutSchema::Widget kForceWidgets[] = {
    {"Board", Kind::Picture},
    {"ForceText", Kind::Text},
    {"ButtonAccept", Kind::Button},
    {"ButtonClose", Kind::Button},
};
// The operations are what the buttons trigger. Build binds a handler to each under exactly these
// names.
constexpr LayoutSchema::Operation kForceOperations[] = {{"Accept"}, {"Close"}};
constexpr LayoutSchema kForceSchema{kForceWidgets, kForceOperations};

constexpr LayoutSchema::Widget kRateWidgets[] = {
    {"Board", Kind::Picture},
    {"DescriptionRate", Kind::Text},
    {"ButtonRate", Kind::Button},
    {"LabelRateNow", Kind::Text},
    {"ButtonClose", Kind::Button},
};
// "Close" appears in both dialogs without a clash, because each layout is built and bound
// separately.
constexpr LayoutSchema::Operation kRateOperations[] = {{"Rate"}, {"Close"}};
constexpr LayoutSchema kRateSchema{kRateWidgets, kRateOperations};

}  // namespace

// One missing file makes the whole answer false, since Build needs the four layouts together.
bool MessageLayouts::Exists() {
    return Layout::Exists("toast") && Layout::Exists("message_notice") && Layout::Exists("message_force") &&
           Layout::Exists("message_rate");
}

// The order must follow the members of MessageLayouts: toast, notice, force, rate. All four have
// the same type, so a swap would still compile and put a layout in the wrong overlay.
MessageLayouts MessageLayouts::Load() {
    return {Layout::Load("toast", kToastSchema), Layout::Load("message_notice", kNoticeSchema),
            Layout::Load("message_force", kForceSchema), Layout::Load("message_rate", kRateSchema)};
}

// The schemas are constants of this file, so the returned references stay valid for the whole run.
const LayoutSchema& UIMessageManager::ToastSchema() { return kToastSchema; }
const LayoutSchema& UIMessageManager::NoticeSchema() { return kNoticeSchema; }
const LayoutSchema& UIMessageManager::ForceSchema() { return kForceSchema; }
const LayoutSchema& UIMessageManager::RateSchema() { return kRateSchema; }

// Creates an inactive root, builds the four overlays under it, fills the view's fields, adds the
// manager and activates the root last. The root holds both view and manager, and the returned
// pointer is the manager's.
MessageManager* UIMessageManager::Build(engine::Transform* parent, const MessageLayouts& layouts) {
    // Inactive until its fields are set: the manager's Awake hides the overlays.
    GameObject* root = GameObject::Create("MessageManager", parent, false);
    auto* view = root->AddComponent<UIMessageManager>();
    // The button handlers capture this reference instead of the raw pointer, so a tap that arrives
    // after the view is gone does nothing.
    engine::Ref<UIMessageManager> self(view);

    GameObject* toastHolder = GameObject::Create("Toast", root->transform());
    BuiltLayout toast(layouts.toast, toastHolder);
    view->_TransformMessageHud = toast.Object("MessageHud");
    view->_MessageText = toast.Widget<engine::Text>("MessageText");

    GameObject* noticeHolder = GameObject::Create("Notice", root->transform());
    BuiltLayout notice(layouts.notice, noticeHolder);
    view->_TransformNoticeHud = notice.Object("NoticeHud");
    view->_NoticeText = notice.Widget<engine::Text>("NoticeText");
    view->_NoticeIcon = notice.Widget<engine::SpriteRenderer>("NoticeIcon");

    // The two dialogs start hidden, which keeps their buttons out of the button system.
    GameObject* force = GameObject::Create("ForceGroup", root->transform(), false);
    // Built into the hidden holder, so shade and board appear and vanish together when the holder
    // is switched.
    BuiltLayout forceLayout(layouts.force, force);
    view->_TransformForceGroup = force;
    view->_ForceText = forceLayout.Widget<engine::Text>("ForceText");
    view->transform_close_update = forceLayout.Object("ButtonClose");
    forceLayout.Bind("Accept", [self] {
        if (self) self->AcceptMessage();
    });
    forceLayout.Bind("Close", [self] {
        if (self) self->CloseForceMessage();
    });

    GameObject* rate = GameObject::Create("RateHud", root->transform(), false);
    BuiltLayout rateLayout(layouts.rate, rate);
    view->transform_rate_hud = rate;
    // Kept apart from the holder so the pop can scale the board alone while the shade around it
    // keeps its size.
    view->transform_rate_board = rateLayout.Object("Board");
    view->_Description_Rate = rateLayout.Widget<engine::Text>("DescriptionRate");
    view->label_rate_now = rateLayout.Widget<engine::Text>("LabelRateNow");
    rateLayout.Bind("Rate", [self] {
        if (self) self->AcceptRate();
    });
    rateLayout.Bind("Close", [self] {
        if (self) self->CloseRate();
    });

    auto* manager = root->AddComponent<MessageManager>();
    // The two components point at each other: the manager shows overlays through the view, and the
    // view's buttons report back to the manager.
    manager->_UiMessageManager = view;
    view->_MessageManager = manager;
    // Must stay last. Activation runs the manager's Awake, which reaches the overlays through the
    // links and fields set above.
    root->SetActive(true);
    return manager;
}
