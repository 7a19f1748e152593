#pragma once
// A running car: the twin on the track of a parked car that was sent out. Pooled
// (BaseItemMoving); registering puts it on the loop of GameMovingManager and adds its
// income to EarningManager, unregistering takes both back.
#include <cstdint>
#include <vector>

#include "board/ItemNodeData.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "income/GameMovingManager.h"

namespace engine {
class GameObject;
class ParticleEffect;
class SpriteRenderer;
class Transform;
}  // namespace engine

class BasePlaneMoving : public engine::Component, public IMoving {
public:
    BasePlaneMoving() = default;
    BasePlaneMoving(const BasePlaneMoving&) = delete;
    BasePlaneMoving& operator=(const BasePlaneMoving&) = delete;

    // The pool template: a car sprite with a speed-trail child, inactive trail.
    static engine::GameObject* CreateTemplate(engine::Transform* parent);

    // Takes the instance id.
    void Awake() override;
    // Leaves the loop and the income sum if still registered.
    void OnDestroy() override;

    // Stores the entry and shows the level's track icon.
    void SetItemData(const ItemNodeData* itemNodeData);
    // IMoving.
    void Register(int indexPoint) override;
    void Stop() override;
    void UnRegister() override;
    void EnableFx() override;
    void DisableFx() override;
    engine::Transform* GetTransform() override;
    // Gives the object back to its pool.
    void ReturnToPools();
    // Whether the car is on the loop now.
    bool IsRegistered() const { return isRegistered_; }

    const ItemNodeData* _ItemNodeData = nullptr;         // catalogue entry (owned by the catalogue)
    std::int32_t _PoolId = 1;                            // PoolEnums::PoolId::BaseItemMoving
    std::vector<engine::Ref<engine::ParticleEffect>> _FxRunLine;  // the speed trail
    engine::Ref<engine::SpriteRenderer> sprite_renderer;
    int InstanceId = 0;                                  // engine instance id of the object

private:
    // Calls into controllers that may be absent.
    void RegisterIncome();
    void UnRegisterIncome();
    void RefreshHudProfit();

    bool isRegistered_ = false;  // joined the loop and the income sum
};
