// The grid model of the board: cells, the usable block, positions, the free list,
// placing and storing items.
#include <algorithm>
#include <vector>


#include "board/GameManager.h"
#include "board/ItemNodeGroupData.h"
#include "board/LevelData.h"
#include "board/NodeGridComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "frame/GameConfig.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "state/PlayerData.h"
#include "state/Vector.h"

// Keeps the board as a grid sized once for the largest block, of which only the first _Column by
// _Row cells, and of those the first _MaxNodeActive counted row by row, are in use. InitNodes
// sizes the arrays, InitGrids fills them with hidden cells, and InstanceBase then picks the block
// for the player's level and shows it. Positions are centred on _DefaultPosition and depend on the
// block size, so they must be computed again whenever it changes. SetNodeInGrid is the one way to
// store or clear an item, as it also updates the cell's view and the save. The free list holds the
// empty usable cells from which new items draw their place.
engine::Vector3 GameManager::GetPositionWithIndex(int x, int y) {
    const float columns = static_cast<float>(_Column - 1) * 0.5f;
    const float rows = static_cast<float>(_Row - 1) * 0.5f;
    _SetPosition = {_DefaultPosition.x + (_WidthOffset + _DistanceOffset) * (static_cast<float>(x) - columns),
                    _DefaultPosition.y - (_HeightOffset + _DistanceOffset) * (static_cast<float>(y) - rows), 0};
    return _SetPosition;
}

// Inverse of GetPositionWithIndex for columns: a cell starts half a width left of its centre and
// also owns the gap to its right. With width 1, gap 0.2 and 3 columns, the centre of column 0
// gives 0.5 / 1.2 = 0.42, cut to 0. The result has no upper limit, so callers must check it
// against the grid.
int GameManager::GetIndexXWithPositionX(float px) const {
    const float v = (px + _WidthOffset * 0.5f - _DefaultPosition.x) / (_WidthOffset + _DistanceOffset) +
                    static_cast<float>(_Column - 1) * 0.5f;
    // The cast cuts toward zero, so -0.4 would become column 0; negative values are therefore
    // turned into -1 first.
    return v < 0 ? -1 : static_cast<int>(v);
}

int GameManager::GetIndexYWithPositionY(float py) const {
    // The whole cell height here (half the width for columns): a cell catches touches
    // from D below its centre to H above it.
    const float v = (_DefaultPosition.y - py + _HeightOffset) / (_HeightOffset + _DistanceOffset) +
                    static_cast<float>(_Row - 1) * 0.5f;
    return v < 0 ? -1 : static_cast<int>(v);
}

NodeIndex GameManager::GetIndexWithPosition(engine::Vector3 position) const {
    return {GetIndexXWithPositionX(position.x), GetIndexYWithPositionY(position.y)};
}

// Uses the board's own camera, or else the main one. With no camera at all the raw screen
// coordinates are returned.
engine::Vector3 GameManager::ConvertScreenTouchToPosition() const {
    const engine::Vector3 screen = engine::Input::mousePosition();
    engine::Camera* camera = _MainCamera ? _MainCamera.get() : engine::Camera::main();
    if (!camera) return {screen.x, screen.y, 0};
    engine::Vector3 world = camera->ScreenToWorldPoint(screen);
    world.z = 0;
    return world;
}

// Tests the allocated arrays, not the block in use. InitNodes gives the three arrays the same
// size, so the size of _ItemNode answers for _GridNode and _INodeGrids too.
bool GameManager::IsInsideGridArrays(int x, int y) const {
    return x >= 0 && y >= 0 && x < static_cast<int>(_ItemNode.size()) &&
           y < static_cast<int>(_ItemNode[static_cast<size_t>(x)].size());
}

