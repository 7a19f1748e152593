/*
 * Implements the widgets' behaviour: buttons join the world's button list while enabled, and
 * playing effects and clips advance by the frame time until they end. DrawnArea estimates what an
 * object tree covers by walking it with AddDrawn, which feeds one rectangle per drawn component
 * into a shared WorldRect.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/ButtonSystem.h"

namespace engine {

void Button::OnEnable() { gameObject()->world().buttons().Add(this); }
void Button::OnDisable() { gameObject()->world().buttons().Remove(this); }

bool Button::Contains(Vector3 p) const {
    Vector3 c = transform()->position();
    Vector3 s = transform()->lossyScale();
    // A width of 2 at scale 1.5 gives hw 1.5, so a button at x 10 takes 8.5 to 11.5, edges
    // included.
    float hw = size.x * s.x * 0.5f, hh = size.y * s.y * 0.5f;
    return p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh;
}

// The tighter axis decides, which keeps the proportions: size 4 by 1 in a limit of 2 by 0.8 gives
// min(0.5, 0.8) = 0.5.
float Text::FitScale(Vector2 size, Vector2 limit) {
    float scale = 1;
    if (limit.x > 0 && size.x > limit.x) scale = std::min(scale, limit.x / size.x);
    if (limit.y > 0 && size.y > limit.y) scale = std::min(scale, limit.y / size.y);
    return scale;
}

void WorldRect::Add(Vector3 centre, Vector2 size) {
    // A mirrored object has a negative scale and so a negative size; fabs keeps min below max.
    const float hw = std::fabs(size.x) * 0.5f, hh = std::fabs(size.y) * 0.5f;
    // The first rectangle replaces the zero defaults; merging with them would stretch the area to
    // the world origin.
    if (empty) {
        xMin = centre.x - hw, xMax = centre.x + hw, yMin = centre.y - hh, yMax = centre.y + hh;
        empty = false;
        return;
    }
    xMin = std::min(xMin, centre.x - hw), xMax = std::max(xMax, centre.x + hw);
    yMin = std::min(yMin, centre.y - hh), yMax = std::max(yMax, centre.y + hh);
}

namespace {

constexpr float kLineHeight = 1.2f;  // font sizes per line, as the fonts space them

void AddDrawn(const GameObject& object, WorldRect& area) {
    // Returning here skips the whole subtree, so children of an inactive object add nothing.
    if (!object.activeSelf() || object.isDestroying()) return;
    const Transform* t = object.transform();
    const Vector3 scale = t->lossyScale();
    const Vector3 at = t->position();
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (const auto* s = dynamic_cast<const SpriteRenderer*>(c.get())) {
            if (!s->sprite.empty()) area.Add(at, {s->size.x * scale.x, s->size.y * scale.y});
        } else if (const auto* i = dynamic_cast<const Image*>(c.get())) {
            area.Add(at, {i->size.x * scale.x, i->size.y * scale.y});
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            const std::string& shown = text->text();
            if (shown.empty()) continue;
            std::size_t lines = 1 + static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n'));
            std::size_t characters = 0;
            // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte
            // letter counts once.
            for (char ch : shown) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;  // code points
            // Without a box width, 5 characters at font size 0.4 give 0.6 * 0.4 * 5 = 1.2. Line
            // breaks count as characters too.
            float width = text->box.x > 0 ? text->box.x : 0.6f * text->fontSize * static_cast<float>(characters);
            float height = kLineHeight * text->fontSize * static_cast<float>(lines);
            if (text->box.y > 0) height = std::min(height, text->box.y);
            Vector3 centre = at;
            // Left-aligned text starts at the transform's x, so its centre lies half a scaled
            // width to the right.
            if (text->align == Text::Align::Left) centre.x += width * 0.5f * scale.x;
            if (text->align == Text::Align::Right) centre.x -= width * 0.5f * scale.x;
            area.Add(centre, {width * scale.x, height * scale.y});
        }
    }
    for (const Transform* child : t->children()) AddDrawn(*child->gameObject(), area);
}

}  // namespace

WorldRect DrawnArea(const GameObject& root) {
    WorldRect area;
    AddDrawn(root, area);
    return area;
}

void ParticleEffect::Update() {
    if (!playing_) return;
    playTime_ += static_cast<float>(Time::deltaTime());
    if (!loop && playTime_ >= duration) playing_ = false;
}

void ClipAnimation::Update() {
    if (!playing_) return;
    time_ += static_cast<float>(Time::deltaTime());
    if (time_ >= length) {
        // Clamped so that normalizedTime() ends at exactly 1 for a positive length, even when the
        // last frame overshoots.
        time_ = length;
        playing_ = false;
    }
}

}  // namespace engine
