#pragma once
// A gift box on the board: it drops into its cell, waits for a tap and opens into the
// car it holds. A box is always busy (it is never dragged or merged into), so every
// tap on it reaches TouchBusy. Lives in the BaseItemBox pool.
//
// Talks to: GameManager (the opened car takes the cell), GameActionManager (tap-box
// and firework bursts), the sound manager, the pools.
#include "board/BoxData.h"
#include "board/NodeComponent.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace engine

class GameManager;

class BoxBehaviour : public NodeComponent {
public:
    static constexpr float kDropHeight = 3;      // world units above the cell where the drop starts
    static constexpr float kDropSeconds = 0.2f;  // length of the drop

    // One box for the pool: a picture child and this component, showing `boxData`'s pictures.
    static engine::GameObject* CreateTemplate(engine::Transform* parent, const BoxData& boxData);

    // A tap: opens the box once it has landed.
    NodeComponent* TouchBusy() override;
    // The drop-in: starts kDropHeight above (x, y) and falls into place; also runs when
    // the board moves the box (the block grew).
    NodeComponent* SetPosition(float x, float y, float z) override;

    // The placers' shared steps: takes a random free cell, drops a box holding a car of
    // `itemLevel` into it and records the cell; a shop box (`ShopBox`) also clears the
    // cell's merge state. Null when the board is full (the reward is lost) or no box or
    // catalogue entry is at hand (the cell then stays free).
    static BoxBehaviour* PlaceBox(GameManager& board, int itemLevel, BoxId id);

    // Shows the picture of that kind of box (unchanged when the table has none).
    void SetIcon(BoxId id);
    // Puts the car in the box's cell and gives the box back to its pool; nothing while
    // the box is still dropping.
    void UnBox();

    bool IsReady = false;                          // landed; only a landed box opens
    engine::Ref<engine::SpriteRenderer> _SpriteBox;  // designer: the box picture
    BoxData _BoxData;                              // designer: pictures by kind
};
