// What a drop does: merge, swap, park, fly back, delete. Each sequence that animates
// holds the board (_IsReady false) until its animation ends.
#include "board/GameManager.h"
#include "board/ItemNodeGroupData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "frame/PoolExtension.h"
#include "state/PlayerData.h"

// The dragged node leaves the grid data at once, before the effect plays, while the target keeps
// its cell. The level-up waits for OnMergeCompleted, so _IsReady stays false through the effect
// and the pop that follows it.
void GameManager::Merge(NodeComponent* dragged, NodeComponent* target) {
    SetNodeInGrid(dragged->GetIndexX(), dragged->GetIndexY(), nullptr);
    SetFreeIndexGrid(dragged->GetIndexX(), dragged->GetIndexY());
    _IsReady = false;

    // The effect takes a position in the space of the target's parent, so the world centre of the
    // drop cell is converted first. Without a parent, local and world are the same.
    const engine::Vector3 centre = GetPositionWithIndex(_LastIndex.x, _LastIndex.y);
    engine::Transform* parent = target->transform()->parent();
    const engine::Vector3 local = parent ? parent->InverseTransformPoint(centre) : centre;
    // The callback runs later, when either node may be gone. The Refs let OnMergeCompleted receive
    // null and test for it, where a raw pointer would dangle.
    engine::Ref<NodeComponent> draggedRef = dragged, targetRef = target;
    FxMergeTwo(local, target->transform(), dragged->transform(), [this, draggedRef, targetRef] {
        OnMergeCompleted(draggedRef.get(), targetRef.get());
    });

    SetDisableNodeIconItem(_PreviousIndex.x, _PreviousIndex.y);
    PostMissionMerge();
    DisableDeleteHouse();
}

// Recycles the dragged node and raises the target one level in place. Without a target there is no
// pop whose end would release the board, so _IsReady is set right here.
void GameManager::OnMergeCompleted(NodeComponent* dragged, NodeComponent* target) {
    if (dragged) ReturnItemToPool(dragged);
    _NodeComponentInDrag = nullptr;
    if (!target) {
        _IsReady = true;
        return;
    }

    engine::Transform* targetTransform = target->transform();
    targetTransform->SetLocalScale(engine::Vector3::Zero());
    engine::Tween::Scale(targetTransform, 1.0f, 0.2f).SetEase(engine::Ease::OutBack).OnComplete([this] {
        _IsReady = true;
    });
    PlaySound(SoundId::MergeCompleted);

    // A level 3 target looks up the data of level 4. When there is no such entry, the target keeps
    // its present data and the merge earns 0 experience, but the pop, stars and sounds still play.
    const int newLevel = target->GetLevel() + 1;
    const ItemNodeData* next = _ItemNodeGroupData ? _ItemNodeGroupData->GetDataItemWithLevel(newLevel) : nullptr;
    if (next) target->Init(next);
    const int exp = next ? next->Exp : 0;

    const engine::Vector3 position = target->GetPosition();
    // The experience is credited from the stars' callback, not at the moment of the merge; exp is
    // captured by value to last until then.
    FxStarsExp(position, GetPositionHubExp(), [this, exp] {
        AddMergeExp(exp);
        PlaySound(SoundId::Stars);
    });

    SetNodeInGrid(target->GetIndexX(), target->GetIndexY(), target);
    // Only a level above the highest one recorded is unlocked: with LastLevelUnlocked at 5,
    // reaching 6 unlocks it, while another merge to 5 does nothing here.
    if (PlayerData::LastLevelUnlocked < target->GetLevel()) SetUnlockHighItem(target->GetLevel());

    FXSunshine(position);
    PostCompletedHowToPlay();
    InstanceFxTapFlower(position);
    InstanceFxLevelUpItems(position);
    if (engine::Random::value() < 0.4f) PlaySound(SoundId::ItemTouchTalk);
}

