#pragma once
// One board cell: the background and, over it, the ghost icon of a car that is out of
// the cell, the back icon of a car out on the track, the merge outline and the level
// badge. The board builds one per grid position from CreateTemplate.
#include <string>

#include "board/INodeGrid.h"
#include "board/NodeComponent.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

class ItemNodeImage;

namespace engine {
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace engine

class NodeGridComponent : public NodeComponent, public INodeGrid {
public:
    // Builds one cell under `parent`: a "board/cell" background of `cellSize` world
    // units with its ghost icon, back icon, outline and level badge children.
    static engine::GameObject* CreateTemplate(engine::Transform* parent, engine::Vector2 cellSize = {1, 1});

    void EnableIconItem(int level, const std::string& key) override;
    void DisableIconItem() override;
    void EnableIconBack() override;
    void DisableIconBack() override;
    void EnableOutline(int instanceId, int level) override;
    void DisableOutline() override;
    void SetInfo(int instanceId, int level) override;
    void SetState(bool isActive) override;
    void EnableLevel(int level) override;
    void DisableLevel() override;
    void Enable() override;
    void Disable() override;

    bool IsIconItemShown() const;
    bool IsIconBackShown() const;
    bool IsOutlineShown() const;
    bool IsLevelShown() const;
    bool IsShown() const;
    int GetInfoInstanceId() const { return _InstanceId; }
    int GetInfoLevel() const { return _Level; }
    bool IsActiveState() const { return _IsActive; }

    const ItemNodeImage* _ItemNodeImage = nullptr;             // designer: icons of the ghost icon
    engine::Ref<engine::SpriteRenderer> sprite_renderer;        // designer: the ghost icon
    engine::Ref<engine::GameObject> _TransformIconBack;         // designer: back icon
    engine::Ref<engine::GameObject> _TransformOutlineSelect;    // designer: merge outline
    engine::Ref<engine::GameObject> transform_level_group;      // designer: level badge
    engine::Ref<engine::SpriteRenderer> level_renderer;         // designer: the badge's number picture

    int _InstanceId = -1;   // id of the item in the cell, -1 when free
    int _Level = -1;        // its level, -1 when free
    bool _IsBusy = false;   // the back icon is shown
    bool _IsActive = true;   // the cell takes part in merge outlines

private:
    static void Show(const engine::Ref<engine::GameObject>& object, bool shown);
    static bool Shown(const engine::Ref<engine::GameObject>& object);
};
