#pragma once
// The board controller: the parking grid (cells, the usable block per player level,
// cell and world-position conversion, the free list, placing and storing items), the
// pointer handling with press, drag and release, the drop decision (merge, swap,
// trash, park, track hand-off, fly back) and its short animations, the count of cars
// on the track, and the board's start-up sequence.
//
// Talks to: PlayerData (cells, running cars, unlocks), the pools (cars, boxes,
// effects), the track (GameMovingManager through the running twin), EarningManager
// and GameActionManager (payouts and flights), the sound manager, and the action bus
// (SetStateInteractGame). Absent controllers are skipped.
//
// Source files by topic: GameManager_Grid.cpp (grid model), GameManager_Drag.cpp
// (input and the drop decision), GameManager_Sequences.cpp (merge, swap, park, fly
// back, delete), GameManager_Track.cpp (drop area, running-car counter, hand-off,
// recall, restore), GameManager_Effects.cpp (board effects), GameManager_Startup.cpp,
// GameManager_Calls.cpp (calls into controllers that may be absent), and
// GameManager_Boxes.cpp (gift boxes).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/INodeGrid.h"
#include "board/NodeComponent.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "frame/ActionParam.h"
#include "frame/PoolData.h"
#include "frame/Singleton.h"
#include "ui/SoundEnums.h"

class BasePlaneMoving;
class ItemNodeGroupData;
class LevelData;
struct ItemNodeData;

namespace engine {
class Camera;
class ClipAnimation;
class GameObject;
class ParticleEffect;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

// A cell of the grid: column x, row y (row 0 is the top row).
struct NodeIndex {
    int x = -1;
    int y = -1;
    bool operator==(const NodeIndex&) const = default;
};

class GameManager : public Singleton<GameManager> {
public:
    GameManager() = default;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    static constexpr float kDragThreshold = 0.1f;   // world units before a press becomes a drag
    static constexpr int kTutorialHowToPlayGame = 1;  // the first-run tutorial's id

    // Registers the singleton.
    void Awake() override;
    // The board's start-up sequence (GameManager_Startup.cpp).
    void Start() override;
    // Pointer press, drag and release.
    void Update() override;
    // Moves the dragged item to the pointer after every other update.
    void LateUpdate() override;
    // Removes the bus listener and stores the multi-reward time.
    void OnDestroy() override;

