#pragma once
// A parked car on the board. While its twin runs on the track the car stays in its
// cell hidden and busy; a tap then recalls the twin. While parked and shown it pays
// a small amount on every tap and an idle trickle every half lap time.
//
// Talks to: GameManager (recall flight, running counter, coin effects), the idle
// scheduler GameIdleAction, PlayerData (the running mark of the cell), the sound
// manager. Absent controllers are skipped.
#include "board/GameIdleAction.h"
#include "board/ItemNodeData.h"
#include "board/NodeComponent.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

class BasePlaneMoving;
class ItemNodeImage;

namespace engine {
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace engine

class BasePlaneComponent : public NodeComponent, public IIdle {
public:
    BasePlaneComponent() = default;
    BasePlaneComponent(const BasePlaneComponent&) = delete;
    BasePlaneComponent& operator=(const BasePlaneComponent&) = delete;

    static constexpr float kTapShare = 0.05f;    // share of one lap paid by a tap
    static constexpr float kIdleShare = 0.1f;    // share of one lap paid by an idle payout
    static constexpr float kIdlePeriodShare = 0.5f;  // idle period as a share of the lap time
    static constexpr float kTalkChance = 0.25f;

    // The pool template (BaseItemGrid): a car sprite under a renderer child.
    static engine::GameObject* CreateTemplate(engine::Transform* parent, engine::Vector2 size = {1, 1});

    // Stops the idle payouts when the car leaves the scene or its pool takes it.
    void OnDisable() override;
    void OnDestroy() override;

    // NodeComponent.
    NodeComponent* Init(const ItemNodeData* data) override;
    NodeComponent* TouchBusy() override;
    NodeComponent* TouchHit() override;
    NodeComponent* SetEnable() override;
    NodeComponent* SetDisable() override;
    NodeComponent* SetBusy(bool busy) override;
    bool IsBusy() const override { return IsMinerGold; }

    // Stores the running twin (null: none).
    void SetPlaneMoving(BasePlaneMoving* twin);
    BasePlaneMoving* GetPlaneMoving() const { return _BasePlaneMoving.get(); }

    // Idle earning: register with the board's idle scheduler, unregister, one idle
    // payout, the car's position, and whether the payouts are stopped.
    void IdleRegister() override;
    void IdleUnRegister() override;
    void EarnCoins() override;
    engine::Vector3 GetPosition() const override { return NodeComponent::GetPosition(); }
    bool IsStop() const override { return !IsIdleGold; }

    // Payout amounts of a car of `entry`, raised to normal form and at least one coin.
    static void GetTapEarning(const ItemNodeData& entry, double& value, int& unit);
    static void GetIdleEarning(const ItemNodeData& entry, double& value, int& unit);

    const ItemNodeImage* _ItemNodeImage = nullptr;        // board icons by level (null: the game data's)
    engine::Ref<engine::SpriteRenderer> sprite_renderer;  // the car picture
    engine::Transform* transform_renderer = nullptr;      // the picture's transform (alive with the renderer)
    engine::Ref<BasePlaneMoving> _BasePlaneMoving;        // the running twin while it runs
    bool IsMinerGold = false;                             // busy: the car is out on the track
    bool IsIdleGold = false;                              // its idle earning is registered
    const ItemNodeData* item_node_data = nullptr;         // catalogue entry (owned by the catalogue)

private:
    const ItemNodeImage* BoardIcons() const;
    void SetRendererOn(bool on);
    // The picture child the tap animation scales (the car itself when there is none).
    engine::Transform* PictureTransform() const;
    // Calls into controllers that may be absent.
    void RegisterWithScheduler();
    void UnRegisterFromScheduler();
    void ShowTapCoins(engine::Vector3 position);
    void PostTapMission();
};
