// Pointer handling of the board: press, drag past the threshold, release, and the
// drop decision in its fixed order (merge, swap, trash, park, track hand-off, fly back).
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"
#include "frame/GameConfig.h"

// Turns the mouse button into taps and drags of one board item at a time. Update sends the press,
// hold and release of a frame to their handlers in that order, and LateUpdate then moves the item,
// so it follows the newest pointer position. _IsBeginDrag marks a press that hit an item, _IsDrag
// one that passed the threshold, and _IsRenderDrag a move still to be drawn. A release before the
// threshold is a tap; after it, DropDecision settles where the item ends up.
void GameManager::Update() {
    const bool down = engine::Input::GetMouseButtonDown(0);
    const bool held = engine::Input::GetMouseButton(0);
    const bool up = engine::Input::GetMouseButtonUp(0);

    if (!_IsReady || !_IsTouchReady) {
        if (down) PostTapAnyWhere();
        // A panel that opens in the middle of a press must not leave the car hanging
        // where the pointer was: the press is given up and the car goes home.
        if (_IsBeginDrag) CancelPress();
        return;
    }
    if (down && !_IsBeginDrag) OnPress();
    if (_IsBeginDrag && held) OnHold();
    if (_IsBeginDrag && up) OnRelease();
}

void GameManager::LateUpdate() {
    // The busy state taken at the press blocks the move here as well, so a busy item stays in its
    // cell.
    if (!_IsReady || !_IsRenderDrag || _IsNodeInBusy) return;
    _SetPosition = _DragPosition - _OffsetPosition;
    if (NodeComponent* dragged = _NodeComponentInDrag.get()) dragged->transform()->SetPosition(_SetPosition);
    // One move per request: OnHold must raise the flag again in the next frame.
    _IsRenderDrag = false;
}

void GameManager::OnPress() {
    PostTapAnyWhere();
    const engine::Vector3 point = ConvertScreenTouchToPosition();
    _SetPosition = point;
    // Kept for the whole press, since OnHold and CancelPress switch the icon of this cell on and
    // off.
    _PreviousIndex = GetIndexWithPosition(point);
    if (IsBonusPickUp(point)) return;

    NodeComponent* item = GetNodeInGrid(_PreviousIndex);
    // Stored before the null test, so a press on an empty cell also clears the item of the
    // previous press.
    _NodeComponentInDrag = item;
    if (!item) return;
    _IsBeginDrag = true;
    // Remembered as it was at the press; the release goes by this value even if the item changes
    // state in between.
    _IsNodeInBusy = item->IsBusy();
    _TransformInDrag = item->transform();
    const engine::Vector3 itemPosition = item->GetPosition();
    // Keeps the grabbed spot under the pointer. Pressing at x 2.3 on an item at 2.0 gives 0.3, so
    // a pointer at 5.3 puts the item at 5.0.
    _OffsetPosition = {point.x - itemPosition.x, point.y - itemPosition.y, 0};
}

void GameManager::OnHold() {
    _DragPosition = ConvertScreenTouchToPosition();
    _DragPosition.z = 0;
    if (_IsDrag) {
        _IsRenderDrag = true;
        return;
    }
    // Until the threshold is passed _SetPosition still holds the press point; from then on
    // LateUpdate reuses it for the item position. Squares are compared, which saves the root.
    const float dx = _SetPosition.x - _DragPosition.x;
    const float dy = _SetPosition.y - _DragPosition.y;
    if (dx * dx + dy * dy < kDragThreshold * kDragThreshold) return;

    // Set for busy items too, so that pulling on one is not taken for a tap at the release.
    _IsDrag = true;
    NodeComponent* item = _NodeComponentInDrag.get();
    if (item && !item->IsBusy())
        SetEnableNodeIconItem(item->GetLevel(), _PreviousIndex.x, _PreviousIndex.y, item->GetKey());
    if (_IsNodeInBusy) return;  // a busy item never follows the pointer
    if (item) {
        EnableOutlineSelected(item->GetId(), item->GetLevel());
        EnableDeleteHouse();
    }
    _IsRenderDrag = true;
}

void GameManager::OnRelease() {
    _IsBeginDrag = false;
    if (_IsEnableOutline) DisableOutlineSelected();

    NodeComponent* item = _NodeComponentInDrag.get();
    // The threshold was never passed, so this is a tap: a busy item gets TouchBusy, a free one
    // TouchHit.
    if (!_IsDrag) {
        if (item) {
            if (_IsNodeInBusy)
                item->TouchBusy();
            else
                item->TouchHit();
            PostCompletedHowToPlay();
        }
        return;
    }
    // A busy item was pulled but never moved, so there is nothing to drop.
    if (_IsNodeInBusy) {
        _IsDrag = false;
        return;
    }
    _IsDrag = false;
    // Cleared before the drop, or LateUpdate of this same frame would pull the item back under the
    // pointer.
    _IsRenderDrag = false;
    DropDecision(ConvertScreenTouchToPosition());
}

