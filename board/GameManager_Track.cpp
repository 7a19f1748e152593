// The board's side of the track: the drop area, the count of running cars, sending
// a car out, calling it back, and restoring the running cars at start-up.
#include <algorithm>
#include <string>

#include "board/GameManager.h"
#include "board/ItemNodeGroupData.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/Contains.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "income/BasePlaneComponent.h"
#include "income/BasePlaneMoving.h"
#include "state/PlayerData.h"

// True when the point lies inside the rectangle around position_earth and the track has room. The
// bounds are strict: with centre 0 and Width_Earth 4, x = 1.9 is inside and x = 2 is not. A full
// track refuses the drop wherever it lands.
bool GameManager::IsSetItemForMinerGold(float x, float y, float /*z*/) const {
    const float halfWidth = Width_Earth * 0.5f;
    const float halfHeight = Height_Earth * 0.5f;
    return x > position_earth.x - halfWidth && x < position_earth.x + halfWidth && y > position_earth.y - halfHeight &&
           y < position_earth.y + halfHeight && _NumberBaseActive < _MaxBaseActive;
}

// Call after each change of _NumberBaseActive: it refreshes the "3/10" style label and saves the
// count. The save happens even without a label.
void GameManager::UpdateBaseActiveForEarning() {
    if (engine::Text* text = _TextBaseActive.get())
        text->SetText(std::to_string(_NumberBaseActive) + "/" + std::to_string(_MaxBaseActive));
    PlayerData::SaveTotalItemMoving(_NumberBaseActive);
}

void GameManager::MinusBaseActive() {
    // Clamped so that an extra call cannot take the count below 0.
    _NumberBaseActive = std::max(_NumberBaseActive - 1, 0);
    UpdateBaseActiveForEarning();
}

// Reads the live position while the scene object exists, and otherwise the one stored by StartUp.
engine::Vector3 GameManager::GetPositionEndLine() const {
    return _TransformEndLine ? _TransformEndLine->transform()->position() : _PositionEndLine;
}

engine::Vector3 GameManager::GetLocalPositionEndLine() const {
    return _TransformEndLine ? _TransformEndLine->transform()->localPosition() : _PositionEndLine;
}

engine::Vector3 GameManager::GetPositionStartLine() const {
    return transform_earth ? transform_earth->transform()->position() : position_earth;
}

// Everything that can fail is checked before any state changes, so false means the count, cell and
// car are as they were and the caller still has to place the node. On true the car stays in its
// grid cell, disabled and busy, while a pooled runner takes its place on the track.
bool GameManager::TrackHandOff(NodeComponent* dragged) {
    auto* car = dynamic_cast<BasePlaneComponent*>(dragged);
    engine::GameObject* object = car ? PoolExtension::GetPool(PoolEnums::PoolId::BaseItemMoving, true) : nullptr;
    BasePlaneMoving* runner = object ? object->GetComponent<BasePlaneMoving>() : nullptr;
    if (!runner) {
        // An object without the runner component goes back to its pool instead of being lost.
        if (object) PoolExtension::SetPool(PoolEnums::PoolId::BaseItemMoving, object);
        return false;
    }
    const NodeIndex cell = _PreviousIndex;
    ++_NumberBaseActive;
    UpdateBaseActiveForEarning();
    // The ghost icon shown since the drag began stays too: a cell whose car is out shows both.
    SetEnableNodeIconBack(cell.x, cell.y);
    car->SetDisable();
    car->SetBusy(true);
    car->SetPlaneMoving(runner);
    // The group data is looked up by level; the car's own data serves only when no group is set.
    const ItemNodeData* data = _ItemNodeGroupData ? _ItemNodeGroupData->GetDataItemWithLevel(car->GetLevel())
                                                  : car->GetItemNodeData();
    runner->SetItemData(data);
    runner->Register(Contains::StartIndexPoint);

    InstanceFxFireWork(_TextBaseActive ? _TextBaseActive->transform()->position() : GetPositionStartLine());
    // Stored per cell, which is how LoadBaseMoving later finds the cars that were out.
    PlayerData::SaveItemMoving(car->GetLevel(), cell.x, cell.y);
    PostCompletedHowToPlay();
    DisableDeleteHouse();
    PlaySound(SoundId::PutItemsEarning);
    return true;
}

// Reverses the hand-off: the runner flies to the cell, then the parked car is enabled again and
// the runner returns to its pool. The board is held for the flight.
void GameManager::SetItemBackToNode(int x, int y, BasePlaneMoving* runner, NodeComponent* car) {
    if (!runner || !car) return;
    _IsReady = false;
    const engine::Vector3 centre = GetPositionWithIndex(x, y);
    engine::Ref<BasePlaneMoving> runnerRef = runner;
    engine::Ref<NodeComponent> carRef = car;
    // Kept in a variable because it runs either from the tween or directly below. Both objects are
    // tested separately, so losing one still restores the other and releases the board.
    auto arrive = [this, x, y, centre, runnerRef, carRef] {
        SetDisableNodeIconBack(x, y);
        SetDisableNodeIconItem(x, y);
        _IsReady = true;
        if (NodeComponent* parked = carRef.get()) {
            parked->SetEnable();
            parked->SetBusy(false);
            parked->transform()->SetPosition(centre);
        }
        if (BasePlaneMoving* back = runnerRef.get()) back->ReturnToPools();
        PlaySound(SoundId::PutItemsBack);
    };
    // Ends a tween already running on the runner, so it does not compete with the flight home.
    engine::Tween::Complete(runner->transform(), false);
    // A move that is not active would never report completion, leaving the board held and the car
    // disabled, so the arrival is then run at once.
    if (!engine::Tween::Move(runner->transform(), centre, 0.2f).OnComplete(arrive).IsActive()) arrive();
}

void GameManager::LoadBaseMoving() {
    for (int x = 0; x < _Column; ++x) {
        // Cells are numbered x + y * _Column and only the first _MaxNodeActive are visited. With 4
        // columns, cell (1, 2) is number 9 and needs _MaxNodeActive of at least 10.
        for (int y = 0; y < _Row && x + y * _Column <= _MaxNodeActive - 1; ++y) {
            // -1 means no car was out from this cell.
            if (PlayerData::LoadItemMoving(x, y) == -1) continue;
            auto* car = dynamic_cast<BasePlaneComponent*>(GetNodeInGrid(x, y));
            if (!car) continue;
            engine::GameObject* object = PoolExtension::GetPool(PoolEnums::PoolId::BaseItemMoving, true);
            BasePlaneMoving* runner = object ? object->GetComponent<BasePlaneMoving>() : nullptr;
            if (!runner) {
                if (object) PoolExtension::SetPool(PoolEnums::PoolId::BaseItemMoving, object);
                // Without a runner the car simply stays parked and is not counted.
                continue;
            }
            ++_NumberBaseActive;
            UpdateBaseActiveForEarning();
            SetEnableNodeIconBack(x, y);
            SetEnableNodeIconItem(car->GetLevel(), x, y, car->GetKey());
            car->SetDisable();
            car->SetBusy(true);
            car->SetPlaneMoving(runner);
            const ItemNodeData* data = _ItemNodeGroupData ? _ItemNodeGroupData->GetDataItemWithLevel(car->GetLevel())
                                                          : car->GetItemNodeData();
            runner->SetItemData(data);
            // A restored car registers with -1, where a fresh hand-off passes StartIndexPoint.
            runner->Register(-1);
        }
    }
}
