/*
 * Plays a burst of gem sprites that pop up around a point and fly to this object's position. Each
 * gem comes from a queue of idle ones or is newly created, runs a scale tween and then a move
 * tween, and on landing is hidden and queued for the next burst.
 */
#include "board/GemFx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"

void GemFx::Awake() { Singleton<GemFx>::Awake(); }

void GemFx::OnDestroy() { Singleton<GemFx>::OnDestroy(); }

engine::GameObject* GemFx::CreateGemTemplate(engine::Transform* parent) {
    engine::GameObject* gem = engine::GameObject::Create("Gem", parent, false);
    auto* renderer = gem->AddComponent<engine::SpriteRenderer>();
    renderer->sprite.name = "fx/gem";
    renderer->size = {1.6f, 1.6f};
    renderer->sortingOrder = 60;
    return gem;
}

// A queued gem may have been destroyed meanwhile; its Ref then yields null and the entry is
// dropped. created_ counts only new gems, and the result can be null if the _Gem factory returns
// null.
engine::GameObject* GemFx::TakeGem() {
    while (!queue.empty()) {
        engine::Ref<engine::GameObject> idle = queue.front();
        queue.pop_front();
        if (engine::GameObject* gem = idle.get()) return gem;
    }
    engine::GameObject* gem = _Gem ? _Gem(transform()) : CreateGemTemplate(transform());
    if (gem) ++created_;
    return gem;
}

void GemFx::fx(float x, float y, float /*z*/, int count) {
    if (count <= 0) return;
    // Read once per burst, so gems do not follow this object if it moves. They also take its z,
    // which is why the z argument is unused.
    const engine::Vector3 target = transform()->position();
    engine::Ref<GemFx> self = this;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* gem = TakeGem();
        if (!gem) continue;
        gem->SetActive(true);
        engine::Transform* gemTransform = gem->transform();
        const float dx = engine::Random::Range(-kSpread, kSpread);
        const float dy = engine::Random::Range(-kSpread, kSpread);
        gemTransform->SetPosition({x + dx, y + dy, target.z});
        gemTransform->SetLocalScale(engine::Vector3::Zero());
        // Clears tweens left on a reused gem before the new ones start.
        engine::Tween::Kill(gemTransform);
        engine::Ref<engine::GameObject> gemRef = gem;
        // Gem i waits i * kStagger, grows for 0.1 s, pauses 0.1 s and flies for 0.5 s, so the
        // first lands after about 0.7 s and the others follow one stagger apart.
        engine::Tween::Scale(gemTransform, kGemScale, 0.1f)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(static_cast<float>(i) * kStagger)
            .OnComplete([gemTransform, target, gemRef, self] {
                engine::Tween::Move(gemTransform, target, 0.5f)
                    .SetEase(engine::Ease::InBack)
                    .SetDelay(0.1f)
                    .OnComplete([gemRef, self] {
                        engine::GameObject* landed = gemRef.get();
                        if (!landed) return;
                        landed->SetActive(false);
                        // If the owner is gone, the gem is still hidden but not queued.
                        if (GemFx* owner = self.get()) owner->queue.push_back(gemRef);
                    });
            });
    }
}