void GameManager::CancelPress() {
    _IsBeginDrag = false;
    _IsRenderDrag = false;
    if (_IsEnableOutline) DisableOutlineSelected();
    // Worked out before _IsDrag is cleared. An undragged or busy item never left its cell and
    // needs no way home.
    const bool wasDragged = _IsDrag && !_IsNodeInBusy;
    _IsDrag = false;
    if (!wasDragged) return;
    DisableDeleteHouse();
    if (NodeComponent* item = _NodeComponentInDrag.get()) {
        SetDisableNodeIconItem(_PreviousIndex.x, _PreviousIndex.y);
        // Home comes from the item's own cell index, which dragging does not change.
        const engine::Vector3 home = GetPositionWithIndex(item->GetIndexX(), item->GetIndexY());
        item->transform()->SetPosition(home);
    }
}

void GameManager::DropDecision(engine::Vector3 releasePoint) {
    // The cell is chosen by the item's centre, not by the pointer, so the grab offset is taken off
    // first.
    _SetPosition = releasePoint - _OffsetPosition;
    _LastIndex = GetIndexWithPosition(_SetPosition);
    NodeComponent* dragged = _NodeComponentInDrag.get();
    NodeComponent* target = GetNodeInGrid(_LastIndex);
    _NodeComponentMerge = target;

    if (dragged && target && !target->IsBusy() && _IsInteractGame) {
        // The dragged item is still stored in its old cell, so the target can be the item itself;
        // comparing ids keeps it from merging or swapping with itself.
        if (target->GetLevel() < GameConfig::_MaxLevelItem && target->GetLevel() == dragged->GetLevel() &&
            target->GetId() != dragged->GetId()) {
            Merge(dragged, target);
            return;
        }
        // There is no return after a swap: the dragged item still goes through the steps below.
        if (target->GetId() != dragged->GetId()) Swap(dragged, target);
    }

    if (dragged) {
        if (is_enable_delete_house && IsInsideDeleteHouse(dragged->GetPosition()) && IsHowToPlayCompleted()) {
            Delete(dragged);
        } else {
            // Dropping an item on its own cell counts as blocked too, because the grid still lists
            // it there, and so it flies back.
            const bool blocked = IsOutOfMaxBase(_LastIndex.x, _LastIndex.y) || IsOutOfGrid(_LastIndex.x, _LastIndex.y) ||
                                 IsExistsNodeInGrid(_LastIndex.x, _LastIndex.y);
            if (blocked) {
                if (IsSetItemForMinerGold(_SetPosition.x, _SetPosition.y, _SetPosition.z) && _IsInteractGame) {
                    if (TrackHandOff(dragged)) return;  // the hand-off plays its own sound and disarms the trash
                    PlaySound(SoundId::Backward);
                }
                FlyBack(dragged);
            } else {
                Park(dragged);
            }
            PlaySound(SoundId::Backward);
        }
    }
    DisableDeleteHouse();
}

bool GameManager::IsInsideDeleteHouse(engine::Vector3 position) {
    // Without a trash object nothing counts as inside, so no item can be deleted by a drop.
    if (!transform_delete_house) return false;
    transform_delete = transform_delete_house->transform();
    position_delete_house = transform_delete->position();
    const float halfWidth = width_delete_house * 0.5f;
    const float halfHeight = height_delete_house * 0.5f;
    return position.x > position_delete_house.x - halfWidth && position.x < position_delete_house.x + halfWidth &&
           position.y > position_delete_house.y - halfHeight && position.y < position_delete_house.y + halfHeight;
}

void GameManager::EnableDeleteHouse() {
    if (engine::ClipAnimation* animation = animation_delete_house.get()) animation->Play(animation->clip);
    // The flag is raised even when there is no animation, because DropDecision relies on it and
    // not on the clip.
    is_enable_delete_house = true;
}

void GameManager::DisableDeleteHouse() {
    if (engine::ClipAnimation* animation = animation_delete_house.get()) animation->Stop();
    is_enable_delete_house = false;
}

void GameManager::HandleStateInteractGame(const ActionParam& param) { OnInteractGame(UnboxBool(param, true)); }