    // Grid (GameManager_Grid.cpp):
    // Centre of cell (x, y); also stored in _SetPosition.
    engine::Vector3 GetPositionWithIndex(int x, int y);
    // Column / row under a world coordinate; -1 left of / above the block.
    int GetIndexXWithPositionX(float px) const;
    int GetIndexYWithPositionY(float py) const;
    NodeIndex GetIndexWithPosition(engine::Vector3 position) const;
    // The pointer in world coordinates through the main camera (z = 0).
    engine::Vector3 ConvertScreenTouchToPosition() const;
    // The item in the cell; null outside the block.
    NodeComponent* GetNodeInGrid(int x, int y) const;
    NodeComponent* GetNodeInGrid(NodeIndex index) const { return GetNodeInGrid(index.x, index.y); }
    // Stores the item (or null) in the cell, updates the cell view and persists the
    // cell's level; no bounds check beyond the grid arrays.
    void SetNodeInGrid(int x, int y, NodeComponent* node);
    bool IsExistsNodeInGrid(int x, int y) const;
    bool IsOutOfGrid(int x, int y) const;
    bool IsOutOfMaxBase(int x, int y) const;
    // The free list: append (no duplicate check), remove the first equal entry, take a
    // random entry ((-1, -1) when empty), and whether it holds any entry.
    void SetFreeIndexGrid(int x, int y);
    void SetUnFreeIndexGrid(int x, int y);
    NodeIndex GetFreeIndexGrid();
    bool IsFreeIndexGrid() const;
    int GetFreeCount() const { return static_cast<int>(_FreeIndexXColumn.size()); }
    // Whether a new car (bought, won or given) of `level` may take a free cell. The last
    // free cell only takes a car that leaves a merge on the full board, so the board can
    // never fill up with cars that no merge, purchase or reward can move on.
    bool CanTakeNewCar(int level) const;
    // Places an opened car of `data` from the BaseItemGrid pool in the cell; returns it,
    // null when the pool gives none. The free list is not touched.
    NodeComponent* SetBaseItemGrid(const ItemNodeData* data, int x, int y);
    void SetStateInGrid(int x, int y, bool isActive);
    void SetEnableNodeIconItem(int level, int x, int y, const std::string& key);
    void SetDisableNodeIconItem(int x, int y);
    void SetEnableNodeIconBack(int x, int y);
    void SetDisableNodeIconBack(int x, int y);
    void EnableLevelNode(int x, int y, int level);
    void DisableLevelNode(int x, int y);
    // Merge outlines on every usable cell for the dragged item (id, level).
    void EnableOutlineSelected(int instanceId, int level);
    void DisableOutlineSelected();
    // Allocates the cell arrays and builds every cell (hidden) from _TransformNode.
    void InitNodes();
    void InitGrids();
    // Sizes and lays out the usable block for the player level (start-up, level-up).
    void InstanceBase();
    // Builds the free list anew from the usable empty cells.
    void InitFreeList();
    void UpdateFreeList();
    // Recreates the parked cars from the store.
    void LoadBase();
    // Tutorial queries: the cell of the first busy item, the first idle item (Vector3Null
    // when none), and the positions of two idle items of equal level (empty when none).
    engine::Vector3 GetPositionBusyItemNode() const;
    engine::Vector3 GetPositionFreeItemNode() const;
    std::vector<engine::Vector3> GetRandomFreeToUseItemNode() const;
    // The cell object and its view; null outside the grid arrays.
    NodeComponent* GetGridNode(int x, int y) const;
    INodeGrid* GetNodeGrid(int x, int y) const;
    // Whether (x, y) is a usable cell of the current block.
    bool IsUsableCell(int x, int y) const;
    // The sizing rule alone: the block for `maxItem` usable cells given the previous row
    // count and the largest grid.
    struct BlockSize {
        int maxNodeActive = 0;
        int column = 0;
        int row = 0;
    };
    static BlockSize ComputeBlockSize(int maxItem, int previousRow, int maxColumn, int maxRow);

    // Interaction (GameManager_Drag.cpp):
    // Panels block and unblock board touches.
    void EnableTouch() { _IsTouchReady = true; }
    void DisableTouch() { _IsTouchReady = false; }
    // The tutorial's lock of merges, swaps and hand-offs.
    void OnInteractGame(bool isInteract) { _IsInteractGame = isInteract; }
    // The SetStateInteractGame bus listener.
    void HandleStateInteractGame(const ActionParam& param);
    // The release of a drag: merge, swap, trash, park, hand-off or fly back.
    void DropDecision(engine::Vector3 releasePoint);
    // Whether the world point lies strictly inside the trash rectangle.
    bool IsInsideDeleteHouse(engine::Vector3 position);
    void EnableDeleteHouse();
    void DisableDeleteHouse();
    // A new highest item level: store it, open the unlock panel, check the rate prompt.
    void SetUnlockHighItem(int level);

    // Track (GameManager_Track.cpp):
    // Whether a car dropped at that point goes onto the track (inside the track area
    // while fewer than _MaxBaseActive cars run).
    bool IsSetItemForMinerGold(float x, float y, float z) const;
    bool IsMaxBaseActive() const { return _NumberBaseActive >= _MaxBaseActive; }
    // Writes "{running}/{allowed}" into the counter and stores the running count.
    void UpdateBaseActiveForEarning();
    void MinusBaseActive();
    // Flies a recalled running car back into cell (x, y) and parks the car again.
    void SetItemBackToNode(int x, int y, BasePlaneMoving* runner, NodeComponent* car);
    // Puts every stored running car back on the track (no limit test).
    void LoadBaseMoving();
    engine::Vector3 GetPositionEndLine() const;
    engine::Vector3 GetLocalPositionEndLine() const;
    engine::Vector3 GetPositionStartLine() const;

