/*
 * Puts closed gift boxes on the board and swaps each for its car when tapped. PlaceBox takes a
 * free cell, fetches a box from the pool, sets it up and records it in the grid. SetPosition runs
 * the fall and raises IsReady on landing; from then on a tap coming through TouchBusy lets UnBox
 * put the car in the same cell and hand the box back to the pool. IsReady is what keeps a falling
 * or already opened box from opening.
 */
#include "board/BoxBehaviour.h"

#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "board/ItemNodeGroupData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "ui/SoundManagerExtension.h"

namespace {

constexpr int kBoxSortingOrder = 10;  // with the parked cars, above the cells
constexpr engine::Vector2 kBoxSize{1.1f, 1.1f};

}  // namespace

engine::GameObject* BoxBehaviour::CreateTemplate(engine::Transform* parent, const BoxData& boxData) {
    engine::GameObject* object = engine::GameObject::Create("BoxBehaviour", parent);
    engine::GameObject* picture = engine::GameObject::Create("Box", object->transform());
    auto* renderer = picture->AddComponent<engine::SpriteRenderer>();
    renderer->sortingOrder = kBoxSortingOrder;
    renderer->size = kBoxSize;

    auto* box = object->AddComponent<BoxBehaviour>();
    box->_PoolId = static_cast<std::int32_t>(PoolEnums::PoolId::BaseItemBox);
    box->_SpriteBox = renderer;
    box->_BoxData = boxData;
    // Comes after the two fields above because SetIcon reads both. The shop picture is only a
    // start value: PlaceBox sets the kind on every placement.
    box->SetIcon(BoxId::ShopBox);
    return object;
}

NodeComponent* BoxBehaviour::TouchBusy() {
    UnBox();
    return this;
}

NodeComponent* BoxBehaviour::SetPosition(float x, float y, float /*z*/) {
    engine::Transform* self = transform();
    // A drop still running is dropped without its landing: this one lands instead.
    engine::Tween::Kill(self);
    // Also closes a box that had landed and is now moved, until it lands again. For a cell at y =
    // 2 the fall starts at 5 and ends at 2 after 0.2 seconds.
    IsReady = false;
    self->SetPosition({x, y + kDropHeight, 0});
    engine::Ref<BoxBehaviour> box(this);
    engine::Tween::Move(self, {x, y, 0}, kDropSeconds).SetEase(engine::Ease::OutBack).OnComplete([box] {
        if (!box) return;
        box->IsReady = true;
        SoundManagerExtension::PlayAudioSound(box.get(), SoundId::BoxAppear);
    });
    return this;
}

void BoxBehaviour::SetIcon(BoxId id) {
    const engine::Sprite* icon = _BoxData.GetIcon(id);
    if (!icon) {
        engine::LogError("BoxBehaviour: no picture for box " + std::to_string(static_cast<int>(id)));
        return;
    }
    if (engine::SpriteRenderer* renderer = _SpriteBox.get()) renderer->sprite = *icon;
}

void BoxBehaviour::UnBox() {
    if (!IsReady) return;
    // Read before the box goes back to its pool, since both bursts below still need the place
    // where it stood.
    const engine::Vector3 position = GetPosition();
    if (GameManager* board = GameManager::Instance()) {
        // No car to put in its place: the box stays closed for a later tap.
        if (!board->SetBaseItemGrid(_ItemNodeData, _XColumn, _YRow)) return;
    }
    // Cleared only once the car has the cell, so a refused opening can be tried again, while a
    // second call after a successful one stops at the first check.
    IsReady = false;
    SoundManagerExtension::PlayAudioSound(this, SoundId::BoxOpen);
    PoolExtension::SetPool(PoolEnums::PoolId::BaseItemBox, gameObject());
    if (GameActionManager* actions = GameActionManager::Instance()) {
        actions->InstanceFxTapBox(position.x, position.y, position.z);
        actions->InstanceFxFireWork(position.x, position.y, position.z);
    }
}

BoxBehaviour* BoxBehaviour::PlaceBox(GameManager& board, int itemLevel, BoxId id) {
    // Asked before a cell is taken, so a refusal here has nothing to give back.
    if (!board.CanTakeNewCar(itemLevel)) return nullptr;
    const NodeIndex cell = board.GetFreeIndexGrid();
    // A full board shows up as an index outside the grid; no cell was taken, so none is freed.
    if (board.IsOutOfGrid(cell.x, cell.y)) return nullptr;

    const ItemNodeData* data =
        board._ItemNodeGroupData ? board._ItemNodeGroupData->GetDataItemWithLevel(itemLevel) : nullptr;
    // Each step yields null if the one before did, so without a catalogue entry the pool is not
    // asked at all.
    engine::GameObject* object = data ? PoolExtension::GetPool(PoolEnums::PoolId::BaseItemBox, true) : nullptr;
    BoxBehaviour* box = object ? object->GetComponent<BoxBehaviour>() : nullptr;
    if (!box) {
        engine::LogError("BoxBehaviour: no gift box for a car of level " + std::to_string(itemLevel));
        // Undoes what was taken so far: the pooled object, if there was one, and then the cell.
        if (object) PoolExtension::SetPool(PoolEnums::PoolId::BaseItemBox, object);
        board.SetFreeIndexGrid(cell.x, cell.y);
        return nullptr;
    }
    const engine::Vector3 centre = board.GetPositionWithIndex(cell.x, cell.y);
    box->SetBusy(false);
    box->SetIndex(cell.x, cell.y);
    // Clears IsReady and starts the drop, so a reused box does not keep the landed state of its
    // last use.
    box->SetPosition(centre.x, centre.y, centre.z);
    box->Init(data);
    box->SetEnable();
    box->SetUnbox(false);
    box->SetIcon(id);
    board.SetNodeInGrid(cell.x, cell.y, box);
    // A bought box is not a merge target while a car of its level is dragged.
    if (id == BoxId::ShopBox) board.SetStateInGrid(cell.x, cell.y, false);
    return box;
}
