#include "engine/ui/Widgets.h"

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
    float hw = size.x * s.x * 0.5f, hh = size.y * s.y * 0.5f;
    return p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh;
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
        time_ = length;
        playing_ = false;
    }
}

}  // namespace engine
