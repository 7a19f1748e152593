#include "ui/ToastView.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/services/Services.h"
#include "engine/tween/Ease.h"

namespace {

engine::Vector2 ReadPair(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    std::vector<float> xy = engine::Require<std::vector<float>>(object, field, at);
    if (xy.size() != 2) at.Field(field).Fail("expected [x, y]");
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) at.Field(field).Fail("not a finite pair");
    return {xy[0], xy[1]};
}

engine::Color ReadColor(const nlohmann::json& object, std::string_view field, engine::Color fallback,
                        const engine::DataContext& at) {
    if (!object.contains(field)) return fallback;
    std::vector<float> rgba = engine::Require<std::vector<float>>(object, field, at);
    if (rgba.size() != 4) at.Field(field).Fail("expected [r, g, b, a]");
    for (float channel : rgba)
        if (!(channel >= 0 && channel <= 1)) at.Field(field).Fail("channels run from 0 to 1");
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

const std::string kNoText;

}  // namespace

ToastLayout ToastLayout::Load() { return LoadFile(engine::DataPath("toast.json")); }

ToastLayout ToastLayout::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    return Parse(engine::LoadJsonFile(at.File()), at);
}

ToastLayout ToastLayout::Parse(const nlohmann::json& document, const engine::DataContext& file) {
    const nlohmann::json& toast = engine::RequireObject(document, "Toast", file);
    engine::DataContext at = file.Field("Toast");
    ToastLayout layout;
    const engine::Vector2 position = ReadPair(toast, "Position", at);
    layout.position = {position.x, position.y, 0};
    layout.size = ReadPair(toast, "Size", at);
    if (!(layout.size.x > 0) || !(layout.size.y > 0)) at.Field("Size").Fail("width and height must be above 0");
    layout.cornerRadius = engine::Optional<float>(toast, "CornerRadius", layout.cornerRadius, at);
    if (!(layout.cornerRadius >= 0)) at.Field("CornerRadius").Fail("cannot be negative");
    layout.color = ReadColor(toast, "Color", layout.color, at);
    layout.fontSize = engine::Require<float>(toast, "FontSize", at);
    if (!(layout.fontSize > 0)) at.Field("FontSize").Fail("must be above 0");
    layout.textColor = ReadColor(toast, "TextColor", layout.textColor, at);
    layout.sortingOrder = engine::Optional<int>(toast, "SortingOrder", layout.sortingOrder, at);
    return layout;
}

ToastView* ToastView::Build(engine::Transform* parent, const ToastLayout& layout) {
    engine::GameObject* root = engine::GameObject::Create("ToastView", parent);
    auto* view = root->AddComponent<ToastView>();

    engine::GameObject* strip = engine::GameObject::Create("MessageHud", root->transform());
    strip->transform()->SetPosition(layout.position);
    auto* back = strip->AddComponent<engine::Image>();
    back->size = layout.size;
    back->color = layout.color;
    back->cornerRadius = layout.cornerRadius;
    back->sortingOrder = layout.sortingOrder;

    engine::GameObject* label = engine::GameObject::Create("MessageText", strip->transform());
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = layout.fontSize;
    text->color = layout.textColor;
    text->sortingOrder = layout.sortingOrder + 1;
    // A long message shrinks to the strip rather than running off the screen.
    text->box = {std::max(layout.size.x - 2 * kPadding, layout.fontSize), std::max(layout.size.y - kPadding, layout.fontSize)};

    strip->SetActive(false);
    view->_TransformMessageHud = strip;
    view->_MessageText = text;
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
        popTime_ = 0;
        _TransformMessageHud->transform()->SetLocalScale({0, 0, 1});
        _TransformMessageHud->SetActive(true);
    }
}

void ToastView::Hide() {
    _TimeDisable = 0;
    if (_TransformMessageHud && _TransformMessageHud->activeSelf()) _TransformMessageHud->SetActive(false);
}