// Both grid cells are rewritten up front and the dragged node snaps into place; only the target
// flies. Until it lands, the grid already lists it in the press cell while its own index is still
// the old one, and the held board covers that gap.
void GameManager::Swap(NodeComponent* dragged, NodeComponent* target) {
    _IsReady = false;
    // Copied because the flight ends later, when _PreviousIndex and _LastIndex may already
    // describe another drag.
    const NodeIndex from = _PreviousIndex;
    const NodeIndex to = _LastIndex;
    SetNodeInGrid(from.x, from.y, target);
    SetUnFreeIndexGrid(from.x, from.y);
    SetNodeInGrid(to.x, to.y, dragged);
    SetUnFreeIndexGrid(to.x, to.y);

    dragged->SetIndex(to.x, to.y);
    const engine::Vector3 toCentre = GetPositionWithIndex(to.x, to.y);
    dragged->transform()->SetPosition(toCentre);

    // Computed last, so _SetPosition ends on the centre of the press cell.
    const engine::Vector3 fromCentre = GetPositionWithIndex(from.x, from.y);
    engine::Ref<NodeComponent> targetRef = target;
    FxMoveNode(fromCentre, target->transform(), [this, targetRef, from, fromCentre] {
        if (NodeComponent* moved = targetRef.get()) {
            moved->SetIndex(from.x, from.y);
            moved->transform()->SetPosition(fromCentre);
            SetNodeInGrid(from.x, from.y, moved);
        }
        // Set outside the null test, so the board is released even if the target was destroyed in
        // flight.
        _IsReady = true;
    });

    SetDisableNodeIconItem(from.x, from.y);
    SetDisableNodeIconItem(to.x, to.y);
}

// Moves the node to the drop cell at once. The old cell must be cleared before SetIndex, since the
// node's own index is what names that cell here.
void GameManager::Park(NodeComponent* dragged) {
    SetNodeInGrid(dragged->GetIndexX(), dragged->GetIndexY(), nullptr);
    SetFreeIndexGrid(dragged->GetIndexX(), dragged->GetIndexY());

    dragged->SetIndex(_LastIndex.x, _LastIndex.y);
    dragged->transform()->SetPosition(GetPositionWithIndex(_LastIndex.x, _LastIndex.y));
    FxPutNode(dragged->transform());

    SetNodeInGrid(_LastIndex.x, _LastIndex.y, dragged);
    SetUnFreeIndexGrid(_LastIndex.x, _LastIndex.y);
    SetDisableNodeIconItem(_PreviousIndex.x, _PreviousIndex.y);
}

// Neither the grid nor the node's index is written: the index still names the home cell, so only
// the position has to be restored.
void GameManager::FlyBack(NodeComponent* dragged) {
    _IsReady = false;
    SetDisableNodeIconItem(_PreviousIndex.x, _PreviousIndex.y);
    const engine::Vector3 home = GetPositionWithIndex(dragged->GetIndexX(), dragged->GetIndexY());
    engine::Ref<NodeComponent> draggedRef = dragged;
    FxMoveNode(home, dragged->transform(), [this, draggedRef, home] {
        _IsReady = true;
        if (NodeComponent* moved = draggedRef.get()) moved->transform()->SetPosition(home);
    });
}

// The cell is emptied through the node's index before the node goes to the pool, and the drag
// pointer is cleared so that it no longer refers to a pooled item.
void GameManager::Delete(NodeComponent* dragged) {
    SetNodeInGrid(dragged->GetIndexX(), dragged->GetIndexY(), nullptr);
    SetFreeIndexGrid(dragged->GetIndexX(), dragged->GetIndexY());
    ReturnItemToPool(dragged);
    _NodeComponentInDrag = nullptr;
    SetDisableNodeIconItem(_PreviousIndex.x, _PreviousIndex.y);
    InstanceFxTapFlower(position_delete_house);
    PlaySound(SoundId::Backward);
}

// Files the object under the item's own pool id, so callers need not know which pool it came from.
void GameManager::ReturnItemToPool(NodeComponent* item) {
    PoolExtension::SetPool(item->GetPoolId(), item->gameObject());
    item->SetDisable();
}