    // Gift boxes (GameManager_Boxes.cpp):
    // Places a shop box holding a car of item_level in a random free cell; nothing when
    // the board is full (the reward is lost).
    void SetBoxReward(int item_level);
    // A reward box (missions, wheel), level from ApplicationManager::GetRandomItemReward().
    void SetRandomReward();
    // A free box (free-car offer), level from ApplicationManager::GetRandomItemTouchBox().
    void SetRandomTouchBoxReward();
    // Opens every closed box of the usable block that finished dropping.
    void ForceUnlockAllBoxes();

    // Effects (GameManager_Effects.cpp):
    // Each first finishes any tween running on the same object, with its callbacks.
    void FxMoveNode(engine::Vector3 position, engine::Transform* target, std::function<void()> onCompleted = {});
    void FxPutNode(engine::Transform* target, std::function<void()> onCompleted = {});
    void FxTapNode(engine::Transform* target, std::function<void()> onCompleted = {});
    void FxAppear(engine::Transform* target, std::function<void()> onCompleted = {});
    void FxDeAppear(engine::Transform* target, std::function<void()> onCompleted = {});
    // Moves both apart by one unit and back together at `position` (local), 0.4 s.
    void FxMergeTwo(engine::Vector3 position, engine::Transform* first, engine::Transform* second,
                    std::function<void()> onCompleted);
    // Stars from `start` to `end` (0.5 s); onCompleted at once when the pool is empty.
    void FxStarsExp(engine::Vector3 start, engine::Vector3 end, std::function<void()> onCompleted);
    void FXSunshine(engine::Vector3 position);
    void FxShakeScale(engine::Transform* target);
    void ShakeEndLine();
    void ShakeCoins();
    void FxExploseGold();
    // Floating payout text from the FxRaiseGold pool; nothing when the pool is empty.
    void FxDisplayGold(float x, float y, float z, const std::string& text);
    // The gem shower with count / 20 gems, when the gem effect exists.
    void FxGem(int count);
    // Coins paid with a visible effect (defined with the coin effects).
    void FxEarnCoin(double amount, int unit, float x, float y, float z);
    void FxDisplayEarnCoin(double amount, int unit, float x, float y, float z);

    // Designer fields (set by the scene builder before Start):
    PoolTemplate _TransformNode;                          // builds one cell under the given parent
    engine::Ref<engine::GameObject> _TransformStartPosition;  // parent of the cells; grid centre
    int _MaxRow = 0;                                      // largest grid
    int _MaxColumn = 0;
    float _DistanceOffset = 0;                            // gap between cells (world units)
    float _WidthOffset = 1;                               // cell width (world units)
    float _HeightOffset = 1;                              // cell height (world units)
    const ItemNodeGroupData* _ItemNodeGroupData = nullptr;  // the car catalogue
    const LevelData* _LevelData = nullptr;                // the player-level table

    engine::Ref<engine::GameObject> transform_earth;      // centre of the track area
    float Width_Earth = 0;                                // track area size (world units)
    float Height_Earth = 0;
    engine::Ref<engine::GameObject> _TransformEndLine;    // finish line of the track
    engine::Ref<engine::ClipAnimation> _AnimationEndLine;  // optional finish-line shake
    engine::Ref<engine::ClipAnimation> _AnimationCoin;     // optional coin-pile shake
    engine::Ref<engine::ParticleEffect> _FxExploseGold;    // optional gold burst
    engine::Ref<engine::Text> _TextBaseActive;            // counter of cars on the track
    engine::Ref<engine::SpriteRenderer> transform_delete_house;  // the trash
    engine::Ref<engine::ClipAnimation> animation_delete_house;   // played while a drop could go to the trash
    engine::Vector3 _PositionHubExp;                      // where merge stars fly when there is no HUD

    // Grid state:
    engine::Vector3 _DefaultPosition;                     // grid centre, read at start-up
    int _Column = 0;                                      // current usable block
    int _Row = 0;
    int _MaxNodeActive = 0;                               // usable cells
    int _MaxBaseActive = 0;                               // cars allowed on the track
    std::vector<std::vector<engine::Ref<NodeComponent>>> _ItemNode;  // [column][row] items
    std::vector<std::vector<engine::Ref<NodeComponent>>> _GridNode;  // [column][row] cells
    std::vector<std::vector<INodeGrid*>> _INodeGrids;    // the cells' views (alive with _GridNode)
    std::vector<int> _FreeIndexXColumn;                   // free list, columns
    std::vector<int> _FreeIndexYColumn;                   // free list, rows (same length)
    NodeIndex _FreeIndex;                                 // last cell taken from the free list
    engine::Vector3 _SetPosition;                         // scratch: last cell centre / press point

