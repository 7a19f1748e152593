#pragma once
// The gem shower: gems fly from a point to this object's position (the account gem
// counter). Gem objects are made from the designer template on demand and kept in a
// queue for reuse.
#include <deque>

#include "engine/core/Object.h"
#include "frame/PoolData.h"
#include "frame/Singleton.h"

namespace engine {
class GameObject;
}

class GemFx : public Singleton<GemFx> {
public:
    static constexpr float kGemScale = 0.2972087f;
    static constexpr float kSpread = 2;             // world units
    static constexpr float kStagger = 0.2f / 3;     // seconds between gems

    GemFx() = default;
    GemFx(const GemFx&) = delete;
    GemFx& operator=(const GemFx&) = delete;

    void Awake() override;
    void OnDestroy() override;

    // `count` gems from (x, y) plus a random spread to this object; nothing for count <= 0.
    void fx(float x, float y, float z, int count);

    // A plain gem sprite, the default template.
    static engine::GameObject* CreateGemTemplate(engine::Transform* parent);

    PoolTemplate _Gem;                                 // designer: builds one gem (default: CreateGemTemplate)
    std::deque<engine::Ref<engine::GameObject>> queue;  // idle gems

    // Gems made since start (idle or flying).
    int CreatedCount() const { return created_; }

private:
    engine::GameObject* TakeGem();
    int created_ = 0;
};