// Gives null for an empty cell as well as for one outside the block, even if an item is still
// stored there; RelocateStrandedItems therefore reads the array directly.
NodeComponent* GameManager::GetNodeInGrid(int x, int y) const {
    if (IsOutOfGrid(x, y) || !IsInsideGridArrays(x, y)) return nullptr;
    return _ItemNode[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
}

// Unlike GetNodeInGrid this also reaches cells outside the present block, which is needed to hide
// them or clear their view.
NodeComponent* GameManager::GetGridNode(int x, int y) const {
    if (!IsInsideGridArrays(x, y)) return nullptr;
    return _GridNode[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
}

INodeGrid* GameManager::GetNodeGrid(int x, int y) const {
    // A view is only handed out while its cell object lives.
    if (!GetGridNode(x, y)) return nullptr;
    return _INodeGrids[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

// Level, id and unbox state must be set on the node before this call, because the view and the
// save are written from them. A null node empties the cell.
void GameManager::SetNodeInGrid(int x, int y, NodeComponent* node) {
    if (!IsInsideGridArrays(x, y)) {
        engine::LogError("GameManager: cell (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") is outside the grid");
        return;
    }
    _ItemNode[static_cast<size_t>(x)][static_cast<size_t>(y)] = node;
    INodeGrid* view = GetNodeGrid(x, y);
    if (node) {
        if (view) {
            view->SetInfo(node->GetId(), node->GetLevel());
            if (node->IsUnbox())
                view->EnableLevel(node->GetLevel());
            else
                view->DisableLevel();
        }
        PlayerData::SaveItemStatic(node->GetLevel(), x, y);
    } else {
        if (view) {
            view->SetInfo(-1, -1);
            view->DisableLevel();
        }
        // -1 is saved for an empty cell, and LoadBase skips cells with that value.
        PlayerData::SaveItemStatic(-1, x, y);
    }
}

bool GameManager::IsExistsNodeInGrid(int x, int y) const { return GetNodeInGrid(x, y) != nullptr; }

bool GameManager::IsOutOfGrid(int x, int y) const { return x < 0 || y < 0 || x >= _Column || y >= _Row; }

// Cells are numbered row by row. With 3 columns and 5 active cells, (1, 1) is number 4 and usable,
// while (2, 1) is number 5 and not.
bool GameManager::IsOutOfMaxBase(int x, int y) const { return x + y * _Column > _MaxNodeActive - 1; }

bool GameManager::IsUsableCell(int x, int y) const { return !IsOutOfGrid(x, y) && !IsOutOfMaxBase(x, y); }

// The two lists run in parallel: equal positions make one cell, so both must change together.
// Nothing checks for a cell already listed, so add a cell only once when it becomes empty.
void GameManager::SetFreeIndexGrid(int x, int y) {
    _FreeIndexXColumn.push_back(x);
    _FreeIndexYColumn.push_back(y);
}

// Removes the first match and does nothing when the cell is not listed.
void GameManager::SetUnFreeIndexGrid(int x, int y) {
    for (size_t k = 0; k < _FreeIndexXColumn.size(); ++k) {
        if (_FreeIndexXColumn[k] == x && _FreeIndexYColumn[k] == y) {
            _FreeIndexXColumn.erase(_FreeIndexXColumn.begin() + static_cast<std::ptrdiff_t>(k));
            _FreeIndexYColumn.erase(_FreeIndexYColumn.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
    }
}

// Draws a random empty cell and takes it off the list at once, so the next draw cannot return it.
// The caller must fill the cell or give it back. {-1, -1} means the board is full.
NodeIndex GameManager::GetFreeIndexGrid() {
    _FreeIndex = {-1, -1};
    if (_FreeIndexXColumn.empty()) return _FreeIndex;
    // The list size is passed as the upper bound, which has to be exclusive, as the size itself is
    // no valid index.
    const int k = engine::Random::Range(0, static_cast<int>(_FreeIndexXColumn.size()));
    _FreeIndex = {_FreeIndexXColumn[static_cast<size_t>(k)], _FreeIndexYColumn[static_cast<size_t>(k)]};
    _FreeIndexXColumn.erase(_FreeIndexXColumn.begin() + k);
    _FreeIndexYColumn.erase(_FreeIndexYColumn.begin() + k);
    return _FreeIndex;
}

bool GameManager::IsFreeIndexGrid() const { return !_FreeIndexXColumn.empty(); }

// With two or more free cells a new car always fits, and with none it never does. With exactly
// one, the car would fill the board, so some pair must be left to merge. A new level 3 beside 1, 2
// and 3 makes such a pair; beside 1, 2 and 4 it does not.
bool GameManager::CanTakeNewCar(int level) const {
    const int free = GetFreeCount();
    if (free != 1) return free > 1;
    // Parked cars, cars out on the track (they come back at a tap) and closed boxes all
    // count by their level; the top level merges no further.
    std::vector<int> levels{level};
    for (int x = 0; x < _Column; ++x)
        for (int y = 0; y < _Row; ++y)
            if (IsUsableCell(x, y))
                if (const NodeComponent* item = GetNodeInGrid(x, y)) levels.push_back(item->GetLevel());
    // Sorting brings equal levels next to each other, so comparing neighbours finds any pair.
    std::sort(levels.begin(), levels.end());
    for (std::size_t i = 1; i < levels.size(); ++i)
        if (levels[i] == levels[i - 1] && levels[i] < GameConfig::_MaxLevelItem) return true;
    return false;
}

NodeComponent* GameManager::SetBaseItemGrid(const ItemNodeData* data, int x, int y) {
    engine::GameObject* object = PoolExtension::GetPool(PoolEnums::PoolId::BaseItemGrid, true);
    NodeComponent* car = object ? object->GetComponent<NodeComponent>() : nullptr;
    if (!car) {
        engine::LogError("GameManager: no board car for cell (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        return nullptr;
    }
    const engine::Vector3 centre = GetPositionWithIndex(x, y);
    // Index, data and unbox state come before SetNodeInGrid, which copies level and id into the
    // cell's view and the save.
    car->SetIndex(x, y);
    car->SetPosition(centre.x, centre.y, centre.z);
    car->SetBusy(false);
    car->Init(data);
    car->SetEnable();
    car->SetUnbox(true);
    SetNodeInGrid(x, y, car);
    SetStateInGrid(x, y, true);
    FxAppear(car->transform());
    return car;
}

void GameManager::SetStateInGrid(int x, int y, bool isActive) {
    if (IsOutOfGrid(x, y)) return;
    if (INodeGrid* view = GetNodeGrid(x, y)) view->SetState(isActive);
}

void GameManager::SetEnableNodeIconItem(int level, int x, int y, const std::string& key) {
    if (IsOutOfGrid(x, y)) return;
    if (INodeGrid* view = GetNodeGrid(x, y)) view->EnableIconItem(level, key);
}

void GameManager::SetDisableNodeIconItem(int x, int y) {
    if (IsOutOfGrid(x, y)) return;
    if (INodeGrid* view = GetNodeGrid(x, y)) view->DisableIconItem();
}

void GameManager::SetEnableNodeIconBack(int x, int y) {
    if (IsOutOfGrid(x, y)) return;
    if (INodeGrid* view = GetNodeGrid(x, y)) view->EnableIconBack();
}

void GameManager::SetDisableNodeIconBack(int x, int y) {
    if (IsOutOfGrid(x, y)) return;
    if (INodeGrid* view = GetNodeGrid(x, y)) view->DisableIconBack();
}

void GameManager::EnableLevelNode(int x, int y, int level) {
    if (INodeGrid* view = GetNodeGrid(x, y)) view->EnableLevel(level);
}

void GameManager::DisableLevelNode(int x, int y) {
    if (INodeGrid* view = GetNodeGrid(x, y)) view->DisableLevel();
}

// Every usable cell gets the id and level of the dragged item and decides for itself what to show.
// Cell numbers grow with y, so the first unusable cell ends its column.
void GameManager::EnableOutlineSelected(int instanceId, int level) {
    for (int x = 0; x < _Column; ++x)
        for (int y = 0; y < _Row && IsUsableCell(x, y); ++y)
            if (INodeGrid* view = GetNodeGrid(x, y)) view->EnableOutline(instanceId, level);
    _IsEnableOutline = true;
}

void GameManager::DisableOutlineSelected() {
    for (int x = 0; x < _Column; ++x)
        for (int y = 0; y < _Row && IsUsableCell(x, y); ++y)
            if (INodeGrid* view = GetNodeGrid(x, y)) view->DisableOutline();
    _IsEnableOutline = false;
}

void GameManager::InitNodes() {
    // A negative size would turn into a huge number in the cast, so it is raised to 0.
    const size_t columns = static_cast<size_t>(std::max(_MaxColumn, 0));
    const size_t rows = static_cast<size_t>(std::max(_MaxRow, 0));
    // Sized for the largest block, so a growing board only shows more cells and never moves the
    // stored ones.
    _ItemNode.assign(columns, std::vector<engine::Ref<NodeComponent>>(rows));
    _GridNode.assign(columns, std::vector<engine::Ref<NodeComponent>>(rows));
    _INodeGrids.assign(columns, std::vector<INodeGrid*>(rows, nullptr));
}

// Needs the arrays from InitNodes, since cells are written by index without a check. Cells are
// made for the largest block and left disabled; InstanceBase enables those in use.
void GameManager::InitGrids() {
    engine::Transform* parent = _TransformStartPosition ? _TransformStartPosition->transform() : transform();
    for (int x = 0; x < _MaxColumn; ++x) {
        for (int y = 0; y < _MaxRow; ++y) {
            engine::GameObject* cell = _TransformNode ? _TransformNode(parent)
                                                      : NodeGridComponent::CreateTemplate(parent, {_WidthOffset, _HeightOffset});
            NodeComponent* node = cell ? cell->GetComponent<NodeComponent>() : nullptr;
            INodeGrid* view = dynamic_cast<INodeGrid*>(node);
            if (!node || !view) {
                engine::LogError("GameManager: the cell template has no NodeGridComponent");
                // A cell that cannot serve is removed from the scene, and its array entries stay
                // null, which the getters report as no cell.
                if (cell) engine::GameObject::Destroy(cell);
                continue;
            }
            const engine::Vector3 centre = GetPositionWithIndex(x, y);
            node->Init(nullptr);
            node->SetIndex(x, y);
            node->SetPosition(centre.x, centre.y, centre.z);
            node->SetEnable();
            _GridNode[static_cast<size_t>(x)][static_cast<size_t>(y)] = node;
            _INodeGrids[static_cast<size_t>(x)][static_cast<size_t>(y)] = view;
            view->DisableLevel();
            view->DisableIconBack();
            view->Disable();
        }
    }
}

// Chooses columns and rows for the allowed number of items, at least 4. Small counts keep the
// previous row number and widen the block; larger ones use full width and add rows. With 4 columns
// at most, 5 items in 2 rows give 5 / 2 + 5 % 2 = 3 columns. The block may hold more cells than
// items; IsOutOfMaxBase shuts the surplus off. Both maxima must be at least 2, or the clamp ranges
// would be reversed.
GameManager::BlockSize GameManager::ComputeBlockSize(int maxItem, int previousRow, int maxColumn, int maxRow) {
    BlockSize block;
    block.maxNodeActive = std::max(maxItem, 4);
    const int n = block.maxNodeActive;
    if (n < maxColumn + 2) {
        block.row = std::clamp(previousRow, 2, maxRow);
        block.column = std::clamp(n / block.row + n % block.row, 2, maxColumn);
    } else {
        block.column = maxColumn;
        block.row = std::clamp(n / maxColumn, 2, maxRow);
        // One more row for the remainder: 9 items in 4 columns give 2 rows with 1 left over, so 3
        // rows, if maxRow allows it.
        if (n - block.row * block.column > 0) block.row = std::clamp(block.row + 1, 0, maxRow);
    }
    return block;
}

void GameManager::InstanceBase() {
    const int maxItem = _LevelData ? _LevelData->GetMaxItemWithLevel(PlayerData::Level) : 0;
    // The present _Row goes in as the previous row number, so this must run before _Row is
    // overwritten below.
    const BlockSize block = ComputeBlockSize(maxItem, _Row, std::max(_MaxColumn, 2), std::max(_MaxRow, 2));
    _MaxNodeActive = block.maxNodeActive;
    // The maxima were raised to 2 for the calculation; this brings the result back within the
    // arrays.
    _Column = std::min(block.column, _MaxColumn);
    _Row = std::min(block.row, _MaxRow);

    for (int x = 0; x < _Column; ++x) {
        for (int y = 0; y < _Row && IsUsableCell(x, y); ++y) {
            NodeComponent* cell = GetGridNode(x, y);
            if (INodeGrid* view = GetNodeGrid(x, y)) view->Enable();
            // The new block has a new centre offset, so cells and the items on them are all placed
            // again.
            const engine::Vector3 centre = GetPositionWithIndex(x, y);
            if (NodeComponent* item = GetNodeInGrid(x, y)) item->SetPosition(centre.x, centre.y, centre.z);
            if (cell) cell->SetPosition(centre.x, centre.y, centre.z);
        }
    }
    _MaxBaseActive = _LevelData ? _LevelData->GetMaxItemInPlayWithLevel(PlayerData::Level) : 0;
    // Runs last because it judges cells by the new block size.
    RelocateStrandedItems();
}

void GameManager::RelocateStrandedItems() {
    // When the block changes its column count the row-by-row numbering of the cells
    // changes too, so a cell that was usable may fall outside the new block. Its item
    // would stay behind, stored but out of reach: it moves to the first empty usable
    // cell instead, and the stranded cell is hidden.
    for (int x = 0; x < static_cast<int>(_ItemNode.size()); ++x) {
        for (int y = 0; y < static_cast<int>(_ItemNode[static_cast<size_t>(x)].size()); ++y) {
            if (IsUsableCell(x, y)) continue;
            NodeComponent* item = _ItemNode[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
            if (!item) continue;
            const NodeIndex to = FirstEmptyUsableCell();
            if (to.x < 0) {
                // With no empty cell the item stays stored where it is, and a later call tries
                // again.
                engine::LogError("GameManager: no usable cell left for the item of cell (" + std::to_string(x) + ", " +
                                 std::to_string(y) + ")");
                continue;
            }
            MoveItemToCell(item, {x, y}, to);
            if (INodeGrid* view = GetNodeGrid(x, y)) view->Disable();
        }
    }
}

// Searches row by row, in the order the cells are numbered. The default index returned at the end
// stands for none, which the caller recognises by a negative x.
NodeIndex GameManager::FirstEmptyUsableCell() const {
    for (int y = 0; y < _Row; ++y)
        for (int x = 0; x < _Column; ++x)
            if (IsUsableCell(x, y) && !GetNodeInGrid(x, y)) return {x, y};
    return {};
}

void GameManager::MoveItemToCell(NodeComponent* item, NodeIndex from, NodeIndex to) {
    // The running mark and the out state are read before the old cell is cleared, so both can be
    // carried over.
    const int running = PlayerData::LoadItemMoving(from.x, from.y);
    INodeGrid* fromView = GetNodeGrid(from.x, from.y);
    const auto* fromCell = dynamic_cast<const NodeGridComponent*>(fromView);
    const bool out = fromCell && fromCell->_IsBusy;  // the cell shows its car is on the track
    SetNodeInGrid(from.x, from.y, nullptr);
    if (fromView) {
        fromView->DisableIconBack();
        fromView->DisableIconItem();
    }
    item->SetIndex(to.x, to.y);
    const engine::Vector3 centre = GetPositionWithIndex(to.x, to.y);
    item->SetPosition(centre.x, centre.y, centre.z);
    SetNodeInGrid(to.x, to.y, item);
    // The target was empty and may be on the free list; left there, a new car could be drawn onto
    // the moved one.
    SetUnFreeIndexGrid(to.x, to.y);
    if (running != -1) {
        // A car out on the track keeps running; its mark follows it to the new cell.
        PlayerData::SaveItemMoving(-1, from.x, from.y);
        PlayerData::SaveItemMoving(running, to.x, to.y);
    }
    if (out) {
        SetEnableNodeIconBack(to.x, to.y);
        SetEnableNodeIconItem(item->GetLevel(), to.x, to.y, item->GetKey());
    }
}

// Rebuilds the list from the grid, so whatever it held before does not matter. It must follow any
// change of the block size, as it counts cells by _Column and _MaxNodeActive.
void GameManager::InitFreeList() {
    _FreeIndexXColumn.clear();
    _FreeIndexYColumn.clear();
    for (int x = 0; x < _Column; ++x)
        for (int y = 0; y < _Row && x + y * _Column <= _MaxNodeActive - 1; ++y)
            if (!IsExistsNodeInGrid(x, y)) SetFreeIndexGrid(x, y);
}

void GameManager::UpdateFreeList() { InitFreeList(); }

// Restores the parked items from the save. It may run before or after InitFreeList: loaded cells
// are struck off the list here, and InitFreeList skips occupied ones.
void GameManager::LoadBase() {
    for (int x = 0; x < _Column; ++x) {
        for (int y = 0; y < _Row && x + y * _Column <= _MaxNodeActive - 1; ++y) {
            const int level = PlayerData::LoadLevelItemStatic(x, y);
            if (level == -1) continue;
            const ItemNodeData* data = _ItemNodeGroupData ? _ItemNodeGroupData->GetDataItemWithLevel(level) : nullptr;
            if (!data) {
                engine::LogError("GameManager: no catalogue to load the car of cell (" + std::to_string(x) + ", " +
                                   std::to_string(y) + ")");
                // The saved level is left untouched, so the car can still be restored by a later
                // load.
                continue;
            }
            if (SetBaseItemGrid(data, x, y)) SetUnFreeIndexGrid(x, y);
        }
    }
}

// Returns the place of the cell and not of the item. Vector3Null means that no busy item with a
// living cell was found.
engine::Vector3 GameManager::GetPositionBusyItemNode() const {
    for (int x = 0; x < _Column; ++x)
        for (int y = 0; y < _Row; ++y)
            if (NodeComponent* item = GetNodeInGrid(x, y); item && item->IsBusy())
                if (NodeComponent* cell = GetGridNode(x, y)) return cell->GetPosition();
    return Vector::Vector3Null;
}

engine::Vector3 GameManager::GetPositionFreeItemNode() const {
    for (int x = 0; x < _Column; ++x)
        for (int y = 0; y < _Row; ++y)
            if (NodeComponent* item = GetNodeInGrid(x, y); item && !item->IsBusy()) return item->GetPosition();
    return Vector::Vector3Null;
}

// Returns the positions of two different free items of equal level, the first such pair in column
// order, or an empty list. Callers must test for empty before reading the two entries.
std::vector<engine::Vector3> GameManager::GetRandomFreeToUseItemNode() const {
    for (int ax = 0; ax < _Column; ++ax) {
        for (int ay = 0; ay < _Row; ++ay) {
            NodeComponent* a = GetNodeInGrid(ax, ay);
            if (!a || a->IsBusy()) continue;
            for (int bx = 0; bx < _Column; ++bx) {
                for (int by = 0; by < _Row; ++by) {
                    NodeComponent* b = GetNodeInGrid(bx, by);
                    if (b && !b->IsBusy() && b->GetId() != a->GetId() && b->GetLevel() == a->GetLevel())
                        return {a->GetPosition(), b->GetPosition()};
                }
            }
        }
    }
    return {};
}