    // Interaction state:
    bool _IsReady = false;        // no board animation holds the board
    bool _IsTouchReady = false;   // no panel is open
    bool _IsInteractGame = false;  // the tutorial allows merges, swaps and hand-offs
    bool _IsBeginDrag = false;    // a press on an item is in progress
    bool _IsDrag = false;         // the press moved far enough to be a drag
    bool _IsNodeInBusy = false;   // the pressed item was busy at press time
    bool _IsRenderDrag = false;   // move the dragged item after this frame
    bool _IsEnableOutline = false;  // merge outlines are shown
    NodeIndex _PreviousIndex;     // cell under the press point
    NodeIndex _LastIndex;         // cell under the release point
    engine::Ref<NodeComponent> _NodeComponentInDrag;  // the pressed item
    engine::Ref<NodeComponent> _NodeComponentMerge;   // the item in the release cell
    engine::Transform* _TransformInDrag = nullptr;    // transform of the pressed item (alive with it)
    engine::Vector3 _DragPosition;                    // current pointer point, z = 0
    engine::Vector3 _OffsetPosition;                  // press point less the item's position
    engine::Ref<engine::Camera> _MainCamera;          // taken at start-up

    // Track and trash state:
    engine::Vector3 position_earth;       // track area centre, read at start-up
    engine::Vector3 _PositionEndLine;     // finish line, read at start-up
    engine::Transform* transform_base_active = nullptr;  // the counter's transform (alive with the text)
    int _NumberBaseActive = 0;            // cars on the track now
    engine::Transform* transform_delete = nullptr;       // the trash's transform (alive with the trash)
    float width_delete_house = 0;         // trash size, measured at start-up (world units)
    float height_delete_house = 0;
    engine::Vector3 position_delete_house;  // trash position at the last test
    bool is_enable_delete_house = false;  // the trash accepts a drop

private:
    // Grid upkeep after the block was sized again.
    void RelocateStrandedItems();
    NodeIndex FirstEmptyUsableCell() const;
    void MoveItemToCell(NodeComponent* item, NodeIndex from, NodeIndex to);
    // Start-up steps.
    void StartUp();
    void MeasureDeleteHouse();
    // Offers the offline earnings at the online rate (both controllers present).
    void LoadRevenueOffline();
    void ExecuteHowToPlay();
    // Input phases.
    void OnPress();
    void OnHold();
    void OnRelease();
    // Gives up a press the board can no longer finish (a panel opened).
    void CancelPress();
    // Drop sequences (GameManager_Sequences.cpp).
    void Merge(NodeComponent* dragged, NodeComponent* target);
    void OnMergeCompleted(NodeComponent* dragged, NodeComponent* target);
    void Swap(NodeComponent* dragged, NodeComponent* target);
    void Park(NodeComponent* dragged);
    void FlyBack(NodeComponent* dragged);
    void Delete(NodeComponent* dragged);
    // Sends the dragged car to the track; false when the runner or car part is missing.
    bool TrackHandOff(NodeComponent* dragged);
    // Gives an item back to its pool and hides it.
    void ReturnItemToPool(NodeComponent* item);
    // Calls into controllers that may be absent.
    static bool IsHowToPlayCompleted();
    bool IsBonusPickUp(engine::Vector3 point);
    void PostMissionMerge();
    void AddMergeExp(int exp);
    void InstanceFxTapFlower(engine::Vector3 position);
    void InstanceFxLevelUpItems(engine::Vector3 position);
    void InstanceFxFireWork(engine::Vector3 position);
    engine::Vector3 GetPositionHubExp() const;
    void PostTapAnyWhere();
    void PostCompletedHowToPlay();
    void PlaySound(SoundId id);
    void SetGameReady();
    bool IsInsideGridArrays(int x, int y) const;
};
