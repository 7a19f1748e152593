/*
 * Shows one message at a time, driven by Update: it drains the toast service, hands the last toast
 * to Show, and otherwise counts down and scales the strip. The strip's active flag is the record
 * of whether a toast is up, and IsShown, Show and Hide all go by it.
 */
#include "ui/ToastView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/services/Services.h"
#include "engine/tween/Ease.h"
#include "ui/LayoutBuilder.h"

namespace {

constexpr LayoutSchema::Widget kWidgets[] = {
    {"MessageHud", LayoutKind::Picture},
    {"MessageText", LayoutKind::Text},
};
constexpr LayoutSchema kSchema{kWidgets, {}};

// Lets ShownText return a reference even when no toast is up.
const std::string kNoText;

}  // namespace

const LayoutSchema& ToastView::Schema() { return kSchema; }

ToastView* ToastView::Build(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("ToastView", parent);
    auto* view = root->AddComponent<ToastView>();
    BuiltLayout built(layout, root);
    view->_TransformMessageHud = built.Object("MessageHud");
    view->_MessageText = built.Widget<engine::Text>("MessageText");
    return view;
}

void ToastView::Update() {
    engine::IToasts& toasts = engine::Services::Toasts();
    engine::Toast toast;
    bool arrived = false;
    engine::Toast latest;
    while (toasts.TakeNext(toast)) {
        latest = std::move(toast);
        arrived = true;
    }
    // If the last toast has no text, the whole batch is dropped and a toast already shown keeps
    // counting down.
    if (arrived && !latest.text.empty()) {
        Show(latest);
        return;  // the new toast's time starts with this frame
    }
    if (!IsShown()) return;
    const double step = engine::Time::unscaledDeltaTime();
    _TimeDisable -= step;
    if (_TimeDisable <= 0) {
        Hide();
        return;
    }
    if (popTime_ < kPopSeconds) {
        // Capped so the last step lands on a ratio of exactly 1: 0.19 plus 0.016 becomes 0.2.
        // OutBack rises slightly above full size before it settles there.
        popTime_ = std::min(kPopSeconds, popTime_ + static_cast<float>(step));
        const float scale = engine::ApplyEase(engine::Ease::OutBack, popTime_ / kPopSeconds);
        _TransformMessageHud->transform()->SetLocalScale({scale, scale, 1});
    }
}

bool ToastView::IsShown() const { return _TransformMessageHud && _TransformMessageHud->activeSelf(); }

const std::string& ToastView::ShownText() const {
    return IsShown() && _MessageText ? _MessageText->text() : kNoText;
}

void ToastView::Show(const engine::Toast& toast) {
    if (!_TransformMessageHud) return;
    if (_MessageText) _MessageText->SetText(toast.text);
    _TimeDisable = toast.Seconds();
    // A toast that replaces a shown one keeps the strip where it is; a fresh one pops in.
    if (!IsShown()) {
        // The scale is reset before the strip is activated, so it does not appear at the size the
        // previous toast left.
        popTime_ = 0;
        _TransformMessageHud->transform()->SetLocalScale({0, 0, 1});
        _TransformMessageHud->SetActive(true);
    }
}

void ToastView::Hide() {
    _TimeDisable = 0;
    if (_TransformMessageHud && _TransformMessageHud->activeSelf()) _TransformMessageHud->SetActive(false);
}
